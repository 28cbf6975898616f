// The summary subcommand: the miles of the folder's logs by month and destination, with an amount.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "export/decimal.h"

namespace trek {

/// The text of "trekwise summary --help".
extern const char* const kSummaryHelp;

/// Runs "trekwise summary" with the arguments after the word summary on the
/// logs of the current folder: MILEAGE.001 to MILEAGE.012 and MILEAGE.TRK,
/// those present. Writes the summary to out and the problems to err; the
/// exit status is the export's.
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

/// Adds up the folder's logs as runSummary does for args (--year and --rate only),
/// the problems on err. False, said on err, for a wrong argument.
bool summaryFigures(const std::vector<std::string>& args, SummaryFigures& figures,
                    std::ostream& err);

}  // namespace trek
