// The file named by -o: written beside its target under a temporary name and renamed over it
// only once it is whole, and never a log.
#pragma once

#include <string>
#include <vector>

namespace trek {

class DocumentFile {
 public:
  DocumentFile() = default;
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;
  /// Removes the temporary file unless it has been put in place.
  ~DocumentFile();

  /// Checks the target and creates an empty temporary file in its folder. A
  /// target that is a link is followed to the file it leads to. False, with
  /// why not, when the target is (or leads to) a log of the current folder or
  /// one of the files in reads (by any name or link), has a log's name, is not
  /// a regular file, or no temporary file can be made.
  bool create(const std::string& target, const std::vector<std::string>& reads,
              std::string& whyNot);

  /// The temporary file, open for writing, and its name.
  int descriptor() const { return fd_; }
  const std::string& temporaryName() const { return temporary_; }

  /// Puts the temporary file on the disk and renames it over the target, with
  /// the target's permissions when it existed. False, with why not, when it
  /// cannot; the target is then as it was.
  bool commit(std::string& whyNot);

 private:
  std::string final_;      ///< the file the output replaces or creates
  std::string temporary_;  ///< empty when there is none (any more)
  int fd_ = -1;
  unsigned mode_ = 0;
};

/// True for the names of the program's logs: MILEAGE.TRK, MILEAGE.001 to
/// MILEAGE.012, MILEAGE.SAV and MILEAGE.S01 to MILEAGE.S99.
bool isLogName(const std::string& name);

}  // namespace trek
