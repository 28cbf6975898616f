// Signal handlers: stops and size changes only note themselves; a crash restores the terminal
// from the handler itself, with async-signal-safe calls only, and then dies.
#include "console/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>

#include "console/wait.h"

namespace trek {

namespace {

// Ordinary code and signal handlers meet in the file-scope state here. installSignalHandlers()
// records each action it replaces, and removeSignalHandlers() puts those back. A size change sets
// a flag that takeResize() consumes, while holdTerminalForCrash() stores in advance what onCrash()
// writes and restores, until releaseTerminalForCrash() ends the hold.
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t terminalHeld = 0;
char resetText[512];
size_t resetLength = 0;
struct termios savedInput;
struct termios savedOutput;
bool inputSaved = false;
bool outputSaved = false;
int plainStdoutFlags = 0;

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGSYS, SIGXCPU};
struct SavedAction {
  int signal = 0;
  struct sigaction action {};
};
// handle() does not check the bound, so handling a further signal needs a larger array.
std::array<SavedAction, 4 + 7 + 2> savedActions;  // stop, crash, SIGWINCH and SIGXFSZ
int savedActionCount = 0;

void onStop(int signal) { noteStopSignal(signal); }

void onResize(int) {
  resized = 1;
  wakeWaits();
}

void onCrash(int signal) {
  if (terminalHeld) {
    // Cleared first: SA_NODEFER lets the same signal in again during the restore, and that second
    // entry then goes straight to dying.
    terminalHeld = 0;
    fcntl(STDOUT_FILENO, F_SETFL, plainStdoutFlags | O_NONBLOCK);  // a stalled terminal is left
    const ssize_t r = ::write(STDOUT_FILENO, resetText, resetLength);
    (void)r;
    // These flags belong to the open file, which other processes may share, so O_NONBLOCK must not
    // outlast the write.
    fcntl(STDOUT_FILENO, F_SETFL, plainStdoutFlags);
    if (outputSaved) tcsetattr(STDOUT_FILENO, TCSANOW, &savedOutput);
    if (inputSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedInput);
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
  // Recorded only once replaced, so a signal left ignored is not touched on removal.
  savedActions[savedActionCount++] = {signal, previous};
}

}  // namespace

void installSignalHandlers() {
  // Opened before any handler can call wakeWaits(); removal closes it after the handlers are gone.
  openWakePipe();
  savedActionCount = 0;
  for (int s : kStopSignals) handle(s, onStop, 0, true);
  for (int s : kCrashSignals) handle(s, onCrash, SA_RESETHAND | SA_NODEFER, false);
  handle(SIGWINCH, onResize, SA_RESTART, false);
  handle(SIGXFSZ, SIG_IGN, 0, false);
}

void removeSignalHandlers() {
  for (int i = savedActionCount - 1; i >= 0; --i) {
    sigaction(savedActions[i].signal, &savedActions[i].action, nullptr);
  }
  savedActionCount = 0;
  closeWakePipe();
  resized = 0;
}

bool takeResize() {
  if (!resized) return false;
  // Cleared before the caller acts, so a later change is reported by the next call; several
  // changes before one call count once.
  resized = 0;
  return true;
}

void holdTerminalForCrash(const std::string& text, const termios* inputModes,
                          const termios* outputModes, int stdoutFlags) {
  // Longer text is cut: 600 bytes would keep the first 512.
  resetLength = std::min(text.size(), sizeof resetText);
  std::memcpy(resetText, text.data(), resetLength);
  inputSaved = inputModes != nullptr;
  if (inputModes) savedInput = *inputModes;
  outputSaved = outputModes != nullptr;
  if (outputModes) savedOutput = *outputModes;
  plainStdoutFlags = stdoutFlags;
  // Set last, because onCrash() uses the values above once this is 1.
  terminalHeld = 1;
}

void releaseTerminalForCrash() { terminalHeld = 0; }

}  // namespace trek
