// Workbooks of the trips and of the summary. Every cell is written as the value it holds: a
// date, a number or a string, and never a formula, so that a destination typed as =1+1 stays
// the text it was.
#include "office/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "export/text_formats.h"
#include "office/office_text.h"

namespace trek {
namespace {

/// A sheet being written: its cells, the widths its columns need and the
/// first failure of the library.
class Sheet {
 public:
  Sheet(lxw_workbook* workbook, const char* name)
      : workbook_(workbook), sheet_(workbook_add_worksheet(workbook, name)) {
    bold_ = workbook_add_format(workbook);
    format_set_bold(bold_);
    date_ = workbook_add_format(workbook);
    format_set_num_format(date_, "yyyy-mm-dd");
    if (sheet_ == nullptr) error_ = LXW_ERROR_MEMORY_MALLOC_FAILED;
  }

  /// A string cell; empty text leaves the cell empty.
  void text(int row, int column, const std::string& text, bool bold = false) {
    const std::string cell = printableText(text);
    fit(column, characterCount(cell));
    if (cell.empty()) return;
    check(worksheet_write_string(sheet_, row, col(column), cell.c_str(), bold ? bold_ : nullptr));
  }

  /// A number cell shown with as many decimals as its text has; text that is
  /// not a number goes in as a string.
  void number(int row, int column, const std::string& text) {
    double value;
    if (!numberValue(text, value)) return this->text(row, column, text);
    fit(column, text.size());
    check(worksheet_write_number(sheet_, row, col(column), value, places(decimalPlaces(text))));
  }

  /// A number cell of an exact decimal, shown rounded to places decimals.
  void rounded(int row, int column, const Decimal& value, int places) {
    double shown;
    numberValue(value.text(), shown);
    fit(column, value.rounded(places).size());
    check(worksheet_write_number(sheet_, row, col(column), shown, this->places(places)));
  }

  /// A date cell of "YYYY-MM-DD"; a date before 1900, which a spreadsheet
  /// cannot hold as a date, as its text.
  void date(int row, int column, const std::string& iso) {
    lxw_datetime when = {
        std::atoi(iso.c_str()), std::atoi(iso.c_str() + 5), std::atoi(iso.c_str() + 8), 0, 0, 0};
    if (when.year < 1900) return text(row, column, iso);
    fit(column, iso.size());
    check(worksheet_write_datetime(sheet_, row, col(column), &when, date_));
  }

  /// The header row stays in view when the rows below it scroll.
  void freezeHeader() { worksheet_freeze_panes(sheet_, 1, 0); }

  /// Sets the columns' widths to their widest cells; returns the first failure.
  lxw_error finish() {
    for (size_t c = 0; c < widths_.size(); ++c) {
      const double width = static_cast<double>(std::min<size_t>(widths_[c] + 2, 80));
      check(worksheet_set_column(sheet_, col(static_cast<int>(c)), col(static_cast<int>(c)), width,
                                 nullptr));
    }
    return error_;
  }

 private:
  static lxw_col_t col(int column) { return static_cast<lxw_col_t>(column); }

  void fit(int column, size_t characters) {
    const auto c = static_cast<size_t>(column);
    if (widths_.size() <= c) widths_.resize(c + 1, 0);
    widths_[c] = std::max(widths_[c], characters);
  }

  lxw_format* places(int count) {
    lxw_format*& format = numberFormats_[count];
    if (format == nullptr) {
      format = workbook_add_format(workbook_);
      const std::string code =
          count == 0 ? "0" : "0." + std::string(static_cast<size_t>(count), '0');
      format_set_num_format(format, code.c_str());
    }
    return format;
  }

  void check(lxw_error error) {
    if (error_ == LXW_NO_ERROR) error_ = error;
  }

  lxw_workbook* workbook_;
  lxw_worksheet* sheet_;
  lxw_format* bold_;
  lxw_format* date_;
  std::map<int, lxw_format*> numberFormats_;
  std::vector<size_t> widths_;
  lxw_error error_ = LXW_NO_ERROR;
};

/// Writes the workbook that fill makes to path.
template <typename Fill>
bool writeWorkbook(const std::string& path, Fill fill, std::string& whyNot) {
  lxw_workbook* workbook = workbook_new(path.c_str());
  if (workbook == nullptr) {
    whyNot = "the workbook cannot be made";
    return false;
  }
  lxw_error error = fill(workbook);
  const lxw_error closed = workbook_close(workbook);  // frees the workbook, whatever happened
  if (error == LXW_NO_ERROR) error = closed;
  if (error != LXW_NO_ERROR) whyNot = lxw_strerror(error);
  return error == LXW_NO_ERROR;
}

}  // namespace

bool writeTripsWorkbook(const std::string& path, const std::vector<std::string>& names,
                        ProblemLines& problems, std::string& whyNot) {
  return writeWorkbook(
      path,
      [&](lxw_workbook* workbook) {
        Sheet sheet(workbook, "Trips");
        const char* const headers[] = {"file",           "record",       "date", "destination",
                                       "odometer_start", "odometer_end", "miles"};
        for (int c = 0; c < 7; ++c) sheet.text(0, c, headers[c], true);
        sheet.freezeHeader();
        int row = 0;
        readLogs(names, false, problems, [&](size_t name, const ExportedRecord& r) {
          ++row;
          sheet.text(row, 0, names[name]);
          sheet.number(row, 1, std::to_string(r.number));
          const std::string date(r.date());
          if (r.dated) {
            sheet.date(row, 2, date);
          } else {
            sheet.text(row, 2, date);
          }
          sheet.text(row, 3, std::string(r.destination()));
          for (const auto& [column, text, isNumber] :
               {std::tuple(4, std::string(r.odometerStart()), r.odometerStartIsNumber),
                std::tuple(5, std::string(r.odometerEnd()), r.odometerEndIsNumber)}) {
            if (isNumber) {
              sheet.number(row, column, text);
            } else {
              sheet.text(row, column, text);
            }
          }
          if (!r.miles().empty()) sheet.number(row, 6, std::string(r.miles()));
          return true;
        });
        return sheet.finish();
      },
      whyNot);
}

bool writeSummaryWorkbook(const std::string& path, const SummaryFigures& figures,
                          std::string& whyNot) {
  return writeWorkbook(
      path,
      [&](lxw_workbook* workbook) {
        Sheet sheet(workbook, "Summary");
        int row = 0;
        const auto header = [&](const char* key) {
          sheet.text(row, 0, key, true);
          sheet.text(row, 1, "Trips", true);
          sheet.text(row, 2, "Miles", true);
          ++row;
        };
        const auto line = [&](const SummaryLine& l, bool bold) {
          sheet.text(row, 0, l.key, bold);
          sheet.number(row, 1, std::to_string(l.trips));
          sheet.rounded(row, 2, l.miles, 1);
          ++row;
        };
        header("Month");
        sheet.freezeHeader();
        for (const SummaryLine& l : figures.months) line(l, false);
        ++row;
        header("Destination");
        for (const SummaryLine& l : figures.destinations) line(l, false);
        ++row;
        line(figures.total, true);
        if (!figures.amount.empty()) {
          Decimal amount;
          Decimal::parse(figures.amount, amount);
          sheet.text(row, 0, "Amount", true);
          sheet.rounded(row, 2, amount, 2);
        }
        return sheet.finish();
      },
      whyNot);
}

}  // namespace trek
