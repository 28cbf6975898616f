// The record-file double that fails chosen calls.
#include "store/faulty_record_files.h"

namespace trek {

FaultyRecordFiles& FaultyRecordFiles::fail(FileOp op, int nth, int error, int count) {
  // With nth 3 and count 2 the stored range is 3 to 4, so call 5 goes through again; a count of 0
  // gives an empty range that matches no call.
  faults_.push_back({op, nth, nth + count - 1, error});
  return *this;
}

int FaultyRecordFiles::injected(FileOp op) {
  // Counted before the faults are searched, so the first call is number 1 and a failed call still
  // moves the count on.
  const int call = ++calls_[index(op)];
  for (const Fault& f : faults_) {
    // Where ranges for the same op overlap, the fault added first decides the error.
    if (f.op == op && call >= f.first && call <= f.last) return f.error;
  }
  return 0;
}

int FaultyRecordFiles::open(const std::string& name, Access access) {
  if (int error = injected(FileOp::Open)) return error;
  return inner_.open(name, access);
}

int FaultyRecordFiles::length(int64_t& bytes) {
  if (int error = injected(FileOp::Length)) return error;
  return inner_.length(bytes);
}

int FaultyRecordFiles::readRecord(int64_t n, char* record) {
  // An injected failure leaves the caller's buffer as it was.
  if (int error = injected(FileOp::Read)) return error;
  return inner_.readRecord(n, record);
}

int FaultyRecordFiles::writeRecord(int64_t n, const char* record) {
  if (int error = injected(FileOp::Write)) return error;
  return inner_.writeRecord(n, record);
}

int FaultyRecordFiles::sync() {
  if (int error = injected(FileOp::Sync)) return error;
  return inner_.sync();
}

int FaultyRecordFiles::close() {
  const int error = injected(FileOp::Close);
  const int closed = inner_.close();
  // The injected error hides whatever the wrapped close returned.
  return error ? error : closed;
}

int FaultyRecordFiles::rename(const std::string& from, const std::string& to) {
  if (int error = injected(FileOp::Rename)) return error;
  return inner_.rename(from, to);
}

int FaultyRecordFiles::lock() {
  if (int error = injected(FileOp::Lock)) return error;
  return inner_.lock();
}

int FaultyRecordFiles::identify(const std::string& name, FileId& id) {
  if (int error = injected(FileOp::Identify)) return error;
  return inner_.identify(name, id);
}

int FaultyRecordFiles::identifyOpen(FileId& id) {
  // Shares one count with identify, so a fault on the second Identify call can fall on either
  // method.
  if (int error = injected(FileOp::Identify)) return error;
  return inner_.identifyOpen(id);
}

}  // namespace trek
