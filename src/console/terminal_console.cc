// The console on a real terminal.
#include "console/terminal_console.h"

namespace trek {

// Placeholder until the terminal console is built.
std::unique_ptr<TerminalConsole> TerminalConsole::open(std::string& whyNot) {
  whyNot = "the terminal console is not built yet";
  return nullptr;
}

}  // namespace trek
