// Ending the program when it is asked to stop.
#include "system/stop.h"

#include <cstdlib>

namespace trek {

namespace {
int (*stopHook)(int) = nullptr;
void (*terminalRestore)() = nullptr;
}  // namespace

void setStopHook(int (*hook)(int signal)) { stopHook = hook; }

void stopRequested(int signal) {
  const int status = stopHook ? stopHook(signal) : 128 + signal;
  restoreTerminal();
  std::exit(status);
}

void setTerminalRestore(void (*restore)()) { terminalRestore = restore; }

void restoreTerminal() {
  if (terminalRestore) terminalRestore();
}

}  // namespace trek
