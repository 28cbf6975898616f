// The export subcommand: the log's records as CSV or JSON Lines for a spreadsheet or tax software.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace trek {

/// The text of "trekwise export --help".
extern const char* const kExportHelp;

/// Runs "trekwise export" with the arguments after the word export: writes
/// the records to out (or the -o FILE) and the problems to err. Returns the
/// exit status: 0, 1 when a record has a problem, 2 for a file that cannot be
/// read or a wrong argument.
int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// Flushes what a subcommand wrote to out: the exit status it ends with, 2
/// (said on err) when the output could not be written.
int finishOutput(const char* command, int status, std::ostream& out, std::ostream& err);

}  // namespace trek
