// The checks that make a CSV row a trip, and the fields they store, as the editors store them.
#include "export/imported_trip.h"

#include <cstdio>

#include "console/cp437.h"
#include "console/distance_writer.h"
#include "console/utf8.h"
#include "entry/trip_distance.h"

namespace trek {
namespace {

constexpr size_t kDestinationLength = 34;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The character of the well-formed UTF-8 sequence at the start of text and
/// its length; length 0 when the bytes there are not one.
char32_t utf8Char(std::string_view text, size_t& length) {
  length = utf8Length(text);
  if (length == 0) return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (length == 1) return byte(0);
  // The lead byte's bits after its length marker, then six from each byte after it.
  char32_t ch = byte(0) & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) ch = (ch << 6) | (byte(i) & 0x3Fu);
  return ch;
}

std::string hexByte(unsigned char c) {
  char code[8];
  std::snprintf(code, sizeof code, "\\x%02X", c);
  return code;
}

/// The destination's code-page-437 characters; empty, with what is wrong in why, when the
/// cell cannot be one.
std::string destinationField(std::string_view cell, std::string& why) {
  std::string field;
  bool other = false;  // a character that is not a blank
  for (size_t i = 0; i < cell.size();) {
    size_t length = 0;
    const char32_t ch = utf8Char(cell.substr(i), length);
    if (length == 0) {
      why = "is not UTF-8 text";
      return {};
    }
    const std::string_view character = cell.substr(i, length);
    i += length;
    if (ch < 32 || ch == 127) {
      why = "holds a control code; it must be printable characters";
      return {};
    }
    const int code = unicodeToCp437(ch);
    // Codes below 32 and 127 are control codes in the log, whatever glyph the screen shows.
    if (code < 32 || code == 127) {
      why = "holds " + shownCell(character) + ", which code page 437 does not have";
      return {};
    }
    field.push_back(static_cast<char>(code));
    other = other || code != ' ';
  }
  if (field.empty() || field.size() > kDestinationLength) {
    why = "has " + std::to_string(field.size()) + " characters; it must have 1 to 34";
    return {};
  }
  if (!other) {
    why = "is only blanks; it must hold a character that is not a blank";
    return {};
  }
  return field;
}

/// Whether the date editor takes these eight digits, month, day and year, as typed in that
/// order: its rules for keys that are digits.
bool editorTakesDate(std::string_view m, std::string_view d, std::string_view y) {
  if (m[0] > '1' || (m[0] == '1' && m[1] > '2') || (m[0] == '0' && m[1] == '0')) return false;
  if (d[0] > '3' || (d[0] == '0' && d[1] == '0') || (d[0] == '3' && d[1] > '1')) return false;
  return y[0] >= '1';
}

/// The date as the editor stores it, MM-DD-YYYY; empty when the cell is not a date of
/// digits as YYYY-MM-DD or MM-DD-YYYY that the editor takes.
std::string dateField(std::string_view cell) {
  if (cell.size() != 10) return {};
  const bool iso = cell[4] == '-' && cell[7] == '-';
  const bool typed = cell[2] == '-' && cell[5] == '-';
  if (iso == typed) return {};
  for (size_t i = 0; i < cell.size(); ++i) {
    const bool hyphen = iso ? i == 4 || i == 7 : i == 2 || i == 5;
    if (!hyphen && !isDigit(cell[i])) return {};
  }
  const std::string_view y = iso ? cell.substr(0, 4) : cell.substr(6, 4);
  const std::string_view m = iso ? cell.substr(5, 2) : cell.substr(0, 2);
  const std::string_view d = iso ? cell.substr(8, 2) : cell.substr(3, 2);
  if (!editorTakesDate(m, d, y)) return {};
  return std::string(m) + "-" + std::string(d) + "-" + std::string(y);
}

/// The reading as the odometer editors store it: eight digits, the point, one digit
/// (45321.2 is 00045321.2); empty when the cell is not at most eight digits, optionally a
/// point and at most one digit after it, with a digit somewhere.
std::string readingField(std::string_view cell) {
  const size_t point = cell.find('.');
  const std::string_view whole = cell.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : cell.substr(point + 1);
  if (whole.size() > 8 || fraction.size() > 1 || whole.size() + fraction.size() == 0) return {};
  for (char c : whole) {
    if (!isDigit(c)) return {};
  }
  if (!fraction.empty() && !isDigit(fraction[0])) return {};
  return std::string(8 - whole.size(), '0') + std::string(whole) + "." +
         (fraction.empty() ? "0" : std::string(fraction));
}

}  // namespace

std::string_view withoutFormulaGuard(std::string_view cell) {
  // The export's apostrophe stands before a formula sign, or before an apostrophe that was
  // typed before one.
  const auto formulaSign = [](std::string_view text) {
    return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  };
  if (cell.size() >= 2 && cell[0] == '\'' &&
      (formulaSign(cell.substr(1)) || (cell[1] == '\'' && formulaSign(cell.substr(2))))) {
    return cell.substr(1);
  }
  return cell;
}

bool importedTrip(const TripCells& cells, TripRecord& trip, std::vector<std::string>& problems) {
  const size_t before = problems.size();
  trip = TripRecord{};
  std::string why;
  trip.destination = destinationField(cells.destination, why);
  if (trip.destination.empty())
    problems.push_back("destination " + shownCell(cells.destination) + " " + why);
  trip.date = dateField(cells.date);
  if (trip.date.empty()) {
    problems.push_back("date " + shownCell(cells.date) +
                       " must be YYYY-MM-DD or MM-DD-YYYY, a month 01 to 12, a day 01 to 31 and "
                       "a year 1000 to 9999");
  }
  const struct {
    const char* name;
    std::string_view cell;
    std::string& field;
  } readings[] = {{"odometer_start", cells.odometerStart, trip.odometer1},
                  {"odometer_end", cells.odometerEnd, trip.odometer2}};
  for (const auto& r : readings) {
    r.field = readingField(r.cell);
    if (r.field.empty()) {
      problems.push_back(std::string(r.name) + " " + shownCell(r.cell) +
                         " must be a reading of at most eight digits before the point and one "
                         "after it, such as 45321 or 45321.0");
    }
  }
  if (problems.size() != before) return false;
  // The distance and its text exactly as the entry works them out, in the form a save
  // writes into the log.
  trip.miles = milesForLogFile(tripDistance(trip.odometer1, trip.odometer2).miles);
  return true;
}

std::string shownCell(std::string_view cell) {
  constexpr size_t kShown = 40;
  std::string out = "\"";
  size_t characters = 0;
  for (size_t i = 0; i < cell.size();) {
    if (characters == kShown) {
      out += "...";
      break;
    }
    ++characters;
    size_t length = 0;
    const char32_t ch = utf8Char(cell.substr(i), length);
    if (length == 0 || ch < 32 || ch == 127 || (ch >= 0x80 && ch < 0xA0)) {
      // Nothing that a terminal would act on reaches a message.
      const size_t bytes = length == 0 ? 1 : length;
      for (size_t b = 0; b < bytes; ++b) out += hexByte(static_cast<unsigned char>(cell[i + b]));
      i += bytes;
      continue;
    }
    if (ch == '"' || ch == '\\') out += '\\';
    out += cell.substr(i, length);
    i += length;
  }
  return out + "\"";
}

}  // namespace trek
