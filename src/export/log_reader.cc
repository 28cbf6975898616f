// Reading logs a block at a time through the record-file seam, and listing their problems.
#include "export/log_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/utf8.h"
#include "export/short_copy.h"
#include "store/log_record.h"
#include "store/trip_table.h"

namespace trek {
namespace {

/// Problem lines gathered before they are written.
constexpr size_t kProblemBlock = 64 * 1024;

// Works from the right, so an insertion never shifts a place still to come: 1234567 becomes
// 1234,567 and then 1,234,567. Three digits or fewer stay as they are.
std::string withThousands(int64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

}  // namespace

// Closes the log opened before, so one reader can serve many files. files_ is remembered so that
// close() goes to the same record files that opened the handle.
int LogReader::open(const std::string& name) {
  close();
  files_ = &recordFiles();
  bool created = false;
  if (const int error = files_->open(name, Access::ReadExisting, created, file_)) {
    file_ = kNoFile;
    return error;
  }
  if (const int error = files_->length(file_, length_)) {
    close();
    return error;
  }
  records_ = recordsIn(length_);
  // A file of 160 bytes is two records of 74 and a partial one of 12, so this is 12; at 148 bytes
  // it is 74.
  lastPresent_ = partialRecordBytes(length_) != 0 ? partialRecordBytes(length_) : kRecordBytes;
  blockFirst_ = 1;
  // An empty block starting at record 1 makes the first nextBytes() read one.
  blockRecords_ = 0;
  next_ = 1;
  error_ = 0;
  return 0;
}

// May be called again, as the destructor does. error_ survives until the next open(), but the
// record count is lost.
void LogReader::close() {
  if (file_ != kNoFile) files_->close(file_);
  file_ = kNoFile;
  length_ = records_ = 0;
}

bool LogReader::readBlock() {
  // After a failure nothing is read again: the records already in the block are given, then
  // reading ends here.
  if (error_ != 0) return false;
  // 2,000 records are read as 885, 885 and 230. nextBytes() calls this only with next_ at most
  // records_, so count is at least 1.
  const int count = static_cast<int>(std::min<int64_t>(kBlockRecords, records_ - next_ + 1));
  // Room past the last record for the short copies of its texts.
  block_.resize(static_cast<size_t>(kBlockRecords) * kRecordBytes + kCopySlack);
  int done = 0;
  if (const int error = files_->readRecords(file_, next_, count, block_.data(), done)) {
    // The records read whole before the failure are still given.
    error_ = error;
    // Capping at count - 1 leaves at least one record out, so a failed read never passes for a
    // full block.
    blockRecords_ = std::clamp(done, 0, count - 1);
  } else {
    blockRecords_ = count;
  }
  blockFirst_ = next_;
  return blockRecords_ != 0;
}

// The view points into block_, so it holds only until the next block is read over it or the reader
// goes.
bool LogReader::nextBytes(std::string_view& bytes) {
  if (file_ == kNoFile || next_ > records_) return false;
  if (next_ >= blockFirst_ + blockRecords_ && !readBlock()) return false;
  const char* record = block_.data() + (next_ - blockFirst_) * kRecordBytes;
  // Only the last record can be partial.
  const int present = next_ == records_ ? lastPresent_ : kRecordBytes;
  bytes = std::string_view(record, static_cast<size_t>(present));
  ++next_;
  return true;
}

// On false r is left untouched, so r.number is still the last record read, which readLogs() passes
// to closeLog().
bool LogReader::next(ExportedRecord& r) {
  std::string_view bytes;
  if (!nextBytes(bytes)) return false;
  exportRecord(bytes.data(), static_cast<int>(bytes.size()), r);
  // nextBytes() has already moved next_ past this record.
  r.number = next_ - 1;
  if (r.number == kMaxRecords + 1) [[unlikely]] {
    // Put first, so it is listed ahead of the record's own problems.
    r.problems.insert(r.problems.begin(), "the program loads only the first " +
                                              withThousands(kMaxRecords) + " of the " +
                                              withThousands(records_) + " records of this log");
  }
  return true;
}

std::string fileFailure(int error) {
  return error == kNotRegularFile ? "not a regular file" : std::strerror(error);
}

// Reached only with at least one problem, which is why the status rises without a check. The size
// is tested after the whole record, so a block may run past kProblemBlock but never splits a line.
void ProblemLines::listProblems(std::string_view shownFile, const ExportedRecord& r) {
  for (const std::string& what : r.problems) {
    lines_ += shownFile;
    lines_ += ':';
    lines_ += std::to_string(r.number);
    lines_ += ": ";
    lines_ += what;
    lines_ += '\n';
  }
  status_ = std::max(status_, 1);
  if (lines_.size() >= kProblemBlock) flush();
}

void ProblemLines::unreadable(std::string_view shownFile, const std::string& why) {
  lines_ += "trekwise: ";
  lines_ += shownFile;
  lines_ += ": ";
  lines_ += why;
  lines_ += '\n';
  status_ = 2;
}

void ProblemLines::line(std::string_view text, int status) {
  lines_ += text;
  lines_ += '\n';
  status_ = std::max(status_, status);
}

void ProblemLines::flush() {
  if (lines_.empty()) return;
  err_.write(lines_.data(), static_cast<std::streamsize>(lines_.size()));
  err_.flush();
  lines_.clear();
}

bool openLog(LogReader& reader, const std::string& name, const std::string& shown,
             bool missingSkipped, ProblemLines& problems) {
  if (const int error = reader.open(name)) {
    // A skipped missing log still returns false, but adds no line and leaves the status alone.
    if (error != ENOENT || !missingSkipped) problems.unreadable(shown, fileFailure(error));
    return false;
  }
  return true;
}

// With 885 of 2,000 records read, the message names records 886 to 2,000. It must be built before
// close(), which sets records() to 0.
void closeLog(LogReader& reader, const std::string& shown, int64_t lastRead,
              ProblemLines& problems) {
  if (const int error = reader.readError()) {
    problems.unreadable(shown, fileFailure(error) + "; records " + withThousands(lastRead + 1) +
                                   " to " + withThousands(reader.records()) + " were not read");
  }
  reader.close();
}

}  // namespace trek
