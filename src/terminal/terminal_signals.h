// The signals a program on a terminal handles: stops, job control, size changes, crashes, the
// size limit.
#pragma once

#include <signal.h>

namespace trek {

/// Stop signals (SIGHUP, SIGTERM, SIGINT, SIGQUIT) are noted for the waits to act on
/// (system/wait.h), a job stop (SIGTSTP) and a continue (SIGCONT) for takeJobStop() and
/// takeContinue(), a size change for takeResize(); a crash calls giveBackOnCrash, which may
/// use async-signal-safe calls only, and dies of its signal. SIGXFSZ is ignored: a write past
/// the file-size limit fails with EFBIG, reported like a full disk, instead of ending the
/// program in the middle of a save. Every note wakes the waits.
void installSignalHandlers(void (*giveBackOnCrash)());
/// Puts back what the signals did before installSignalHandlers() and forgets what they noted.
void removeSignalHandlers();

/// True once for each change of the terminal's size since the last call.
bool takeResize();
/// True once after SIGTSTP (kill -TSTP, a shell's job control): the program is to give the
/// terminal back and stop until it is continued.
bool takeJobStop();
/// True once after SIGCONT: the program was stopped, by SIGTSTP or by SIGSTOP, which it cannot
/// see coming, and goes on; what the terminal shows and its modes are not known any more.
bool takeContinue();

/// Stops the program with signal's own stop (SIGTSTP, SIGTTIN), whatever the program does with
/// that signal otherwise, and returns once it is continued; at once when the system drops the
/// stop (a process group no shell can continue).
void stopThisProcess(int signal);

/// While it lives, the program may set the terminal's modes and write to it from the
/// background without being stopped for it (SIGTTOU is held back): giving the terminal back
/// must never wait for the program to be brought to the foreground.
class TerminalWritesFromBackground {
 public:
  TerminalWritesFromBackground();
  ~TerminalWritesFromBackground();
  TerminalWritesFromBackground(const TerminalWritesFromBackground&) = delete;
  TerminalWritesFromBackground& operator=(const TerminalWritesFromBackground&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace trek
