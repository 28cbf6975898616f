// The record-file doubles' base: every call passed on, a run cut at the record before() fails.
#include "support/store/wrapping_record_files.h"

namespace trek {

namespace {

/// Asks before(op) for each record of a run of count; passes on the records
/// it lets through with pass(kept, done), even when before() throws.
template <typename Before, typename Pass>
int passRun(int count, int& done, Before before, Pass pass) {
  // With count 5 and before() giving 0, 0, ENOSPC, kept stops at 2: pass() gets two records, done
  // is what it reports, and ENOSPC is returned. The count is tested first, so before() is never
  // asked about a record past the run, and a count of 0 calls neither function.
  int kept = 0;
  int error = 0;
  try {
    while (kept < count && (error = before()) == 0) ++kept;
  } catch (...) {
    // The exception must reach the caller whatever the wrapped call returns, so its result is
    // dropped and the caller's done stays as it was.
    int ignored = 0;
    if (kept > 0) pass(kept, ignored);
    throw;
  }
  // Set here because pass() is skipped when the first record is refused.
  done = 0;
  if (kept > 0) {
    // An error from the wrapped files comes from a record before the refused one, so it wins over
    // the error of before().
    if (int failure = pass(kept, done)) return failure;
  }
  return error;
}

}  // namespace

int WrappingRecordFiles::open(const std::string& name, Access access, bool& created,
                              FileHandle& file) {
  // Both outputs are set before before() can fail the call, so a refused open still leaves no
  // handle and nothing created.
  created = false;
  file = kNoFile;
  if (int error = before(FileOp::Open)) return error;
  return inner_.open(name, access, created, file);
}

int WrappingRecordFiles::length(FileHandle file, int64_t& bytes) {
  if (int error = before(FileOp::Length)) return error;
  return inner_.length(file, bytes);
}

int WrappingRecordFiles::readRecords(FileHandle file, int64_t first, int count, char* records,
                                     int& done) {
  return passRun(
      count, done, [&] { return before(FileOp::Read); },
      [&](int kept, int& innerDone) {
        // The kept records are the front of the run, so first and the buffer pass on unchanged.
        return inner_.readRecords(file, first, kept, records, innerDone);
      });
}

int WrappingRecordFiles::writeRecords(FileHandle file, int64_t first, int count,
                                      const char* records, int& done) {
  return passRun(
      count, done, [&] { return before(FileOp::Write); },
      [&](int kept, int& innerDone) {
        return inner_.writeRecords(file, first, kept, records, innerDone);
      });
}

int WrappingRecordFiles::cutTo(FileHandle file, int64_t bytes) {
  if (int error = before(FileOp::Cut)) return error;
  return inner_.cutTo(file, bytes);
}

int WrappingRecordFiles::sync(FileHandle file) {
  if (int error = before(FileOp::Sync)) return error;
  return inner_.sync(file);
}

int WrappingRecordFiles::syncFolder(const std::string& folder) {
  if (int error = before(FileOp::SyncFolder)) return error;
  return inner_.syncFolder(folder);
}

int WrappingRecordFiles::close(FileHandle file) {
  // The errno is held until the wrapped close has run, or the wrapped handle would stay open; an
  // exception leaves at once, without that close.
  const int error = before(FileOp::Close);
  const int closed = inner_.close(file);
  return error ? error : closed;
}

int WrappingRecordFiles::rename(const std::string& from, const std::string& to) {
  if (int error = before(FileOp::Rename)) return error;
  return inner_.rename(from, to);
}

int WrappingRecordFiles::remove(const std::string& name) {
  if (int error = before(FileOp::Remove)) return error;
  return inner_.remove(name);
}

int WrappingRecordFiles::lock(FileHandle file) {
  if (int error = before(FileOp::Lock)) return error;
  return inner_.lock(file);
}

int WrappingRecordFiles::identify(const std::string& name, FileId& id) {
  if (int error = before(FileOp::Identify)) return error;
  return inner_.identify(name, id);
}

int WrappingRecordFiles::identifyOpen(FileHandle file, FileId& id) {
  // Shares its operation with identify(), so a before() that goes by operation cannot tell the two
  // apart.
  if (int error = before(FileOp::Identify)) return error;
  return inner_.identifyOpen(file, id);
}

}  // namespace trek
