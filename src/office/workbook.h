// Workbooks of the trips and of the summary, written with libxlsxwriter: typed cells, no formulas.
#pragma once

#include <string>
#include <vector>

#include "export/exported_log.h"
#include "export/summary.h"

namespace trek {

/// A log as the export read it, under the name it was given by.
struct NamedLog {
  std::string name;
  ExportedLog log;
};

/// Writes to path a workbook of one sheet, Trips, with the export's columns
/// and a row for each record of the logs. False, with why not, when it cannot.
bool writeTripsWorkbook(const std::string& path, const std::vector<NamedLog>& logs,
                        std::string& whyNot);

/// Writes to path a workbook of one sheet, Summary: the month table, the
/// destination table, the total and, with a rate, the amount. False, with why
/// not, when it cannot.
bool writeSummaryWorkbook(const std::string& path, const SummaryFigures& figures,
                          std::string& whyNot);

}  // namespace trek
