// The summary subcommand: the miles of the folder's logs by month and destination, with an amount.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "export/business_share.h"
#include "export/command_options.h"
#include "export/decimal.h"
#include "export/log_reader.h"

namespace trek {

/// The text of "trekwise summary --help".
extern const char* const kSummaryHelp;

/// One row of a summary table.
struct SummaryRow {
  std::string key;  ///< "YYYY-MM" or "undated", a destination, or empty for the total
  int64_t trips = 0;
  Decimal miles;       ///< exact
  bool rated = false;  ///< a rate applies: the amount is there
  Decimal amount;      ///< exact: miles at the month's rate, or the sum of the month amounts
};

/// A summary's tables, exact to the last digit.
struct SummaryTables {
  std::vector<SummaryRow> months;        ///< in the order of their months, "undated" last
  std::vector<SummaryRow> destinations;  ///< the most miles first; equal miles by name
  SummaryRow total;                      ///< rated when any rate was given
  std::vector<std::string> unrated;      ///< months no rate applies to, when rates were given
  BusinessShare share;                   ///< of the trips of the period, in the order they are read
};

/// Adds up the logs of the current folder, MILEAGE.001 to MILEAGE.012 and
/// MILEAGE.TRK, those present, as the options ask: only the trips of their
/// period (undated ones left out whenever a period is asked for), each month
/// at the rate in force for it. Lists the logs' problems, and a month no rate
/// applies to, on problems.
void summarize(const SummaryOptions& options, SummaryTables& tables, ProblemLines& problems);

/// Runs "trekwise summary" with the arguments after the word summary on the
/// logs of the current folder. Writes the summary to out (or the -o FILE)
/// and the problems to err; the exit status is the export's.
int runSummary(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// One line of the summary's tables: its trips and exact miles and, for a month
/// with a rate, the exact amount at that rate.
struct SummaryLine {
  std::string key;
  int trips = 0;
  Decimal miles;
  bool rated = false;
  Decimal amount;
};

/// The summary's figures, for the writers of other formats (the workbook, the PDF).
struct SummaryFigures {
  std::vector<SummaryLine> months;        ///< in order, undated last
  std::vector<SummaryLine> destinations;  ///< the largest first
  SummaryLine total;
  std::string amount;  ///< the total amount to hundredths; empty without a rate
  int status = 0;      ///< the exit status the logs and rates give
};

/// Adds up the folder's logs as runSummary does for args (its period and rate
/// options), the problems on err. False, said on err, for a wrong argument.
bool summaryFigures(const std::vector<std::string>& args, SummaryFigures& figures,
                    std::ostream& err);

}  // namespace trek
