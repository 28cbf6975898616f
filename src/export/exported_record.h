// One log record as the export writes it: its fields as text and numbers, and what is wrong with
// it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trek {

/// A record as the export writes it. Its texts live in the record itself, so
/// that one record reused for a whole log costs no allocation; a copy is a
/// record of its own.
class ExportedRecord {
 public:
  int64_t number = 0;  ///< its place in its file, from 1
  bool dated = false;  ///< the date is a calendar date
  bool odometerStartIsNumber = false;
  bool odometerEndIsNumber = false;
  /// What a text holds that CSV or JSON write otherwise than as it is. Every
  /// text of the record is UTF-8 without control codes, so that a text without
  /// these, and but for a spreadsheet's formula, goes into either as it is.
  struct TextMarks {
    bool comma = false;
    bool quote = false;
    bool backslash = false;
  };
  TextMarks destinationMarks;
  std::vector<std::string> problems;  ///< one line each: what is wrong with the record

  /// A figure of the record as a whole number of 10^-12, for exact sums without reading its
  /// text again: known when the text is a plain decimal that decimalUnits takes.
  struct Units {
    bool known = false;
    __int128 units = 0;
  };
  /// Of a reading that is a number.
  Units odometerStartUnits() const { return quick_ ? tenthUnits(tenths_[0]) : textUnits(kStart); }
  Units odometerEndUnits() const { return quick_ ? tenthUnits(tenths_[1]) : textUnits(kEnd); }
  /// Of the miles when they could be read.
  Units milesUnits() const {
    if (!quick_) return textUnits(kMiles);
    static constexpr int64_t kPlaceUnits[] = {1'000'000'000'000, 100'000'000'000, 10'000'000'000,
                                              1'000'000'000,     100'000'000,     10'000'000,
                                              1'000'000,         100'000,         10'000};
    const __int128 units = static_cast<__int128>(milesWhole_) * kPlaceUnits[milesPlaces_];
    return {true, milesNegative_ ? -units : units};
  }

  /// A reading of the shape the entry writes, eight digits, a point and one,
  /// as its field holds it and as it reads.
  struct EntryReading {
    uint64_t firstEight = ~uint64_t{0};  ///< no reading's: not digits
    uint16_t lastTwo = 0;
    float value = 0.0f;
    int64_t tenths = 0;
    int zeros = 0;  ///< the leading zeros that go
  };

  /// "YYYY-MM-DD" when dated, otherwise the field's text.
  std::string_view date() const { return text(kDate); }
  std::string_view destination() const { return text(kDestination); }
  /// A plain decimal when the reading is a number, else its text.
  std::string_view odometerStart() const { return text(kStart); }
  std::string_view odometerEnd() const { return text(kEnd); }
  /// A plain decimal; empty when the field cannot be read.
  std::string_view miles() const { return text(kMiles); }

  /// The room the texts have: each field's text, at three bytes a character
  /// beyond ASCII, and the longest plain miles.
  static constexpr size_t kRoom = 34 * 3 + 3 * 10 * 3 + 64;

 private:
  friend class ExportedRecordWriter;
  enum Text { kDestination, kDate, kStart, kEnd, kMiles, kTexts };
  std::string_view text(Text t) const { return {bytes_ + at_[t], size_[t]}; }
  static Units tenthUnits(int64_t tenths) { return {true, tenths * __int128{100'000'000'000}}; }
  /// The units of a text, for a record the general way has read.
  Units textUnits(Text t) const;

  /// The record was read the quick way, its figures these: the readings in tenths, the miles
  /// as whole x 10^-places.
  bool quick_ = false;
  int64_t tenths_[2] = {};
  uint32_t milesWhole_ = 0;
  int milesPlaces_ = 0;
  bool milesNegative_ = false;
  char bytes_[kRoom + 16] = {};  ///< and room for a copy to go past the last text
  uint16_t at_[kTexts] = {};     ///< where each text starts
  uint16_t size_[kTexts] = {};

  /// The end of the trip before, as the quick way read it: most often the
  /// start of the next trip.
  EntryReading lastEnd_;
};

/// Fills r from the 74 bytes at record, of which the first `present` are in
/// the file (74 but for a partial last record, whose other bytes read as
/// code 0). r.number is left as it is.
void exportRecord(const char* record, int present, ExportedRecord& r);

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
