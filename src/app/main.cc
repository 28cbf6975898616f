// Program entry: answers the command line, or takes the terminal, runs the program and gives the
// terminal back.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "app/log_guard.h"
#include "console/console.h"
#include "console/printer.h"
#include "console/terminal_console.h"
#include "store/rescue_log.h"

int main(int argc, char** argv) {
  // The subcommands only read the logs and need no terminal.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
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
  terminal->restore(true);
  // Trips that could not be saved are told of once the terminal is the shell's again.
  const std::string notice = trek::unsavedTripsNotice();
  if (!notice.empty()) std::fputs(notice.c_str(), stderr);
  return status;
}
