// One log record as the export writes it: its fields as text and numbers, and what is wrong with
// it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trek {

struct ExportedRecord {
  std::string date;  ///< "YYYY-MM-DD" when dated, otherwise the field's text
  bool dated = false;
  std::string destination;
  std::string odometerStart;  ///< a plain decimal when the reading is a number, else its text
  bool odometerStartIsNumber = false;
  std::string odometerEnd;
  bool odometerEndIsNumber = false;
  std::string miles;                  ///< a plain decimal; empty when the field cannot be read
  std::vector<std::string> problems;  ///< one line each: what is wrong with the record
};

/// The record from its 74 bytes; a partial record is given with fewer, and
/// the rest reads as code 0, as the program loads it.
ExportedRecord exportRecord(std::string_view bytes);

/// A text field: code-page-437 characters 128 to 255 as their glyphs in
/// UTF-8, codes 0 to 31 and 127 as blanks, trailing blanks dropped.
std::string exportedText(std::string_view field);

/// Whether a date field holds a calendar date as MM-DD-YYYY (years 0001 to
/// 9999, Gregorian leap years); if so, iso is that date as YYYY-MM-DD.
bool calendarDate(std::string_view field, std::string& iso);

/// An odometer reading without the blanks around it: as a plain decimal
/// number, with leading zeros dropped but one before the point, when it is
/// digits and at most one point (number true); otherwise its text.
std::string exportedReading(std::string_view field, bool& number);

/// The distance the printed report adds for a miles field, in plain decimal
/// notation with the digits formatMiles gives it: a zero before a leading
/// point, a minus sign for a negative, no blanks and no exponent. False when
/// the number reader cannot take the field.
bool exportedMiles(std::string_view field, std::string& miles);

}  // namespace trek
