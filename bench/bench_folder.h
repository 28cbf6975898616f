// What the log benchmarks share: a temporary folder, current while it lives, holding one log.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace trek::bench {

/// A fresh temporary folder with a MILEAGE.TRK of the given bytes; it is the
/// current folder until the object goes, and then removed.
class LogFolder {
 public:
  explicit LogFolder(const std::string& log) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trekwise-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    std::ofstream out("MILEAGE.TRK", std::ios::binary);
    out.write(log.data(), static_cast<std::streamsize>(log.size()));
  }
  ~LogFolder() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(path_);
  }
  LogFolder(const LogFolder&) = delete;
  LogFolder& operator=(const LogFolder&) = delete;

  /// The folder the temporary one was made in, to say which disk was measured.
  std::string parent() const { return path_.parent_path().string(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path old_;
};

}  // namespace trek::bench
