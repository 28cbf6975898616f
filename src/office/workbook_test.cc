// The workbooks read back through openpyxl, every cell against the CSV of the same logs.
#include "office/workbook.h"

#include <gtest/gtest.h>

#include <map>

#include "export/export.h"
#include "export/summary.h"
#include "export/text_formats.h"
#include "office/office_command.h"
#include "office/office_text.h"
#include "support/export/command_testing.h"
#include "support/office/office_testing.h"
#include "support/store/log_records.h"

namespace trek {
namespace {

using testing::csvRows;
using testing::logRecord;
using testing::readWorkbook;
using testing::runCommand;
using testing::writeFile;

/// Logs with every kind of field: dates that are calendar dates and one that is not, one before
/// 1900; readings that are numbers and one that is not; miles that cannot be read; destinations
/// that a spreadsheet would take for formulas; an empty destination; a partial last record.
void writeLogs() {
  writeFile("MILEAGE.003",
            logRecord("Acme, Inc.", "03-04-2024", "00012345.6", "00012400.0", " 54.40039") +
                logRecord("=1+1", "03-11-2024", "00012400.0", "00012412.5", " 12.5") +
                logRecord("Caf\x82 M\x81nchen", "03-28-2024", "00012412.5", "00012450.0", " 37.5"));
  writeFile("old trips.log",
            logRecord("Bob's \"Diner\"", "04-31-2024", "00012450.0", "00012475.6", " 25.59961") +
                logRecord("+SUM(A1:A2)", "01-15-1899", "00000000.0", "01235E06.0", " 1.235E+09") +
                logRecord("@cmd", "01-01-1900", "00000100.0", "00000110.0", " ten") +
                logRecord("", "12-31-9999", "00000110.0", "00000120.0", " 10") +
                logRecord("-2+3", "02-29-2000", "00000120.0", "00000130.0", " 10").substr(0, 50));
}

bool isIsoDate(const std::string& text) {
  if (text.size() != 10) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7 ? text[i] != '-' : text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

/// The number format that shows a number with as many decimals as its text.
std::string formatFor(const std::string& number) {
  const int places = decimalPlaces(number);
  return places == 0 ? "0" : "0." + std::string(static_cast<size_t>(places), '0');
}

/// Checks that the cell holds what the CSV field says, in its type: a date cell for a calendar
/// date from 1900 on, a number for a number where numeric, a string otherwise.
void expectCell(const testing::Workbook& book, const std::string& sheet, int row, int column,
                const std::string& field, bool numeric) {
  SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column) + ": " + field);
  const testing::Cell* cell = book.at(sheet, row, column);
  if (field.empty()) {
    EXPECT_EQ(cell, nullptr);
    return;
  }
  ASSERT_NE(cell, nullptr);
  double number;
  if (column == 3 && isIsoDate(field) && field >= "1900") {
    EXPECT_EQ(cell->type, "d");
    EXPECT_EQ(cell->value, field);
    EXPECT_EQ(cell->format, "yyyy-mm-dd");
  } else if (numeric && numberValue(field, number)) {
    EXPECT_EQ(cell->type, "n");
    EXPECT_EQ(std::stod(cell->value), number);
    EXPECT_EQ(cell->format, formatFor(field));
  } else {
    EXPECT_EQ(cell->type, "s");
    EXPECT_EQ(cell->value, field);
  }
}

class WorkbookTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
};

TEST_F(WorkbookTest, EveryCellOfTheTripsIsTheCsvExportsInItsType) {
  writeLogs();
  const std::vector<std::string> files = {"MILEAGE.003", "old trips.log"};
  std::vector<std::string> args = {"export", "--xlsx", "-o", "trips.xlsx"};
  args.insert(args.end(), files.begin(), files.end());
  const auto workbook = runCommand(runOffice, args);
  // The exact texts: a workbook's string cells need no apostrophe to stay text.
  std::vector<std::string> csvArgs = {"--raw"};
  csvArgs.insert(csvArgs.end(), files.begin(), files.end());
  const auto csv = runCommand(runExport, csvArgs);
  // The same problems, listed the same way, and the same exit status.
  EXPECT_EQ(workbook.err, csv.err);
  EXPECT_EQ(workbook.status, csv.status);
  EXPECT_EQ(workbook.out, "");

  const testing::Workbook book = readWorkbook("trips.xlsx");
  ASSERT_EQ(book.whyNot, "");
  const auto rows = csvRows(csv.out);
  ASSERT_EQ(rows.size(), 9u);  // the header and eight records, the partial one among them
  size_t cells = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 7u);
    for (size_t c = 0; c < 7; ++c) {
      const int row = static_cast<int>(r) + 1, column = static_cast<int>(c) + 1;
      // Record numbers, readings and miles are numeric columns; file and destination never.
      const bool numeric = r > 0 && (c == 1 || c >= 4);
      expectCell(book, "Trips", row, column, rows[r][c], numeric);
      if (const testing::Cell* cell = book.at("Trips", row, column)) {
        ++cells;
        EXPECT_EQ(cell->bold, r == 0);
      }
    }
  }
  EXPECT_EQ(book.cells.size(), cells);  // nothing beyond the export's rows and columns
  EXPECT_EQ(book.formulas, 0);
  EXPECT_EQ(book.frozen.at("Trips"), "A2");

  // Formula-like destinations stay the text they are.
  for (const auto& [row, text] : {std::pair(3, "=1+1"), std::pair(6, "+SUM(A1:A2)"),
                                  std::pair(7, "@cmd"), std::pair(9, "-2+3")}) {
    ASSERT_NE(book.at("Trips", row, 4), nullptr);
    EXPECT_EQ(book.at("Trips", row, 4)->type, "s");
    EXPECT_EQ(book.at("Trips", row, 4)->value, text);
  }
  // Each column is wide enough for its longest text.
  for (int column = 1; column <= 7; ++column) {
    size_t longest = 0;
    for (const auto& row : rows) {
      longest = std::max(longest, characterCount(row[static_cast<size_t>(column - 1)]));
    }
    EXPECT_GE(book.widths.at({"Trips", column}), static_cast<double>(longest)) << column;
  }
}

TEST_F(WorkbookTest, AFileThatCannotBeReadIsSaidAndTheOthersAreWritten) {
  writeLogs();
  ASSERT_EQ(::mkdir("MILEAGE.004", 0700), 0);
  const auto run = runCommand(runOffice, {"export", "--xlsx", "-o", "trips.xlsx", "MILEAGE.004",
                                          "MILEAGE.003", "MILEAGE.009"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "trekwise: MILEAGE.004: not a regular file\n"
            "trekwise: MILEAGE.009: No such file or directory\n");
  const testing::Workbook book = readWorkbook("trips.xlsx");
  ASSERT_NE(book.at("Trips", 4, 1), nullptr);
  EXPECT_EQ(book.at("Trips", 4, 1)->value, "MILEAGE.003");
  EXPECT_EQ(book.at("Trips", 5, 1), nullptr);
}

/// The summary sheet: the month table, a blank row, the destination table, a blank row, the
/// total and, with a rate, the amount; every figure the summary's CSV holds.
void expectSummarySheet(const testing::Workbook& book, const std::string& csv) {
  const auto rows = csvRows(csv);
  ASSERT_GE(rows.size(), 2u);
  const auto expectText = [&](int row, int column, const std::string& text, bool bold) {
    const testing::Cell* cell = book.at("Summary", row, column);
    ASSERT_NE(cell, nullptr) << row << "," << column;
    EXPECT_EQ(cell->type, "s");
    EXPECT_EQ(cell->value, text);
    EXPECT_EQ(cell->bold, bold) << text;
  };
  const auto expectNumber = [&](int row, int column, const std::string& exact, const char* format) {
    const testing::Cell* cell = book.at("Summary", row, column);
    ASSERT_NE(cell, nullptr) << row << "," << column;
    EXPECT_EQ(cell->type, "n");
    EXPECT_EQ(std::stod(cell->value), std::stod(exact)) << row << "," << column;
    EXPECT_EQ(cell->format, format);
  };
  const auto expectHeader = [&](int row, const char* key) {
    expectText(row, 1, key, true);
    expectText(row, 2, "Trips", true);
    expectText(row, 3, "Miles", true);
  };
  std::map<std::string, std::vector<std::vector<std::string>>> groups;
  for (size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 5u);  // group, key, trips, miles, amount
    groups[rows[r][0]].push_back(rows[r]);
  }
  ASSERT_EQ(groups["total"].size(), 1u);
  size_t cells = 0;
  int row = 1;
  const auto expectLine = [&](const std::vector<std::string>& f, bool total) {
    expectText(row, 1, total ? "Total" : f[1], total);
    expectNumber(row, 2, f[2], "0");
    expectNumber(row, 3, f[3], "0.0");
    cells += 3;
    ++row;
  };
  expectHeader(row++, "Month");
  for (const auto& f : groups["month"]) expectLine(f, false);
  ++row;  // a blank row between the parts
  expectHeader(row++, "Destination");
  for (const auto& f : groups["destination"]) expectLine(f, false);
  ++row;
  cells += 6;
  const auto& total = groups["total"][0];
  expectLine(total, true);
  if (!total[4].empty()) {
    expectText(row, 1, "Amount", true);
    expectNumber(row, 3, total[4], "0.00");
    cells += 2;
  }
  EXPECT_EQ(book.cells.size(), cells);
  EXPECT_EQ(book.formulas, 0);
  EXPECT_EQ(book.frozen.at("Summary"), "A2");
}

TEST_F(WorkbookTest, EveryFigureOfTheSummaryIsTheSummaryCsvs) {
  writeLogs();
  writeFile("MILEAGE.TRK",
            logRecord("Acme, Inc.", "04-02-2024", "00012450.0", "00012504.4", " 54.40039") +
                logRecord("Main St. Depot", "04-15-2024", "00012530.0", "00012542.5", " 12.5") +
                logRecord("Main St. Depot", "12-30-2023", "00012542.5", "00012555.0", " 12.5") +
                logRecord("=1+1", "04-31-2024", "00012555.0", "00012560.0", " 5"));
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--rate", "0.655"},
      {"--rate", "0.655", "--rate", "2024-04:0.67"},
      {"--year", "2024", "--rate=2024-01:0.67"},  // December 2023 is left out, so all are rated
      {"--rate", "2024-04:0.67"},                 // months before April have no rate
      {"--year", "2022"},                         // no trips at all
  };
  for (const auto& options : cases) {
    std::string name;
    for (const std::string& o : options) name += o + " ";
    SCOPED_TRACE(name);
    std::vector<std::string> args = {"summary", "--xlsx", "-o", "summary.xlsx"};
    args.insert(args.end(), options.begin(), options.end());
    const auto workbook = runCommand(runOffice, args);
    std::vector<std::string> csvArgs = options;
    csvArgs.push_back("--csv");
    csvArgs.push_back("--raw");
    const auto csv = runCommand(runSummary, csvArgs);
    EXPECT_EQ(workbook.err, csv.err);
    EXPECT_EQ(workbook.status, csv.status);
    expectSummarySheet(readWorkbook("summary.xlsx"), csv.out);
  }
}

}  // namespace
}  // namespace trek
