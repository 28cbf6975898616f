// Program entry: answers the command line, or takes the terminal, runs the program and gives the
// terminal back.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "app/log_guard.h"
#include "app/office_handoff.h"
#include "console/console.h"
#include "printer/printer.h"
#include "store/rescue_log.h"
#include "system/stop.h"
#include "terminal/terminal_console.h"

int main(int argc, char** argv) {
  // The subcommands only read the logs and need no terminal.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty()) {
    // Into a pipe, an export's blocks go on while the reader takes the ones before, rather than
    // each waiting for the reader: a pipe of 1 MiB (the most most systems allow) holds many.
    struct stat out {};
    if (::fstat(1, &out) == 0 && S_ISFIFO(out.st_mode)) ::fcntl(1, F_SETPIPE_SZ, 1 << 20);
  }
  // Workbooks and PDFs are written by a program of their own, so that this one never loads
  // the libraries they take.
  if (!args.empty() && (args[0] == "export" || args[0] == "summary") &&
      trek::wantsOfficeOutput(argc, argv)) {
    return trek::runOfficeProgram(argv);
  }
  int status = 0;
  if (trek::answerCommandLine(args, std::cout, std::cerr, status)) return status;

  std::string whyNot;
  std::unique_ptr<trek::TerminalConsole> terminal = trek::TerminalConsole::open(whyNot);
  if (!terminal) {
    std::fprintf(stderr, "trekwise: %s\n", whyNot.c_str());
    return 2;
  }
  trek::setPrinterLogGuard(trek::leadsToLog);
  trek::saveFinishedTripsOnStop();
  trek::useConsole(terminal.get());
  status = trek::runProgram();
  trek::giveTerminalBack(/*afterQuit=*/true);
  // Trips that could not be saved are told of once the terminal is the shell's again.
  const std::string notice = trek::unsavedTripsNotice();
  if (!notice.empty()) std::fputs(notice.c_str(), stderr);
  return status;
}
