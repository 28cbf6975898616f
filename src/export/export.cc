// The export subcommand: every record of the log files as a CSV row or a JSON line, a block at a
// time.
#include "export/export.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "console/utf8.h"
#include "export/command_options.h"
#include "export/log_reader.h"
#include "export/short_copy.h"
#include "export/text_formats.h"
#include "store/log_names.h"

namespace trek {

// The column line here repeats the header that ExportWriter writes; a change to one needs the same
// change in the other.
const char* const kExportHelp =
    "Usage: trekwise export [-o FILE] [--json] [--raw] [--xlsx] [--] [FILE...]\n"
    "\n"
    "Writes the trips of each log FILE (default: MILEAGE.TRK in the current folder)\n"
    "as CSV (RFC 4180, UTF-8, CR LF) with the header\n"
    "  file,record,date,destination,odometer_start,odometer_end,miles\n"
    "or as JSON Lines with the same keys. The miles are the distance the printed\n"
    "report adds for the trip. Files are only read, also while the program runs in\n"
    "the same folder.\n"
    "  -o, --output FILE  write to FILE instead of standard output; never into a\n"
    "                     log, and a file that exists is replaced only whole\n"
    "  --json             JSON Lines, always with the exact texts\n"
    "  --raw              CSV texts exactly as they are, for programs that read CSV;\n"
    "                     otherwise a text that starts with =, +, -, @, a tab or a\n"
    "                     CR gets a leading apostrophe: a spreadsheet keeps it text\n"
    "  --xlsx             a workbook, where the build has one\n"
    "  --                 the words after it are all FILEs\n"
    "  -h, --help         this text\n"
    "\n"
    "Problems go to standard error as FILE:RECORD: what. Exit status: 0; 1 when a\n"
    "record has a problem (a partial record, a date that is not a calendar date,\n"
    "miles that cannot be read or that differ from the odometer readings, records\n"
    "past the 2,000 the program loads); 2 for a file that cannot be read or is not\n"
    "a regular file, or a wrong argument.\n"
    "\n"
    "Examples:\n"
    "  trekwise export --json MILEAGE.003 MILEAGE.TRK > trips.jsonl\n"
    "  trekwise export -o trips.csv MILEAGE.0*\n"
    "  trekwise export --raw -- MILEAGE.TRK | python3 import.py\n"
    "  trekwise export --xlsx -o trips.xlsx   (in a build that makes workbooks)\n";

namespace {

/// Output gathered before it is written: a quarter of the pipe the program asks for, so that a
/// reader of the pipe on the same processor is woken a few times, not every few hundred rows.
constexpr size_t kOutputBlock = 256 * 1024;

/// The output of a subcommand, written a block at a time.
class OutputBlock {
 public:
  // done() leaves less than kOutputBlock in use, so with 4096 bytes on top a request of up to that
  // size fits without an early flush.
  explicit OutputBlock(std::ostream& out) : out_(out), capacity_(kOutputBlock + 4096) {
    bytes_.reset(new char[capacity_]);
  }
  /// Room for size more bytes at the end; done() says how many were used.
  char* room(size_t size) {
    // Flushing first empties the buffer, so a larger one can replace it with nothing to copy. With
    // 65,000 bytes used, a request for 5,000 passes the 69,632 there are and is served from the
    // start. Pointers from earlier calls are then no good.
    if (used_ + size > capacity_) {
      flush();
      if (size > capacity_) {
        capacity_ = size;
        bytes_.reset(new char[capacity_]);
      }
    }
    return bytes_.get() + used_;
  }
  // end must point into the space given by the latest room() call; the fill level is worked out
  // from it.
  void done(const char* end) {
    used_ = static_cast<size_t>(end - bytes_.get());
    if (used_ >= kOutputBlock) flush();
  }
  // The count goes back to 0 even when the write fails. Those bytes are dropped, and the stream's
  // state, read by good(), is what tells of it.
  void flush() {
    if (used_ > 0) out_.write(bytes_.get(), static_cast<std::streamsize>(used_));
    out_.flush();
    used_ = 0;
  }
  bool good() const { return out_.good(); }

 private:
  std::ostream& out_;
  size_t capacity_;
  size_t used_ = 0;
  std::unique_ptr<char[]> bytes_;
};

// Copies exactly the text's size, so it also suits literals and the stored file names, and returns
// the place for the next piece.
char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

/// A text of an exported record, which has room past its texts for a short copy.
char* putField(char* at, std::string_view text) { return copyShort(at, text.data(), text.size()); }

/// A text of an exported record of at most 16 bytes: a calendar date or a reading that is a
/// number, in one step.
char* putShortField(char* at, std::string_view text) {
  std::memcpy(at, text.data(), 16);
  return at + text.size();
}

/// The export's rows: CSV or JSON Lines.
class ExportWriter {
 public:
  ExportWriter(const std::vector<std::string>& files, const ExportOptions& options,
               std::ostream& out)
      : json_(options.json), raw_(options.raw), block_(out) {
    // A file name's bytes that are not UTF-8 become U+FFFD, in CSV as in JSON.
    for (const std::string& name : files) {
      fileFields_.push_back(json_ ? jsonString(name) : csvTextField(validUtf8(name), raw_));
      // What each row of the file starts with, up to its record number.
      rowStarts_.push_back(json_ ? "{\"file\":" + fileFields_.back() + ",\"record\":"
                                 : fileFields_.back() + ",");
    }
    if (!json_) {
      const std::string_view header =
          "file,record,date,destination,odometer_start,odometer_end,miles\r\n";
      block_.done(put(block_.room(header.size()), header));
    }
  }

  /// Writes a record's row; false once the output can take no more.
  bool row(size_t file, const ExportedRecord& r) {
    const size_t texts = r.date().size() + r.destination().size() + r.odometerStart().size() +
                         r.odometerEnd().size();
    char* at = block_.room(fileFields_[file].size() + jsonRoom(texts) + r.miles().size() + 160);
    at = copyText(at, rowStarts_[file]);
    at = json_ ? jsonRow(at, r) : csvRow(at, r);
    block_.done(at);
    // The first row goes out at once, whatever follows it.
    if (!firstRowOut_) {
      block_.flush();
      firstRowOut_ = true;
    }
    return block_.good();
  }

  // Has to be called after the last row, since no destructor writes what is still in the block.
  void finish() { block_.flush(); }

 private:
  /// The record number's text. The text of the number after it is made ready at once, by
  /// counting up its last digit where only that changes, so that the next row, most often that
  /// number's, reads it well after it was written.
  char* putNumber(char* at, int64_t n) {
    if (n != nextNumber_) {
      numberSize_ =
          static_cast<size_t>(std::to_chars(numberText_, numberText_ + 24, n).ptr - numberText_);
    }
    at = putField(at, {numberText_, numberSize_});
    char& last = numberText_[numberSize_ - 1];
    nextNumber_ = last != '9' ? n + 1 : -1;
    ++last;
    return at;
  }

  /// The destination as CSV, with the quotes and the apostrophe that what it holds asks for.
  char* putCsvDestination(char* at, const ExportedRecord& r) const {
    const ExportedRecord::TextMarks& a = r.destinationMarks;
    const bool apostrophe = csvTextGetsApostrophe(r.destination(), raw_);
    if (!apostrophe && !a.comma && !a.quote) return putField(at, r.destination());
    return putCsvQuoted(at, r.destination(), apostrophe, a.quote);
  }

  char* csvRow(char* at, const ExportedRecord& r) {
    at = putNumber(at, r.number);
    *at++ = ',';
    at = r.dated ? putShortField(at, r.date()) : putCsvTextField(at, r.date(), raw_);
    *at++ = ',';
    at = putCsvDestination(at, r);
    *at++ = ',';
    at = r.odometerStartIsNumber ? putShortField(at, r.odometerStart())
                                 : putCsvTextField(at, r.odometerStart(), raw_);
    *at++ = ',';
    at = r.odometerEndIsNumber ? putShortField(at, r.odometerEnd())
                               : putCsvTextField(at, r.odometerEnd(), raw_);
    *at++ = ',';
    at = putField(at, r.miles());
    return put(at, "\r\n");
  }

  char* jsonRow(char* at, const ExportedRecord& r) {
    at = putNumber(at, r.number);
    if (r.dated) {
      at = put(at, ",\"date\":\"");
      at = putShortField(at, r.date());
      at = put(at, "\",\"destination\":\"");
    } else {
      at = put(at, ",\"date\":");
      at = putJsonString(at, r.date());
      at = put(at, ",\"destination\":\"");
    }
    // A destination is UTF-8 without control codes: only its quotes and backslashes want escapes.
    at = r.destinationMarks.quote || r.destinationMarks.backslash
             ? putJsonEscapedQuotes(at, r.destination())
             : putField(at, r.destination());
    at = put(at, "\",\"odometer_start\":");
    at = r.odometerStartIsNumber ? putShortField(at, r.odometerStart())
                                 : putJsonString(at, r.odometerStart());
    at = put(at, ",\"odometer_end\":");
    at = r.odometerEndIsNumber ? putShortField(at, r.odometerEnd())
                               : putJsonString(at, r.odometerEnd());
    at = put(at, ",\"miles\":");
    at = r.miles().empty() ? put(at, "null") : putField(at, r.miles());
    return put(at, "}\n");
  }

  bool json_;
  bool raw_;
  int64_t nextNumber_ = -1;  ///< the record number numberText_ holds, or -1 for none
  char numberText_[24 + kCopySlack] = {};
  size_t numberSize_ = 0;
  OutputBlock block_;
  std::vector<std::string> fileFields_;
  std::vector<std::string> rowStarts_;
  bool firstRowOut_ = false;
};

}  // namespace

int finishOutput(const char* command, int status, std::ostream& out, std::ostream& err) {
  // The flush comes before the test, because a failure to write buffered text may not show until
  // then. A failure turns any status, also 1, into 2.
  out.flush();
  if (out) return status;
  err << "trekwise: " << command << ": the output could not be written\n";
  return 2;
}

int writeHelp(const char* command, const char* help, std::ostream& out, std::ostream& err) {
  out << help;
  return finishOutput(command, 0, out, err);
}

bool CommandOutput::open(const std::vector<std::string>& logsRead) {
  if (name_.empty()) return true;
  std::string whyNot;
  if (file_.open(name_, logsRead, whyNot)) return true;
  err_ << "trekwise: " << command_ << ": " << whyNot << '\n';
  return false;
}

int CommandOutput::finish(int status) {
  if (name_.empty()) return finishOutput(command_, status, out_, err_);
  std::string whyNot;
  if (file_.commit(whyNot)) return status;
  err_ << "trekwise: " << command_ << ": the output could not be written to " << shownName(name_)
       << ": " << whyNot << '\n';
  return 2;
}

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ExportOptions options;
  if (!parseExportOptions(args, options, err)) return 2;
  if (options.help) return writeHelp("export", kExportHelp, out, err);
  if (wantsOfficeOutput(options.office)) return noOfficeOutput("export", err);
  if (options.files.empty()) options.files.push_back(kOpenLogName);

  CommandOutput output("export", options.output, out, err);
  if (!output.open(options.files)) return 2;
  int status = 0;
  {
    ProblemLines problems(err);
    ExportWriter writer(options.files, options, output.stream());
    readLogs(options.files, false, problems,
             [&](size_t name, const ExportedRecord& r) { return writer.row(name, r); });
    writer.finish();
    status = problems.status();
  }
  return output.finish(status);
}

}  // namespace trek
