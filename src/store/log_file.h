// Loading the whole log file into the table and saving the table back.
#pragma once

#include <string>

namespace trek {

/// Replaces slots 1 to n by the n records of the file named logFileName and
/// sets recordCount to n; creates the file empty when it is missing.
void loadTripTable();
/// Writes slots 1 to recordCount as records 1 to recordCount of the file
/// named logFileName; never shortens the file.
void saveTripTable();

/// True when the last save reported a failure: its trips may not be on the disk.
extern bool lastSaveFailed;

/// Opens the log file of this disk name and takes its lock, letting go of the
/// one held before; false, reported, when it cannot be opened or another
/// copy of the program holds it. The file stays open and locked until the
/// next take or releaseLogFile().
bool takeLogFile(const std::string& name);
/// True when the last takeLogFile() failed because another copy holds the file.
extern bool takeRefusedInUse;
/// True when the log file held is the one the disk name leads to now.
bool holdsLogFile(const std::string& name);
/// Closes the log file held, letting its lock go.
void releaseLogFile();
/// Forgets the log file held without closing it: other record files take over.
void forgetLogFile();

}  // namespace trek
