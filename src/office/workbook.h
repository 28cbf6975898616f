// Workbooks of the trips and of the summary, written with libxlsxwriter: typed cells, no formulas.
#pragma once

#include <string>
#include <vector>

#include "export/log_reader.h"
#include "export/summary.h"

namespace trek {

/// Writes to path a workbook of one sheet, Trips, with the export's columns
/// and a row for each record of the named logs, read a block at a time as the
/// export reads them, their problems listed on problems. False, with why not,
/// when the workbook cannot be written.
bool writeTripsWorkbook(const std::string& path, const std::vector<std::string>& names,
                        ProblemLines& problems, std::string& whyNot);

/// Writes to path a workbook of one sheet, Summary: the month table, the
/// destination table, the total and, with a rate, the amount. False, with why
/// not, when it cannot.
bool writeSummaryWorkbook(const std::string& path, const SummaryFigures& figures,
                          std::string& whyNot);

}  // namespace trek
