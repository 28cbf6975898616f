// A record-file double for tests: passes calls on to other record files and fails chosen ones.
#pragma once

#include <array>
#include <vector>

#include "support/store/wrapping_record_files.h"

namespace trek {

/// Passes every call to the record files it wraps, except the calls chosen
/// to fail: those return their errno without reaching the wrapped files. Each
/// record of a run counts as a call of its own, so that a write or a read can
/// fail at any record of a run: the records before it are passed on and the
/// run fails there. A failing close still closes the wrapped file.
class FaultyRecordFiles : public WrappingRecordFiles {
 public:
  explicit FaultyRecordFiles(RecordFiles& inner) : WrappingRecordFiles(inner) {}

  /// Calls nth to nth + count - 1 of op (counting from 1 over the double's
  /// life, a run's records one by one) fail with error.
  FaultyRecordFiles& fail(FileOp op, int nth, int error, int count = 1);
  /// Calls of op made so far, failed ones included; for Read and Write the
  /// records tried, those of a failed run up to the one it failed at.
  int calls(FileOp op) const { return calls_[index(op)]; }
  /// Calls of the seam made for op: a run counts once.
  int requests(FileOp op) const { return requests_[index(op)]; }

  int readRecords(FileHandle file, int64_t first, int count, char* records, int& done) override;
  int writeRecords(FileHandle file, int64_t first, int count, const char* records,
                   int& done) override;

 protected:
  int before(FileOp op) override;

 private:
  struct Fault {
    FileOp op;
    int first;
    int last;
    int error;
  };
  static size_t index(FileOp op) { return static_cast<size_t>(op); }
  /// Uncounts the records of a failed run after the one it failed at.
  void untried(FileOp op, int callsBefore, int error, int done);

  std::vector<Fault> faults_;
  std::array<int, kFileOps> calls_{};
  std::array<int, kFileOps> requests_{};
};

}  // namespace trek
