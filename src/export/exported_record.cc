// One log record as the export writes it, and the checks that find what is wrong with it.
#include "export/exported_record.h"

#include <algorithm>
#include <cstring>

#include "console/cp437.h"
#include "console/distance_text.h"
#include "entry/trip_distance.h"
#include "store/log_record.h"

namespace trek {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The whole number of count digits from the start of text; -1 when one is not a digit.
int digitsValue(std::string_view text, size_t count) {
  int value = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i >= text.size() || !isDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int daysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string exportedText(std::string_view field) {
  std::string text;
  appendCp437AsUtf8(field, text);
  // The glyphs' UTF-8 bytes are all 128 and above: codes below 32 and 127 are the field's own.
  for (char& c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool calendarDate(std::string_view field, std::string& iso) {
  if (field.size() != 10 || field[2] != '-' || field[5] != '-') return false;
  const int month = digitsValue(field, 2);
  const int day = digitsValue(field.substr(3), 2);
  const int year = digitsValue(field.substr(6), 4);
  if (month < 1 || month > 12 || year < 1 || day < 1 || day > daysInMonth(month, year)) {
    return false;
  }
  iso = std::string(field.substr(6, 4)) + "-" + std::string(field.substr(0, 2)) + "-" +
        std::string(field.substr(3, 2));
  return true;
}

std::string exportedReading(std::string_view field, bool& number) {
  std::string text = exportedText(field);
  const size_t start = text.find_first_not_of(' ');
  text.erase(0, start == std::string::npos ? text.size() : start);
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const auto allDigits = [](const std::string& s) {
    for (char c : s) {
      if (!isDigit(c)) return false;
    }
    return true;
  };
  number = !(whole.empty() && fraction.empty()) && allDigits(whole) && allDigits(fraction);
  if (!number) return text;
  const size_t first = whole.find_first_not_of('0');
  std::string plain = first == std::string::npos ? "0" : whole.substr(first);
  if (!fraction.empty()) plain += "." + fraction;
  return plain;
}

bool exportedMiles(std::string_view field, std::string& miles) {
  float value = 0.0f;
  if (!readNumber(std::string(field), value)) return false;
  std::string text = formatMilesPlain(value);
  if (text[0] == ' ') text.erase(0, 1);
  const size_t digits = text[0] == '-' ? 1 : 0;
  if (text[digits] == '.') text.insert(digits, "0");
  miles = text;
  return true;
}

ExportedRecord exportRecord(std::string_view bytes) {
  char bytesRead[kRecordBytes];
  const int present = static_cast<int>(std::min<size_t>(bytes.size(), kRecordBytes));
  std::memcpy(bytesRead, bytes.data(), static_cast<size_t>(present));
  completeRecord(bytesRead, present);  // bytes past the end of a partial record read as code 0
  const RecordFields record = decodeRecord(bytesRead);

  ExportedRecord r;
  if (bytes.size() < static_cast<size_t>(kRecordBytes)) {
    r.problems.push_back("partial record: " + std::to_string(bytes.size()) + " of " +
                         std::to_string(kRecordBytes) + " bytes");
  }
  r.destination = exportedText(record.destination);
  r.dated = calendarDate(record.date, r.date);
  if (!r.dated) {
    r.date = exportedText(record.date);
    r.problems.push_back("date " + quoted(r.date) + " is not a calendar date");
  }
  r.odometerStart = exportedReading(record.odometer1, r.odometerStartIsNumber);
  r.odometerEnd = exportedReading(record.odometer2, r.odometerEndIsNumber);

  if (!exportedMiles(record.miles, r.miles)) {
    r.problems.push_back("miles " + quoted(exportedText(record.miles)) +
                         " cannot be read as a number");
    return r;
  }
  // The distance the entry gives these readings, as the log file holds it.
  const TripDistance trip =
      tripDistance(std::string(record.odometer1), std::string(record.odometer2));
  std::string expected;
  exportedMiles(milesForLogFile(trip.miles), expected);
  if (expected != r.miles) {
    r.problems.push_back("miles " + r.miles + " differ from " + expected +
                         ", the distance between the odometer readings");
  }
  return r;
}

}  // namespace trek
