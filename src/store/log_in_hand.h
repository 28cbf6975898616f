// The log in hand: the file the table came from, held open and locked from its load to the
// next, and which of the table's trips are in it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "store/record_files.h"
#include "store/trip_table.h"

namespace trek {

/// Everything the program knows of the log the table belongs to. Every
/// command that loads, saves, renames or prints asks it.
struct LogInHand {
  /// The record files the log is open in; nullptr while none is held.
  RecordFiles* files = nullptr;
  unsigned filesInstalled = 0;  ///< recordFilesInstalled() when it was opened
  FileHandle file = kNoFile;    ///< open, and locked, while held
  std::string name;             ///< the name on the disk it was opened by
  FileId id;                    ///< the file itself, whatever names lead to it
  /// The open that took the log made it, and its name is not on the disk yet:
  /// the first save that syncs the file syncs the folder too.
  bool nameUnsynced = false;
  /// The log's length as the last load or save left it.
  int64_t bytesOnDisk = 0;
  /// The log whose load was refused because another copy held it: the table
  /// does not hold its records, so a save must not write over them.
  std::string refusedName;
  /// The last takeLogFile() failed because another copy holds the file.
  bool refusedInUse = false;
  /// Records 1 to tripsOnDisk of the table are in the log as the last load
  /// or successful save put them; those after it are unsaved trips.
  int tripsOnDisk = 0;
  /// Why the last save that failed could not store them, as it was shown.
  std::string whyUnsaved;
  /// Where the table was written at the end of the run because its trips
  /// could not be saved: the rescue log's path, or empty when none could be.
  std::string rescuedTo;
  bool rescueTried = false;
  /// Slots whose record could not be read at the last load. They hold blanks
  /// in its place, and a save leaves the record on the disk alone while the
  /// slot still holds those blanks, so a passing read error loses no trip.
  std::array<bool, kTableSlots> unreadable{};
};

LogInHand& logInHand();

/// Lets the log go and forgets everything about it (the start of a run, tests).
void resetLogInHand();

/// Opens the log file of this disk name and takes its lock, letting go of the
/// one held before; false, reported, when it cannot be opened or another
/// copy of the program holds it. The file stays open and locked until the
/// next take or releaseLogFile().
bool takeLogFile(const std::string& name);
/// True when the log file held is the one the disk name leads to now.
bool holdsLogFile(const std::string& name);
/// Closes the log file held, letting its lock go.
void releaseLogFile();

/// True when the table holds trips that no load or successful save put in the log.
bool hasUnsavedTrips();
/// How many of the table's trips are not in the log.
int unsavedTripCount();

/// True when a file is the log in hand.
bool isLogInHand(const FileId& id);

}  // namespace trek
