// Program entry: takes the terminal, runs the program, gives the terminal back.
#include <cstdio>

#include "app/app.h"
#include "console/console.h"
#include "console/terminal_console.h"

int main() {
  std::string whyNot;
  std::unique_ptr<trek::TerminalConsole> terminal = trek::TerminalConsole::open(whyNot);
  if (!terminal) {
    std::fprintf(stderr, "trekwise: %s\n", whyNot.c_str());
    return 2;
  }
  trek::useConsole(terminal.get());
  int status = trek::runProgram();
  terminal->restore();
  return status;
}
