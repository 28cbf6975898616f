// A record-file double for tests: passes calls on to other record files and fails chosen ones.
#pragma once

#include <array>
#include <vector>

#include "store/record_files.h"

namespace trek {

/// Passes every call to the record files it wraps, except the calls chosen
/// to fail: those return their errno without reaching the wrapped files. A
/// failing close still closes the wrapped file, as close does on Linux.
class FaultyRecordFiles : public RecordFiles {
 public:
  explicit FaultyRecordFiles(RecordFiles& inner) : inner_(inner) {}

  /// Calls nth to nth + count - 1 of op (counting from 1 over the double's
  /// life) fail with error.
  FaultyRecordFiles& fail(FileOp op, int nth, int error, int count = 1);
  /// Calls of op made so far, failed ones included.
  int calls(FileOp op) const { return calls_[index(op)]; }

  int open(const std::string& name, Access access) override;
  int length(int64_t& bytes) override;
  int readRecord(int64_t n, char* record) override;
  int writeRecord(int64_t n, const char* record) override;
  int sync() override;
  int close() override;
  int rename(const std::string& from, const std::string& to) override;
  int lock() override;
  int identify(const std::string& name, FileId& id) override;
  int identifyOpen(FileId& id) override;

 private:
  struct Fault {
    FileOp op;
    int first;
    int last;
    int error;
  };
  static size_t index(FileOp op) { return static_cast<size_t>(op); }
  /// Counts a call of op; the errno it must fail with, or 0.
  int injected(FileOp op);

  RecordFiles& inner_;
  std::vector<Fault> faults_;
  std::array<int, kFileOps> calls_{};
};

}  // namespace trek
