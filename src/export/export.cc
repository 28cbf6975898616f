// The export subcommand: every record of the log files as a CSV row or a JSON line.
#include "export/export.h"

#include <algorithm>

#include "export/exported_log.h"
#include "export/text_formats.h"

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

void writeCsv(const std::string& name, size_t number, const ExportedRecord& r, std::ostream& out) {
  out << csvField(name) << ',' << number << ',' << csvField(r.date) << ','
      << csvField(r.destination) << ',' << csvField(r.odometerStart) << ','
      << csvField(r.odometerEnd) << ',' << r.miles << "\r\n";
}

std::string jsonValue(const std::string& text, bool number) {
  return number ? text : jsonString(text);
}

void writeJson(const std::string& name, size_t number, const ExportedRecord& r, std::ostream& out) {
  out << "{\"file\":" << jsonString(name) << ",\"record\":" << number
      << ",\"date\":" << jsonString(r.date) << ",\"destination\":" << jsonString(r.destination)
      << ",\"odometer_start\":" << jsonValue(r.odometerStart, r.odometerStartIsNumber)
      << ",\"odometer_end\":" << jsonValue(r.odometerEnd, r.odometerEndIsNumber)
      << ",\"miles\":" << (r.miles.empty() ? "null" : r.miles) << "}\n";
}

}  // namespace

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
  if (files.empty()) files.push_back("MILEAGE.TRK");

  if (!json) out << "file,record,date,destination,odometer_start,odometer_end,miles\r\n";
  int status = 0;
  for (const std::string& name : files) {
    const ExportedLog log = exportLog(name);
    for (size_t i = 0; i < log.records.size(); ++i) {
      if (json) {
        writeJson(name, i + 1, log.records[i], out);
      } else {
        writeCsv(name, i + 1, log.records[i], out);
      }
    }
    status = std::max(status, listProblems(name, log, err));
  }
  return finishOutput("export", status, out, err);
}

}  // namespace trek
