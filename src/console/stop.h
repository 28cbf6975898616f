// Ending the program when it is asked to stop: a hang-up, a terminate, an interrupt or a quit.
#pragma once

namespace trek {

/// Installs what the program does when a stop signal (SIGHUP, SIGTERM, SIGINT, SIGQUIT) has
/// arrived or its terminal has gone away (taken as SIGHUP). The console's key waits call it,
/// never the signal handler. nullptr puts back the default, endOnSignal.
void setStopHook(void (*hook)(int signal));

/// Runs the stop hook for this signal; should the hook return, the program ends as
/// endOnSignal ends it.
[[noreturn]] void stopRequested(int signal);

/// The default stop: gives the terminal back as it was and exits with status 128 + signal.
[[noreturn]] void endOnSignal(int signal);

/// Registered by the console that holds the terminal: puts the terminal back as it was.
/// nullptr when no console holds one.
void setTerminalRestore(void (*restore)());

/// Gives the terminal back if a console holds it; does nothing otherwise.
void restoreTerminal();

}  // namespace trek
