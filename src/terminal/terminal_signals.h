// The signals a program on a terminal handles: stops, job control, size changes, crashes, the
// size limit.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>

namespace trek {

/// Stop signals (SIGHUP, SIGTERM, SIGINT, SIGQUIT) are noted for the waits to act on
/// (console/wait.h), a job stop (SIGTSTP) and a continue (SIGCONT) for takeJobStop() and
/// takeContinue(), a size change for takeResize(); a crash gives the terminal back and dies of
/// its signal, and SIGXFSZ is ignored: a write past the file-size limit fails with EFBIG,
/// reported like a full disk, instead of ending the program in the middle of a save. Every
/// note wakes the waits.
void installSignalHandlers();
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

/// While the terminal is held, what a crash writes to it (attributes, cursor, main screen) and
/// the modes it puts back. Kept where the crash handler can reach it without allocating. The
/// text goes through outputAside, the terminal's non-blocking open file of the program's own,
/// or through standard output, made non-blocking for that write, when it is -1.
void holdTerminalForCrash(const std::string& resetText, const termios* inputModes,
                          const termios* outputModes, int stdoutFlags, int outputAside = -1);
/// The terminal has been given back (for a job stop, or for good): a crash leaves it alone.
void releaseTerminalForCrash();
/// The terminal is held again after a job stop, with what holdTerminalForCrash() kept.
void holdTerminalForCrashAgain();

}  // namespace trek
