// The program's command line: the subcommands, --help and --version, and words that are neither.
#include "app/command_line.h"

#include <iostream>

#include "console/utf8.h"
#include "export/check.h"
#include "export/command_options.h"
#include "export/export.h"
#include "export/import.h"
#include "export/summary.h"

namespace trek {

// The extern declaration in app/command_line.h gives this constant external linkage; a const at
// namespace scope would otherwise be visible in this file alone.
const char* const kProgramHelp =
    "Usage: trekwise [--help | --version]\n"
    "       trekwise export [-o FILE] [--json] [--raw] [--xlsx] [--] [FILE...]\n"
    "       trekwise summary [--year YYYY] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "                        [--rate [YYYY-MM:]AMOUNT ...] [--csv] [--raw]\n"
    "                        [--xlsx | --pdf] [-o FILE]\n"
    "       trekwise import [--into LOG] [-n | --dry-run] [--] CSV\n"
    "       trekwise check [--csv] [--gaps] [--] [FILE...]\n"
    "\n"
    "Trekwise Ledger keeps a business mileage log in the current folder: type each\n"
    "trip's customer or destination, date and odometer readings, list the log, print\n"
    "a mileage report, and close out each month into its own file.\n"
    "  -h, --help     this text\n"
    "  --version      the program's version\n"
    "\n"
    "Files: MILEAGE.TRK (the open month), MILEAGE.001 to MILEAGE.012 (closed months),\n"
    "PRINTER.TXT (printed reports, unless TREKWISE_PRINTER names a device, a file or\n"
    "a |command). Needs a terminal of at least 80x25. See trekwise(1).\n"
    "\n"
    "trekwise export writes the trips as CSV or JSON Lines; trekwise summary adds up\n"
    "the miles by month and destination, with the amount at a rate a mile. Both need\n"
    "no terminal and only read the logs. With --xlsx or --pdf they write a workbook\n"
    "or a PDF instead: see trekwise summary --pdf --help. trekwise import makes a log\n"
    "from a CSV file, so that a log exported, mended in a spreadsheet and imported\n"
    "again is corrected; the old log is kept as MILEAGE.B01 (or B02 and so on).\n"
    "trekwise check lists what a tax reviewer looks for first: readings that run\n"
    "backwards, dates out of order, trips twice, miles that do not match the\n"
    "readings. See trekwise COMMAND --help for each.\n";

namespace {

/// Runs the subcommand that args[0] names, with the words after it; false when it names none.
bool runSubcommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   int& status) {
  // Needs at least one word, since begin() + 1 on an empty vector is undefined; answerCommandLine
  // returns before calling when args is empty.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "export") {
    status = runExport(rest, out, err);
  } else if (args[0] == "summary") {
    status = runSummary(rest, out, err);
  } else if (args[0] == "import") {
    // Import is the one subcommand that is also handed standard input.
    status = runImport(rest, std::cin, out, err);
  } else if (args[0] == "check") {
    status = runCheck(rest, out, err);
  } else {
    // status is left unset here, so the caller must not read it after false.
    return false;
  }
  return true;
}

/// Answers the program's own options: the exit status of --help or --version, or 2 for a
/// wrong word (said on err); -1 for "trekwise --", which starts the program itself.
int answerProgramOptions(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err) {
  std::vector<GivenOption> given;
  std::vector<std::string> operands;
  if (!readCommandLine("", args, programOptionTable(), given, operands, err)) return 2;
  // Tested before any option is answered, so a leftover word turns even a line with --version into
  // an error with status 2.
  if (!operands.empty()) {
    err << "trekwise: unexpected word " << shownName(operands[0]) << " (see trekwise --help)\n";
    return 2;
  }
  // args is never empty here, so having neither options nor operands means the words held nothing
  // to answer, as with a lone "--".
  if (given.empty()) return -1;
  // Only the first option given decides. Whatever is not --version gets the help text, so an
  // option added to programOptionTable() needs its own branch ahead of this line.
  if (given[0].given != "--version") return writeHelp("", kProgramHelp, out, err);
  out << "Trekwise Ledger " << TREKWISE_VERSION << '\n';
  // The exit status is whatever finishOutput returns, with 0 passed in as the status so far.
  return finishOutput("", 0, out, err);
}

}  // namespace

bool answerCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       int& status) {
  if (args.empty()) return false;
  // Subcommands come first, so the options after one are its own: "export --help" reaches
  // runExport and not the program's help.
  if (runSubcommand(args, out, err, status)) return true;
  // The empty test must precede the look at the first character. An empty word is reported as an
  // unknown subcommand, while anything starting with '-' goes on to the option reader.
  if (args[0].empty() || args[0][0] != '-') {
    err << "trekwise: unknown subcommand " << shownName(args[0])
        << "; the subcommands are export, summary, import and check (see trekwise --help)\n";
    status = 2;
    return true;
  }
  const int answer = answerProgramOptions(args, out, err);
  // The -1 becomes false with status untouched, so the program itself starts just as it does with
  // no words at all.
  if (answer < 0) return false;
  status = answer;
  return true;
}

}  // namespace trek
