// Signal handlers: stops, job control and size changes only note themselves and wake the waits;
// a crash restores the terminal from the handler itself, with async-signal-safe calls only, and
// then dies.
#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>

#include "system/wait.h"

namespace trek {

namespace {

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGSYS, SIGXCPU};

struct SavedAction {
  int signal = 0;
  struct sigaction action {};
};

/// What the handlers have noted, what they did before, and what a crash writes to the terminal.
struct SignalState {
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t jobStop = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t terminalHeld = 0;
  char resetText[512] = {};
  size_t resetLength = 0;
  struct termios savedInput {};
  struct termios savedOutput {};
  bool inputSaved = false;
  bool outputSaved = false;
  int plainStdoutFlags = 0;
  int outputAside = -1;
  // stop, crash, SIGWINCH, SIGXFSZ, SIGTSTP and SIGCONT
  std::array<SavedAction, 4 + 7 + 4> savedActions{};
  int savedActionCount = 0;

  void reset() {
    resized = 0;
    jobStop = 0;
    continued = 0;
    terminalHeld = 0;
    resetLength = 0;
    savedInput = savedOutput = termios{};
    inputSaved = outputSaved = false;
    plainStdoutFlags = 0;
    outputAside = -1;
    savedActions = {};
    savedActionCount = 0;
  }
};

SignalState state;

void onStop(int signal) { noteStopSignal(signal); }

void onResize(int) {
  state.resized = 1;
  wakeWaits();
}

void onJobStop(int) {
  state.jobStop = 1;
  wakeWaits();
}

void onContinue(int) {
  state.continued = 1;
  wakeWaits();
}

void onCrash(int signal) {
  if (state.terminalHeld) {
    state.terminalHeld = 0;
    // A stalled terminal is left behind.
    if (state.outputAside >= 0) {
      const ssize_t r = ::write(state.outputAside, state.resetText, state.resetLength);
      (void)r;
    } else {
      fcntl(STDOUT_FILENO, F_SETFL, state.plainStdoutFlags | O_NONBLOCK);
      const ssize_t r = ::write(STDOUT_FILENO, state.resetText, state.resetLength);
      (void)r;
      fcntl(STDOUT_FILENO, F_SETFL, state.plainStdoutFlags);
    }
    if (state.outputSaved) tcsetattr(STDOUT_FILENO, TCSANOW, &state.savedOutput);
    if (state.inputSaved) tcsetattr(STDIN_FILENO, TCSANOW, &state.savedInput);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void handle(int signal, void (*handler)(int), int flags, bool unlessIgnored) {
  struct sigaction previous {};
  if (sigaction(signal, nullptr, &previous) != 0) return;
  if (unlessIgnored && previous.sa_handler == SIG_IGN) return;  // as nohup left it
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  if (sigaction(signal, &action, nullptr) != 0) return;
  state.savedActions[state.savedActionCount++] = {signal, previous};
}

}  // namespace

void installSignalHandlers() {
  openWakePipe();
  state.savedActionCount = 0;
  for (int s : kStopSignals) handle(s, onStop, 0, true);
  for (int s : kCrashSignals) handle(s, onCrash, SA_RESETHAND | SA_NODEFER, false);
  handle(SIGWINCH, onResize, SA_RESTART, false);
  handle(SIGXFSZ, SIG_IGN, 0, false);
  // A job stop waits for the next key wait or pause; a save or a report under way carries on
  // through it and through the continue. A program started with SIGTSTP ignored is not to stop.
  handle(SIGTSTP, onJobStop, SA_RESTART, true);
  handle(SIGCONT, onContinue, SA_RESTART, false);
}

void removeSignalHandlers() {
  for (int i = state.savedActionCount - 1; i >= 0; --i) {
    sigaction(state.savedActions[i].signal, &state.savedActions[i].action, nullptr);
  }
  closeWakePipe();
  state.reset();
}

bool takeResize() {
  if (!state.resized) return false;
  state.resized = 0;
  return true;
}

bool takeJobStop() {
  if (!state.jobStop) return false;
  state.jobStop = 0;
  return true;
}

bool takeContinue() {
  if (!state.continued) return false;
  state.continued = 0;
  return true;
}

void stopThisProcess(int signal) {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction previous {};
  if (sigaction(signal, &stop, &previous) != 0) return;
  sigset_t only, before;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, &before);
  std::raise(signal);  // the stop takes effect before raise returns, and lasts until SIGCONT
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(signal, &previous, nullptr);
}

TerminalWritesFromBackground::TerminalWritesFromBackground() {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before_);
}

TerminalWritesFromBackground::~TerminalWritesFromBackground() {
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

void holdTerminalForCrash(const std::string& text, const termios* inputModes,
                          const termios* outputModes, int stdoutFlags, int outputAside) {
  state.resetLength = std::min(text.size(), sizeof state.resetText);
  std::memcpy(state.resetText, text.data(), state.resetLength);
  state.inputSaved = inputModes != nullptr;
  if (inputModes) state.savedInput = *inputModes;
  state.outputSaved = outputModes != nullptr;
  if (outputModes) state.savedOutput = *outputModes;
  state.plainStdoutFlags = stdoutFlags;
  state.outputAside = outputAside;
  state.terminalHeld = 1;
}

void releaseTerminalForCrash() { state.terminalHeld = 0; }

void holdTerminalForCrashAgain() {
  if (state.resetLength > 0 || state.inputSaved || state.outputSaved) state.terminalHeld = 1;
}

}  // namespace trek
