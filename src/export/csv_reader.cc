// Reading CSV text: fields, quotes, line ends and the rows that break the rules.
#include "export/csv_reader.h"

namespace trek {
namespace {

/// Walks the text one row at a time, counting lines.
class CsvScanner {
 public:
  explicit CsvScanner(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
  }

  /// The next row, or false at the end of the text.
  bool next(CsvRow& row) {
    skipEmptyLines();
    if (at_ >= text_.size()) return false;
    row = CsvRow{};
    row.line = line_;
    for (;;) {
      std::string field;
      const Ending ending = at('"') ? quoted(field) : unquoted(field);
      row.fields.push_back(std::move(field));
      if (ending == Ending::Field) continue;
      if (ending != Ending::Row) {
        row.error = why(ending);
        skipRestOfLine();
      }
      return true;
    }
  }

 private:
  enum class Ending { Field, Row, QuoteInside, TextAfterQuote, LoneCr, Unclosed };

  static const char* why(Ending ending) {
    switch (ending) {
      case Ending::QuoteInside:
        return "a quote inside a field that does not start with one";
      case Ending::TextAfterQuote:
        return "text after the closing quote of a field";
      case Ending::LoneCr:
        return "a CR that is not followed by an LF";
      case Ending::Unclosed:
        return "a quoted field that is not closed before the end of the file";
      default:
        return "";
    }
  }

  bool at(char c) const { return at_ < text_.size() && text_[at_] == c; }

  /// A line end (LF or CR LF) at the current place: taken, true.
  bool takeLineEnd() {
    if (at('\n')) {
      ++at_;
    } else if (at('\r') && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') {
      at_ += 2;
    } else {
      return false;
    }
    ++line_;
    return true;
  }

  void skipEmptyLines() {
    while (takeLineEnd()) {
    }
  }

  void skipRestOfLine() {
    while (at_ < text_.size() && !takeLineEnd()) ++at_;
  }

  /// After a field: a comma, a line end or the end of the text.
  Ending afterField() {
    if (at_ >= text_.size()) return Ending::Row;
    if (at(',')) {
      ++at_;
      return Ending::Field;
    }
    if (takeLineEnd()) return Ending::Row;
    return at('\r') ? Ending::LoneCr : Ending::TextAfterQuote;
  }

  Ending unquoted(std::string& field) {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == ',' || c == '\n' ||
          (c == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n')) {
        return afterField();
      }
      if (c == '\r') return Ending::LoneCr;
      if (c == '"') return Ending::QuoteInside;
      field.push_back(c);
      ++at_;
    }
    return Ending::Row;
  }

  Ending quoted(std::string& field) {
    ++at_;  // the opening quote
    for (;;) {
      if (at_ >= text_.size()) return Ending::Unclosed;
      const char c = text_[at_++];
      if (c == '"') {
        if (!at('"')) return afterField();
        ++at_;  // a quote written twice is one quote
      } else if (c == '\n') {
        ++line_;
      }
      field.push_back(c);
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  size_t line_ = 1;
};

}  // namespace

std::vector<CsvRow> readCsvRows(std::string_view text) {
  std::vector<CsvRow> rows;
  CsvScanner scanner(text);
  CsvRow row;
  while (scanner.next(row)) rows.push_back(std::move(row));
  return rows;
}

}  // namespace trek
