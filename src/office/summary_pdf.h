// The printable summary: the tables, the total and amount and a bar chart of miles per month.
#pragma once

#include <string>
#include <vector>

#include "export/summary.h"
#include "office/paper_size.h"

namespace trek {

/// What the heading of the printable summary says, and the page it is on.
struct PrintableSummary {
  std::string year;                ///< empty for every year
  std::vector<std::string> rates;  ///< as given to --rate: AMOUNT or YYYY-MM:AMOUNT
  std::string folder;              ///< the folder of the logs
  Paper paper;
};

/// The period the summary covers, for its heading: the year, or the first to
/// the last month, with or without undated trips.
std::string periodText(const std::string& year, const SummaryFigures& figures);

/// The rates as one line ("0.655 a mile; from 2024-07, 0.67 a mile"), plain first.
std::string ratesText(const std::vector<std::string>& rates);

/// Writes the PDF to the file open at fd: pages of the paper's size, numbered
/// when there is more than one. False, with why not, when it cannot.
bool writeSummaryPdf(int fd, const SummaryFigures& figures, const PrintableSummary& about,
                     std::string& whyNot);

}  // namespace trek
