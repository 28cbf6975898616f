// The application shell: start-up, title and exit screens, the main menu.
#pragma once

#include <string>

namespace trek {

/// The command to run after the menu box is wiped: 0 none, 1 Add Records,
/// 2 Print Mileage Report, 3 Quit, 4 View Report.
extern int menuChoice;
/// Set by quitProgram(): the menu loop ends and the program with it.
extern bool programEnded;

/// The exit status of a run that ended with trips that could not be saved.
constexpr int kExitTripsUnsaved = 3;

/// The start-up sequence through to the end of the menu; returns the exit
/// status: 0, or kExitTripsUnsaved.
int runProgram();
/// The home folder ($HOME), where a rescue log goes when the log's folder takes none.
std::string homeFolder();
void showTitleScreen();
void showExitScreen();
/// The Quit command: the exit screen, a pause, a cleared screen, the end.
void quitProgram();
/// The menu loop; returns only once quitProgram() has run.
void runMainMenu();
void wipeMenuBox();
/// The stop hook: saves the finished trips of an Add Records command that a
/// hang-up, a terminate or an interrupt cuts short, and any trips an earlier
/// save left out; when they cannot be saved, they go to a rescue log, the
/// terminal is given back and standard error says so. Returns the exit status:
/// 128 + signal, or kExitTripsUnsaved when trips could not be saved.
int saveFinishedTrips(int signal);
/// Installs saveFinishedTrips as what the program does before it stops.
void saveFinishedTripsOnStop();

}  // namespace trek
