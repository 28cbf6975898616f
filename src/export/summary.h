// The summary subcommand: the miles of the folder's logs by month and destination, with an amount.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace trek {

/// The text of "trekwise summary --help".
extern const char* const kSummaryHelp;

/// Runs "trekwise summary" with the arguments after the word summary on the
/// logs of the current folder: MILEAGE.001 to MILEAGE.012 and MILEAGE.TRK,
/// those present. Writes the summary to out and the problems to err; the
/// exit status is the export's.
int runSummary(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace trek
