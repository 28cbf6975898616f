// The record-file double that fails chosen calls.
#include "support/store/faulty_record_files.h"

namespace trek {

FaultyRecordFiles& FaultyRecordFiles::fail(FileOp op, int nth, int error, int count) {
  faults_.push_back({op, nth, nth + count - 1, error});
  return *this;
}

int FaultyRecordFiles::before(FileOp op) {
  if (op != FileOp::Read && op != FileOp::Write) ++requests_[index(op)];
  const int call = ++calls_[index(op)];
  for (const Fault& f : faults_) {
    if (f.op == op && call >= f.first && call <= f.last) return f.error;
  }
  return 0;
}

int FaultyRecordFiles::readRecords(FileHandle file, int64_t first, int count, char* records,
                                   int& done) {
  ++requests_[index(FileOp::Read)];
  const int before = calls_[index(FileOp::Read)];
  const int error = WrappingRecordFiles::readRecords(file, first, count, records, done);
  untried(FileOp::Read, before, error, done);
  return error;
}

int FaultyRecordFiles::writeRecords(FileHandle file, int64_t first, int count, const char* records,
                                    int& done) {
  ++requests_[index(FileOp::Write)];
  const int before = calls_[index(FileOp::Write)];
  const int error = WrappingRecordFiles::writeRecords(file, first, count, records, done);
  untried(FileOp::Write, before, error, done);
  return error;
}

void FaultyRecordFiles::untried(FileOp op, int callsBefore, int error, int done) {
  // A run the wrapped files failed at a record stops there: the records
  // after it were never tried, whatever before() had been asked.
  int& calls = calls_[index(op)];
  if (error != 0 && calls - callsBefore > done + 1) calls = callsBefore + done + 1;
}

}  // namespace trek
