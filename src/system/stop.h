// Ending the program when it is asked to stop: a hang-up, a terminate, an interrupt or a quit;
// and giving the terminal back, however the program ends.
#pragma once

namespace trek {

/// Installs what the program does when a stop signal (SIGHUP, SIGTERM, SIGINT, SIGQUIT) has
/// arrived or its terminal has gone away (taken as SIGHUP). The console's key waits call it,
/// never the signal handler. The hook returns the exit status, usually 128 + signal. nullptr
/// puts back the default, which does nothing more.
void setStopHook(int (*hook)(int signal));

/// Runs the stop hook for this signal, then gives the terminal back and exits with the
/// status the hook returned (128 + signal without a hook).
[[noreturn]] void stopRequested(int signal);

/// Registered by the console that holds the terminal: what giveTerminalBack() does. nullptr
/// when no console holds one.
void setTerminalGiveBack(void (*giveBack)(bool afterQuit));

/// Gives the terminal back as the program found it, colours, cursor, echo and line mode, and
/// lets go of it, if a console holds it; does nothing otherwise. Quit, the end of the program,
/// an exit and a stop all come through here (a crash puts back the same from its handler).
/// afterQuit: a terminal without a second screen keeps Quit's blank screen, the cursor at its
/// top left.
void giveTerminalBack(bool afterQuit = false);

}  // namespace trek
