// The export subcommand: every record of the log files as a CSV row or a JSON line, a block at a
// time.
#include "export/export.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "export/log_reader.h"
#include "export/text_formats.h"
#include "store/log_names.h"

namespace trek {

const char* const kExportHelp =
    "Usage: trekwise export [--json] [--] [FILE...]\n"
    "\n"
    "Writes the trips of each log FILE (default: MILEAGE.TRK in the current folder)\n"
    "to standard output, as CSV (RFC 4180, UTF-8, CR LF) with the header\n"
    "  file,record,date,destination,odometer_start,odometer_end,miles\n"
    "or, with --json, as JSON Lines with the same keys. The miles are the distance\n"
    "the printed report adds for the trip. Files are only read, also while the\n"
    "program runs in the same folder.\n"
    "\n"
    "Problems go to standard error as FILE:RECORD: what. Exit status: 0; 1 when a\n"
    "record has a problem (a partial record, a date that is not a calendar date,\n"
    "miles that cannot be read or that differ from the odometer readings); 2 for a\n"
    "file that cannot be read or is not a regular file, or a wrong argument.\n"
    "\n"
    "Example: trekwise export --json MILEAGE.003 MILEAGE.TRK > trips.jsonl\n";

namespace {

/// Output gathered before it is written: about as much as a pipe holds.
constexpr size_t kOutputBlock = 64 * 1024;

/// The output of a subcommand, written a block at a time.
class OutputBlock {
 public:
  explicit OutputBlock(std::ostream& out) : out_(out), capacity_(kOutputBlock + 4096) {
    bytes_.reset(new char[capacity_]);
  }
  /// Room for size more bytes at the end; done() says how many were used.
  char* room(size_t size) {
    if (used_ + size > capacity_) {
      flush();
      if (size > capacity_) {
        capacity_ = size;
        bytes_.reset(new char[capacity_]);
      }
    }
    return bytes_.get() + used_;
  }
  void done(const char* end) {
    used_ = static_cast<size_t>(end - bytes_.get());
    if (used_ >= kOutputBlock) flush();
  }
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

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

/// The export's rows: CSV or JSON Lines.
class ExportWriter {
 public:
  ExportWriter(const std::vector<std::string>& files, bool json, std::ostream& out)
      : json_(json), block_(out) {
    for (const std::string& name : files) {
      fileFields_.push_back(json_ ? jsonString(name) : csvField(name));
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
    at = json_ ? jsonRow(at, fileFields_[file], r) : csvRow(at, fileFields_[file], r);
    block_.done(at);
    // The first row goes out at once, whatever follows it.
    if (!firstRowOut_) {
      block_.flush();
      firstRowOut_ = true;
    }
    return block_.good();
  }

  void finish() { block_.flush(); }

 private:
  char* csvRow(char* at, std::string_view file, const ExportedRecord& r) const {
    at = put(at, file);
    *at++ = ',';
    at = std::to_chars(at, at + 24, r.number).ptr;
    *at++ = ',';
    at = putCsvField(at, r.date());
    *at++ = ',';
    at = putCsvField(at, r.destination());
    *at++ = ',';
    at = putCsvField(at, r.odometerStart());
    *at++ = ',';
    at = putCsvField(at, r.odometerEnd());
    *at++ = ',';
    at = put(at, r.miles());
    return put(at, "\r\n");
  }

  static char* jsonRow(char* at, std::string_view file, const ExportedRecord& r) {
    at = put(at, "{\"file\":");
    at = put(at, file);
    at = put(at, ",\"record\":");
    at = std::to_chars(at, at + 24, r.number).ptr;
    at = put(at, ",\"date\":");
    at = putJsonString(at, r.date());
    at = put(at, ",\"destination\":");
    at = putJsonString(at, r.destination());
    at = put(at, ",\"odometer_start\":");
    at =
        r.odometerStartIsNumber ? put(at, r.odometerStart()) : putJsonString(at, r.odometerStart());
    at = put(at, ",\"odometer_end\":");
    at = r.odometerEndIsNumber ? put(at, r.odometerEnd()) : putJsonString(at, r.odometerEnd());
    at = put(at, ",\"miles\":");
    at = put(at, r.miles().empty() ? std::string_view("null") : r.miles());
    return put(at, "}\n");
  }

  bool json_;
  OutputBlock block_;
  std::vector<std::string> fileFields_;
  bool firstRowOut_ = false;
};

}  // namespace

int finishOutput(const char* command, int status, std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return status;
  err << "trekwise: " << command << ": the output could not be written\n";
  return 2;
}

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool json = false;
  bool optionsEnded = false;
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (optionsEnded || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--help") {
      out << kExportHelp;
      return 0;
    } else {
      err << "trekwise: export: unknown option " << arg << " (see trekwise export --help)\n";
      return 2;
    }
  }
  if (files.empty()) files.push_back(kOpenLogName);

  int status = 0;
  {
    ProblemLines problems(err);
    ExportWriter writer(files, json, out);
    readLogs(files, false, problems,
             [&](size_t name, const ExportedRecord& r) { return writer.row(name, r); });
    writer.finish();
    status = problems.status();
  }
  return finishOutput("export", status, out, err);
}

}  // namespace trek
