// Reading CSV text into rows of fields, each row with the line it starts on and what is wrong
// with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trek {

struct CsvRow {
  size_t line = 0;  ///< the line the row starts on, counted from 1
  std::vector<std::string> fields;
  std::string error;  ///< why the row is not well-formed CSV; empty when it is
};

/// The rows of CSV text by RFC 4180: fields separated by commas, rows ended
/// by LF or CR LF (the last one may go without), a field in double quotes
/// holding commas, line ends and quotes written twice. A byte-order mark at
/// the start is skipped and lines with nothing on them are left out. A row
/// that breaks the rules (a quote in a field that does not start with one,
/// text after a closing quote, a CR without its LF, a quoted field still open
/// at the end of the text) keeps its error, and reading goes on at the next
/// line end outside quotes.
std::vector<CsvRow> readCsvRows(std::string_view text);

}  // namespace trek
