// The check subcommand: what a tax reviewer looks for first in a log, found before it goes out.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "export/command_options.h"

namespace trek {

/// The options "trekwise check" reads.
const std::vector<OptionDefinition>& checkOptionTable();

/// The text of "trekwise check --help".
extern const char* const kCheckHelp;

/// Runs "trekwise check" with the arguments after the word check: reads each
/// log named (the folder's MILEAGE.TRK and MILEAGE.001 to MILEAGE.012 that
/// are present when none is) without changing or locking it, and writes one
/// line a finding and a line of counts to out. Returns the exit status: 0
/// when nothing was found, 1 when something was, 2 for a file that cannot be
/// read (the others are still read) or a wrong argument.
int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace trek
