// Loading the whole log file into the table and saving the table back.
#pragma once

#include <string>

#include "store/record_files.h"

namespace trek {

/// Replaces slots 1 to n by the n records of the file named logFileName and
/// sets recordCount to n; creates the file empty when it is missing.
void loadTripTable();
/// Writes slots 1 to recordCount as records 1 to recordCount of the file
/// named logFileName; never shortens the file.
void saveTripTable();

/// Writes slots 1 to recordCount as records 1 to recordCount of an open file,
/// in one run, reporting nothing; 0 or the errno of the write.
int writeWholeTable(RecordFiles& files, FileHandle file);

/// Saves the table when it holds trips that are not in the log; true when
/// none are left out afterwards.
bool saveUnsavedTrips();

}  // namespace trek
