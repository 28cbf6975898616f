// Program entry: takes the terminal, runs the program, gives the terminal back.
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "console/console.h"
#include "console/terminal_console.h"

namespace {

constexpr const char* kHelp =
    "Usage: trekwise [--help | --version]\n"
    "\n"
    "Trekwise Ledger keeps a business mileage log in the current folder: type each\n"
    "trip's customer or destination, date and odometer readings, list the log, print\n"
    "a mileage report, and close out each month into its own file.\n"
    "\n"
    "Files: MILEAGE.TRK (the open month), MILEAGE.001 to MILEAGE.012 (closed months),\n"
    "PRINTER.TXT (printed reports, unless TREKWISE_PRINTER names a device, a file or\n"
    "a |command). Needs a terminal of at least 80x25. See trekwise(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // The program takes no command line; only these two words are answered.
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
  trek::saveFinishedTripsOnStop();
  trek::useConsole(terminal.get());
  int status = trek::runProgram();
  terminal->restore(true);
  return status;
}
