// The check subcommand: each log read a run of records at a time, its findings written as found.
#include "export/check.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "export/export.h"
#include "export/log_findings.h"
#include "export/log_reader.h"
#include "export/subcommand_argv.h"
#include "export/text_formats.h"
#include "store/log_names.h"

namespace trek {

// The defaults and exit statuses told here are carried out in runCheck, and the options in
// checkOptionTable and parseOptions; a change to one needs the other.
const char* const kCheckHelp =
    "Usage: trekwise check [--csv] [--gaps] [--] [FILE...]\n"
    "\n"
    "Checks each log FILE (default: MILEAGE.001 to MILEAGE.012 and MILEAGE.TRK in the\n"
    "current folder, those present) for what a tax reviewer looks for first, and\n"
    "writes one line a finding as FILE:RECORD: what, then a line of counts:\n"
    "  - an end reading below the start reading (a negative distance);\n"
    "  - a start reading below the end reading of the trip before it in the file\n"
    "    (the odometer ran backwards);\n"
    "  - a date that is not a calendar date, a blank date, dates out of order;\n"
    "  - the same trip twice (date, destination and readings);\n"
    "  - miles that are not what Add Records works out from the readings, readings\n"
    "    that are not numbers;\n"
    "  - a partial record, records past the 2,000 the program loads.\n"
    "A start reading above the end of the trip before it is a gap, miles not in the\n"
    "log and no fault: the gaps are counted and added up in the last line.\n"
    "  --gaps  list each gap as well\n"
    "  --csv   the findings as CSV (file,record,finding,detail); the counts go to\n"
    "          standard error\n"
    "  -h, --help  this text\n"
    "\n"
    "The logs are only read, also while the program runs in the same folder. Exit\n"
    "status: 0 when nothing was found; 1 when something was; 2 for a file that\n"
    "cannot be read or is not a regular file, or a wrong argument.\n"
    "\n"
    "Example: trekwise check --gaps MILEAGE.TRK\n";

namespace {

// An empty list of files after parsing means none was named, and runCheck then takes the default
// logs.
struct Options {
  bool csv = false;
  bool gaps = false;
  bool help = false;
  std::vector<std::string> files;
};

}  // namespace

const std::vector<OptionDefinition>& checkOptionTable() {
  // The first value of each row is what the switch in parseOptions tells the options apart by. The
  // 0 in the third place leaves csv and gaps without a short form.
  static const std::vector<OptionDefinition> table = {
      {'c', "csv", 0, nullptr}, {'g', "gaps", 0, nullptr}, {'h', "help", 'h', nullptr}};
  return table;
}

namespace {

bool parseOptions(const std::vector<std::string>& args, Options& options, std::ostream& err) {
  static const LongOptions kLong(checkOptionTable());
  SubcommandArgv words("check", args);
  for (int c; (c = words.nextOption(kLong)) != -1;) {
    switch (c) {
      case 'c':
        options.csv = true;
        break;
      case 'g':
        options.gaps = true;
        break;
      case 'h':
        options.help = true;
        // Reading stops at the help option, so a wrong option after it goes unreported, while one
        // before it has already failed.
        return true;
      default:
        err << "trekwise: check: " << words.wrongOption(c) << " (see trekwise check --help)\n";
        return false;
    }
  }
  // optind is getopt's own global and points past the options only once the loop above has ended.
  // Words after a -- land here too, so a log whose name starts with a dash can be given.
  for (int i = optind; i < words.argc(); ++i) options.files.emplace_back(words.argv()[i]);
  return true;
}

/// Reads the records of one log into findings, a block at a time; the errno, kNotRegularFile
/// or 0.
int checkFile(const std::string& name, LogFindings& findings) {
  LogReader reader;
  // A log that does not open returns here, before startFile, so the findings never hear of it.
  if (const int error = reader.open(name)) return error;
  findings.startFile(name, reader.records());
  std::string_view bytes;
  while (reader.nextBytes(bytes)) findings.record(bytes);
  // The loop ends when there are no more bytes, and only this tells whether a failed read was the
  // cause. Findings from the blocks before the failure have been passed on by then.
  return reader.readError();
}

std::string counted(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// The last line: what was checked, and what was found.
std::string countsLine(const LogFindings& findings) {
  // A run may end with "Checked 1 file, 2 records: no findings; 1 gap, 50 miles not in the log".
  // Gaps stand apart from the findings, as they are no fault.
  return "Checked " + counted(findings.files(), "file", "files") + ", " +
         counted(findings.records(), "record", "records") + ": " +
         (findings.faults() == 0 ? "no findings"
                                 : counted(findings.faults(), "finding", "findings")) +
         "; " +
         (findings.gaps() == 0 ? "no gaps"
                               : counted(findings.gaps(), "gap", "gaps") + ", " +
                                     findings.gapMiles().text() + " miles not in the log") +
         "\n";
}

}  // namespace

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  if (!parseOptions(args, options, err)) return 2;
  if (options.help) return writeHelp("check", kCheckHelp, out, err);
  // This must be noted before the default names are filled in, since afterwards the list no longer
  // shows whether the user named any file.
  const bool named = !options.files.empty();
  if (!named) options.files = monthLogNames();  // those present

  if (options.csv) out << "file,record,finding,detail\r\n";
  // One LogFindings serves all the logs, so its counts run over the whole command. It calls back
  // while a log is being read, which is why the CSV header is written first.
  LogFindings findings([&](const Finding& f) {
    // A gap held back here is still in the counts of the last line, which come from findings and
    // not from what was printed.
    if (!f.fault && !options.gaps) return;
    if (options.csv) {
      out << csvField(f.file) << ',' << f.record << ',' << f.kind << ',' << csvField(f.detail)
          << "\r\n";
    } else {
      out << f.file << ':' << f.record << ": " << f.detail << '\n';
    }
  });
  int status = 0;
  for (const std::string& name : options.files) {
    const int error = checkFile(name, findings);
    // A default log that is absent is passed over; a missing file the user named falls through to
    // the message and status 2.
    if (error == ENOENT && !named) continue;
    if (error != 0) {
      err << "trekwise: check: " << name << ": " << fileFailure(error) << '\n';
      // The loop goes on, so one unreadable log does not keep the others from being checked.
      status = 2;
    }
  }
  (options.csv ? err : out) << countsLine(findings);
  // The larger status wins: findings in one log and a failure in another give 2, not 1. Gaps alone
  // leave it at 0, even when listed.
  if (findings.faults() > 0) status = std::max(status, 1);
  return finishOutput("check", status, out, err);
}

}  // namespace trek
