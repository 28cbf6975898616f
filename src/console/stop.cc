// Ending the program when it is asked to stop.
#include "console/stop.h"

#include <cstdlib>

namespace trek {

namespace {
void (*stopHook)(int) = nullptr;
void (*terminalRestore)() = nullptr;
}  // namespace

void setStopHook(void (*hook)(int signal)) { stopHook = hook; }

void stopRequested(int signal) {
  if (stopHook) stopHook(signal);
  endOnSignal(signal);
}

void endOnSignal(int signal) {
  restoreTerminal();
  std::exit(128 + signal);
}

void setTerminalRestore(void (*restore)()) { terminalRestore = restore; }

void restoreTerminal() {
  if (terminalRestore) terminalRestore();
}

}  // namespace trek
