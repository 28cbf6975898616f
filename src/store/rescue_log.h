// The rescue log: where the table goes at the end of a run when its trips could not be saved.
#pragma once

#include <string>

namespace trek {

/// Writes the whole table into a new log file of its own: MILEAGE.SAV in the
/// current folder, or else in the home folder (home, when not empty); never
/// over an existing file, taking MILEAGE.S01 to MILEAGE.S99 instead, the
/// first that is free. A rescue log is synced with its folder, as a save is;
/// one that could be written only in part is removed again and the next
/// place tried. Reports nothing on the screen; unsavedTripsNotice() tells.
void rescueUnsavedTrips(const std::string& home);

/// One line for standard error, once the terminal has been given back: how
/// many trips could not be saved into which log and why, and where the rescue
/// log is, or that none could be written. Empty when no trip is unsaved.
std::string unsavedTripsNotice();

}  // namespace trek
