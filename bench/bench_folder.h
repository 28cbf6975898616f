// What the log benchmarks share: a temporary folder, current while it lives, holding one log.
#pragma once

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace trek::bench {

/// A fresh temporary folder with a MILEAGE.TRK of the given bytes; it is the
/// current folder until the object goes, and then removed.
class LogFolder {
 public:
  explicit LogFolder(const std::string& log) { testing::writeFile("MILEAGE.TRK", log); }

  /// The folder the temporary one was made in, to say which disk was measured.
  std::string parent() const { return folder_.path().parent_path().string(); }

 private:
  testing::TempFolder folder_{"trekwise-bench"};
};

}  // namespace trek::bench
