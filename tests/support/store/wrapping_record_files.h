// The base of the record-file doubles that wrap other record files: every call passed on.
#pragma once

#include "store/record_files.h"

namespace trek {

/// Passes every call on to the record files it wraps, so that a double
/// overrides only the calls it changes. Each call first asks before() with
/// its operation, and a run asks once for each of its records: an errno fails
/// the call there without reaching the wrapped files (a run passes on the
/// records before it first, as a disk that took part of the write), and an
/// exception thrown by before() (a power cut) leaves the same way. A failing
/// close still closes the wrapped file, as close does on Linux.
class WrappingRecordFiles : public RecordFiles {
 public:
  explicit WrappingRecordFiles(RecordFiles& inner) : inner_(inner) {}

  int open(const std::string& name, Access access, bool& created, FileHandle& file) override;
  int length(FileHandle file, int64_t& bytes) override;
  int readRecords(FileHandle file, int64_t first, int count, char* records, int& done) override;
  int writeRecords(FileHandle file, int64_t first, int count, const char* records,
                   int& done) override;
  int cutTo(FileHandle file, int64_t bytes) override;
  int sync(FileHandle file) override;
  int syncFolder(const std::string& folder) override;
  int close(FileHandle file) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& name) override;
  int lock(FileHandle file) override;
  int identify(const std::string& name, FileId& id) override;
  int identifyOpen(FileHandle file, FileId& id) override;

 protected:
  /// Called before each call goes on, and for each record of a run: 0 lets
  /// it through, an errno fails it.
  virtual int before(FileOp) { return 0; }
  RecordFiles& inner() { return inner_; }

 private:
  RecordFiles& inner_;
};

}  // namespace trek
