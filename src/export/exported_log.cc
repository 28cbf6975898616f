// A whole log read through the block reader, and its problems listed.
#include "export/exported_log.h"

#include <cerrno>

#include "console/utf8.h"
#include "export/log_reader.h"

namespace trek {

ExportedLog exportLog(const std::string& path) {
  ExportedLog log;
  LogReader reader;
  if (const int error = reader.open(path)) {
    // A missing file gets its reason in whyNot as well; the flag only tells it from the other
    // failures.
    log.missing = error == ENOENT;
    log.whyNot = readFailure(error);
    return log;
  }
  ExportedRecord r;
  while (reader.next(r)) log.records.push_back(r);
  // The loop ends at a read error as well as at the end of the log, and readError tells the two
  // apart. Records read before the error stay in the list.
  if (reader.readError() != 0) log.whyNot = readFailure(reader.readError());
  return log;
}

int listProblems(const std::string& name, const ExportedLog& log, std::ostream& err) {
  ProblemLines problems(err);
  const std::string shown = shownName(name);
  for (const ExportedRecord& r : log.records) problems.recordProblems(shown, r);
  if (!log.whyNot.empty()) problems.unreadable(shown, log.whyNot);
  return problems.status();
}

}  // namespace trek
