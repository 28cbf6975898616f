// The import subcommand: a log made from a CSV file, so that a log mended in a spreadsheet comes
// back.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "export/command_options.h"

namespace trek {

/// The options "trekwise import" reads.
const std::vector<OptionDefinition>& importOptionTable();

/// The text of "trekwise import --help".
extern const char* const kImportHelp;

/// Runs "trekwise import" with the arguments after the word import: reads the
/// CSV file they name (in for "-"), and when every row is a trip, puts them
/// in place of the log and says so on out; the rows that are not, and other
/// failures, go to err. Returns the exit status: 0; 1 when a row is not a
/// trip, or there are more than a log holds; 2 for a wrong argument, a CSV
/// file that cannot be read, a log held by another copy of the program or
/// one that could not be replaced. Leaves the table empty.
int runImport(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err);

}  // namespace trek
