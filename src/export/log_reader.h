// A log read for the export, the summary and the check through the record-file seam, a block of
// records at a time, never the whole file, and the lines that list what is wrong in it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/utf8.h"
#include "export/exported_record.h"
#include "store/log_record.h"
#include "store/record_files.h"

namespace trek {

/// Records read from a log in one call of the seam: about 64 KiB.
constexpr int kBlockRecords = 885;

/// One log file, only read: nothing is created, changed or locked, and
/// anything but a regular file (a FIFO, a device, a folder) is refused
/// without being waited on. Holds one block of records at a time.
class LogReader {
 public:
  LogReader() = default;
  ~LogReader() { close(); }
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  /// Opens the named log through recordFiles(): 0, or why not, an errno
  /// (ENOENT when there is no such file) or kNotRegularFile.
  int open(const std::string& name);
  /// The records of the open log, a partial last one included.
  int64_t records() const { return records_; }
  /// The next record into r, its number and problems included: a log of more
  /// records than the program loads says so at the first one it leaves out.
  /// False at the end of the log, or when the records from r.number + 1 on
  /// could not be read: readError() then says why.
  bool next(ExportedRecord& r);
  /// The next record's bytes as the file holds them: 74, fewer for a partial
  /// last record, code 0 after them. False as next() is.
  bool nextBytes(std::string_view& bytes);
  int readError() const { return error_; }
  void close();

 private:
  /// Reads the block of records from next_ on; false when none of it could be read.
  bool readBlock();

  RecordFiles* files_ = nullptr;
  FileHandle file_ = kNoFile;
  int64_t length_ = 0;
  int64_t records_ = 0;
  int lastPresent_ = kRecordBytes;  ///< the bytes of the last record that are in the file
  int64_t blockFirst_ = 1;          ///< the number of the first record in block_
  int blockRecords_ = 0;
  int64_t next_ = 1;  ///< the number of the record next() gives next
  int error_ = 0;
  std::vector<char> block_;
};

/// Why a call of the record files failed, as a message says it: the errno's
/// text, or "not a regular file" for kNotRegularFile.
std::string fileFailure(int error);

/// The problems a subcommand finds, one line each, for standard error. Lines
/// are gathered and written a block at a time, each line whole, and always
/// before the object goes.
class ProblemLines {
 public:
  explicit ProblemLines(std::ostream& err) : err_(err) {}
  ~ProblemLines() { flush(); }
  ProblemLines(const ProblemLines&) = delete;
  ProblemLines& operator=(const ProblemLines&) = delete;

  /// "FILE:RECORD: what" for each problem of a record; the status becomes at least 1.
  void recordProblems(std::string_view shownFile, const ExportedRecord& r) {
    if (!r.problems.empty()) listProblems(shownFile, r);
  }
  /// "trekwise: FILE: why" for a log that could not be read; the status becomes 2.
  void unreadable(std::string_view shownFile, const std::string& why);
  /// Any other line (without its line end), raising the status to at least status.
  void line(std::string_view text, int status);
  /// 0 when all was well, 1 when there were problems, 2 when a log could not be read.
  int status() const { return status_; }
  void flush();

 private:
  void listProblems(std::string_view shownFile, const ExportedRecord& r);

  std::ostream& err_;
  std::string lines_;
  int status_ = 0;
};

/// Opens a log for readLogs: false, said on problems unless it is missing and
/// missingSkipped, when it cannot be read.
bool openLog(LogReader& reader, const std::string& name, const std::string& shown,
             bool missingSkipped, ProblemLines& problems);
/// Closes a log readLogs read to lastRead, saying on problems when the rest could not be read.
void closeLog(LogReader& reader, const std::string& shown, int64_t lastRead,
              ProblemLines& problems);

/// Reads each named log in turn, handing every record to row (called as
/// row(size_t name, const ExportedRecord& r)) with the index of its name, and
/// lists every problem on problems; a log that cannot be read, or cannot be
/// read to its end, is said once and the next one goes on. A name with no file
/// is left out without a word when missingSkipped (the logs a folder may
/// have), and said otherwise. A row that returns false ends the reading there
/// (an output that can take no more).
template <typename Row>
void readLogs(const std::vector<std::string>& names, bool missingSkipped, ProblemLines& problems,
              Row&& row) {
  LogReader reader;
  ExportedRecord r;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string shown = shownName(names[i]);
    if (!openLog(reader, names[i], shown, missingSkipped, problems)) continue;
    r.number = 0;
    while (reader.next(r)) {
      const bool goOn = row(i, r);
      problems.recordProblems(shown, r);
      if (!goOn) return;
    }
    closeLog(reader, shown, r.number, problems);
  }
}

}  // namespace trek
