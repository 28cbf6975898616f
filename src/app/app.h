// The application shell: start-up, title and exit screens, the main menu.
#pragma once

namespace trek {

/// The command to run after the menu box is wiped: 0 none, 1 Add Records,
/// 2 Print Mileage Report, 3 Quit, 4 View Report.
extern int menuChoice;
/// Set by quitProgram(): the menu loop ends and the program with it.
extern bool programEnded;

/// The start-up sequence through to the end of the menu; returns the exit status.
int runProgram();
void showTitleScreen();
void showExitScreen();
/// The Quit command: the exit screen, a pause, a cleared screen, the end.
void quitProgram();
/// The menu loop; returns only once quitProgram() has run.
void runMainMenu();
void wipeMenuBox();
/// The stop hook: saves the finished trips of an Add Records command that a
/// hang-up, a terminate or an interrupt cuts short.
void saveFinishedTrips(int signal);
/// Installs saveFinishedTrips as what the program does before it stops.
void saveFinishedTripsOnStop();

}  // namespace trek
