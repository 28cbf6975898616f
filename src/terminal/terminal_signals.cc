// Signal handlers: stops, job control and size changes only note themselves and wake the waits;
// a crash has the terminal given back from the handler itself, with async-signal-safe calls
// only, and then dies.
#include "terminal/terminal_signals.h"

#include <array>
#include <csignal>

#include "system/wait.h"

namespace trek {

namespace {

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGSYS, SIGXCPU};

struct SavedAction {
  int signal = 0;
  struct sigaction action {};
};

/// What the handlers have noted, what the signals did before, and what a crash calls.
struct SignalState {
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t jobStop = 0;
  volatile sig_atomic_t continued = 0;
  void (*giveBackOnCrash)() = nullptr;
  // stop, crash, SIGWINCH, SIGXFSZ, SIGTSTP and SIGCONT
  std::array<SavedAction, 4 + 7 + 4> savedActions{};
  int savedActionCount = 0;

  void reset() { *this = SignalState{}; }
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
  if (state.giveBackOnCrash) state.giveBackOnCrash();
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

void installSignalHandlers(void (*giveBackOnCrash)()) {
  openWakePipe();
  state.reset();
  state.giveBackOnCrash = giveBackOnCrash;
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

}  // namespace trek
