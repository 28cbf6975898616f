// Program entry: takes the terminal, runs the program, gives the terminal back.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/log_guard.h"
#include "app/office_handoff.h"
#include "console/console.h"
#include "console/printer.h"
#include "console/terminal_console.h"
#include "export/check.h"
#include "export/export.h"
#include "export/import.h"
#include "export/summary.h"
#include "store/rescue_log.h"

namespace {

constexpr const char* kHelp =
    "Usage: trekwise [--help | --version]\n"
    "       trekwise export [--json] [FILE...]\n"
    "       trekwise summary [--year YYYY] [--rate [YYYY-MM:]AMOUNT ...] [--csv]\n"
    "       trekwise import [--into LOG] [-n | --dry-run] CSV\n"
    "       trekwise check [--csv] [--gaps] [FILE...]\n"
    "\n"
    "Trekwise Ledger keeps a business mileage log in the current folder: type each\n"
    "trip's customer or destination, date and odometer readings, list the log, print\n"
    "a mileage report, and close out each month into its own file.\n"
    "\n"
    "Files: MILEAGE.TRK (the open month), MILEAGE.001 to MILEAGE.012 (closed months),\n"
    "PRINTER.TXT (printed reports, unless TREKWISE_PRINTER names a device, a file or\n"
    "a |command). Needs a terminal of at least 80x25. See trekwise(1).\n"
    "\n"
    "trekwise export writes the trips as CSV or JSON Lines; trekwise summary adds up\n"
    "the miles by month and destination, with the amount at a rate a mile. Both need\n"
    "no terminal and only read the logs. With --xlsx or --pdf they write a workbook\n"
    "or a PDF instead: see trekwise summary --pdf --help. trekwise import makes a log\n"
    "from a CSV file,\n"
    "so that a log exported, mended in a spreadsheet and imported again is corrected;\n"
    "the old log is kept as MILEAGE.B01 (or B02 and so on). trekwise check lists\n"
    "what a tax reviewer looks for first: readings that run backwards, dates out of\n"
    "order, trips twice, miles that do not match the readings. See trekwise COMMAND\n"
    "--help for each.\n";

}  // namespace

int main(int argc, char** argv) {
  // The subcommands need no terminal.
  const std::string command = argc >= 2 ? argv[1] : "";
  if (command == "export" || command == "summary" || command == "import" || command == "check") {
    const bool office = command == "export" || command == "summary";
    if (office && trek::wantsOfficeOutput(argc, argv)) return trek::runOfficeProgram(argv);
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "import") return trek::runImport(args, std::cin, std::cout, std::cerr);
    if (command == "check") return trek::runCheck(args, std::cout, std::cerr);
    return command == "export" ? trek::runExport(args, std::cout, std::cerr)
                               : trek::runSummary(args, std::cout, std::cerr);
  }
  // The program itself takes no command line; only these two words are answered.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Trekwise Ledger %s\n", TREKWISE_VERSION);
      return 0;
    }
  }

  std::string whyNot;
  std::unique_ptr<trek::TerminalConsole> terminal = trek::TerminalConsole::open(whyNot);
  if (!terminal) {
    std::fprintf(stderr, "trekwise: %s\n", whyNot.c_str());
    return 2;
  }
  trek::setPrinterLogGuard(trek::leadsToLog);
  trek::saveFinishedTripsOnStop();
  trek::useConsole(terminal.get());
  int status = trek::runProgram();
  terminal->restore(true);
  // Trips that could not be saved are told of once the terminal is the shell's again.
  const std::string notice = trek::unsavedTripsNotice();
  if (!notice.empty()) std::fputs(notice.c_str(), stderr);
  return status;
}
