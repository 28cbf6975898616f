// Loading the whole log file into the table and saving the table back.
#pragma once

namespace trek {

/// Replaces slots 1 to n by the n records of the file named logFileName and
/// sets recordCount to n; creates the file empty when it is missing.
void loadTripTable();
/// Writes slots 1 to recordCount as records 1 to recordCount of the file
/// named logFileName; never shortens the file.
void saveTripTable();

}  // namespace trek
