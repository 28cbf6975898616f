// Ending the program when it is asked to stop.
#include "system/stop.h"

#include <cstdlib>

namespace trek {

namespace {

/// What the program does before it ends on a stop, and who gives the terminal back.
struct StopState {
  int (*hook)(int) = nullptr;
  void (*terminalGiveBack)(bool) = nullptr;
};

StopState stop;

}  // namespace

void setStopHook(int (*hook)(int signal)) { stop.hook = hook; }

void stopRequested(int signal) {
  const int status = stop.hook ? stop.hook(signal) : 128 + signal;
  giveTerminalBack();
  std::exit(status);
}

void setTerminalGiveBack(void (*giveBack)(bool afterQuit)) { stop.terminalGiveBack = giveBack; }

void giveTerminalBack(bool afterQuit) {
  if (stop.terminalGiveBack) stop.terminalGiveBack(afterQuit);
}

}  // namespace trek
