// A whole log file read at once, for the writers that need every record before the first
// (the workbook), and the listing of its problems.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "export/exported_record.h"

namespace trek {

struct ExportedLog {
  bool missing = false;  ///< there is no file of that name
  std::string whyNot;    ///< why the file could not be read; empty when it was
  std::vector<ExportedRecord> records;
};

/// Reads the log file at path and exports every record of it, a partial last
/// one included. The file is only read: nothing is created, changed or locked,
/// and anything but a regular file (a FIFO, a device, a folder) is refused
/// without waiting on it.
ExportedLog exportLog(const std::string& path);

/// Lists on err the problems of each record as "name:record: what", or the one
/// line that says why the file could not be read. Returns the exit status the
/// file gives: 0 when all is well, 1 for problems, 2 for a file not read.
int listProblems(const std::string& name, const ExportedLog& log, std::ostream& err);

}  // namespace trek
