// The field mappings of the export: texts, calendar dates, odometer readings and distances.
#include "export/exported_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "entry/trip_distance.h"
#include "support/store/log_records.h"

namespace trek {
namespace {

using namespace std::string_literals;

// Runs the export's field conversions over tables of raw log bytes and compares what comes back.
// Four of the tests call one free function for each row of their table; where a function has an
// output argument, it is set beforehand to something a wrong result would leave standing. The last
// test sends whole records through exportRecord and reads the accessors of the record it returns.
// The tests share no state, so their order does not matter.
TEST(ExportedRecord, TextsAsUtf8WithControlCodesAsBlanks) {
  const struct {
    // A std::string, so that the literals ending in s keep their codes 0; as a C string the field
    // with "end\x1b\0\0" would stop at the first of them and the blanks they turn into would go
    // untested.
    std::string field;
    const char* text;
  } cases[] = {
      {"Acme, Inc.                        ", "Acme, Inc."},
      {"  Indented", "  Indented"},
      {"Caf\x82 M\x81nchen \x90tage", "Caf\u00e9 M\u00fcnchen \u00c9tage"},
      {"\xc9\xcd\xbb \xe0\xe1 \xfb\xfe\xff", "\u2554\u2550\u2557 \u03b1\u00df \u221a\u25a0\u00a0"},
      {"Tab\there\x7f\x01"
       "end\x1b\0\0"s,
       "Tab here  end"},
      {"\0\0\0"s, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(exportedText(c.field), c.text) << c.field;
}

TEST(ExportedRecord, OnlyCalendarDatesAreDated) {
  // 02-29-2000 is a date and 02-29-1900 is not, since a century year is a leap year only when 400
  // divides it.
  const struct {
    const char* field;
    const char* iso;  // nullptr: not a calendar date
  } cases[] = {
      {"03-15-2024", "2024-03-15"}, {"02-29-2024", "2024-02-29"}, {"02-29-2000", "2000-02-29"},
      {"12-31-9999", "9999-12-31"}, {"01-01-0001", "0001-01-01"}, {"02-29-2023", nullptr},
      {"02-29-1900", nullptr},      {"02-31-2024", nullptr},      {"04-31-1993", nullptr},
      {"00-10-2024", nullptr},      {"13-01-2024", nullptr},      {"01-00-2024", nullptr},
      {"01-01-0000", nullptr},      {"1/-05-2024", nullptr},      {"01-05-2O24", nullptr},
      {"01/05/2024", nullptr},      {"1-5-2024  ", nullptr},      {"", nullptr},
  };
  for (const auto& c : cases) {
    // A refused date must leave iso untouched, so "unset" has to survive the call in the nullptr
    // cases.
    std::string iso = "unset";
    EXPECT_EQ(calendarDate(c.field, iso), c.iso != nullptr) << c.field;
    EXPECT_EQ(iso, c.iso ? c.iso : "unset") << c.field;
  }
}

TEST(ExportedRecord, ReadingsAsNumbersWhenDigitsAndAPoint) {
  const struct {
    std::string field;
    const char* exported;
    bool number;
  } cases[] = {
      {"00012345.6", "12345.6", true},
      {"00000000.0", "0.0", true},
      {"12345678.9", "12345678.9", true},
      {"00000000.5", "0.5", true},
      {"00012345. ", "12345", true},
      {"  001234.5", "1234.5", true},
      {"0001234A.5", "0001234A.5", false},
      {"-0001234.5", "-0001234.5", false},
      {"1.2.345678", "1.2.345678", false},
      {"0012\x01"
       "345.6",
       "0012 345.6", false},
      {"\x81\x82"
       "000000.0",
       "\u00fc\u00e9000000.0", false},
      {"\0\0\0\0\0\0\0\0\0\0"s, "", false},
      {"        . ", ".", false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so that a call which forgets to set it fails
    // in both directions.
    bool number = !c.number;
    EXPECT_EQ(exportedReading(c.field, number), c.exported) << c.field;
    EXPECT_EQ(number, c.number) << c.field;
  }
}

TEST(ExportedRecord, MilesAsTheReportAddsThemInPlainDecimal) {
  const struct {
    std::string field;
    const char* miles;  // nullptr: the reader cannot take the field
  } cases[] = {
      {" 54.40039 ", "54.40039"},
      {"-54.40039 ", "-54.40039"},
      {" .09997559", "0.09997559"},
      {"-.5       ", "-0.5"},
      {" 1.235E+09", "1235000000"},
      {" 9.997559E", "9.997559"},  // a text cut after its exponent letter
      {"-1.5E-07  ", "-0.00000015"},
      {" 3.4E+38  ", "340000000000000000000000000000000000000"},
      {" 1E-45    ", "0"},
      {" 0        ", "0"},
      {"          ", "0"},
      {"\0\0\0\0\0\0\0\0\0\0"s, "0"},
      {" 12 34    ", "1234"},
      {"12%       ", "12"},
      {"&H1F      ", "31"},
      {" 100      ", "100"},
      {"1E40      ", nullptr},
      {"1.5%      ", nullptr},
      {"40000%    ", nullptr},
  };
  for (const auto& c : cases) {
    std::string miles = "unset";
    EXPECT_EQ(exportedMiles(c.field, miles), c.miles != nullptr) << c.field;
    EXPECT_EQ(miles, c.miles ? c.miles : "unset") << c.field;
  }
}

TEST(ExportedRecord, HolesAndControlCodesAreEmptyTextsAndNoMiles) {
  // A hole in a sparse file is all code 0, a record of control codes reads the same way: every
  // text empty, no date, the readings no numbers, and the number reader's 0 as the miles, which
  // is also the distance between two readings of 0.
  for (const std::string& bytes :
       {std::string(74, '\0'), std::string(74, '\x01'), std::string(30, '\0'),
        std::string(10, '\x7f') + std::string(64, '\0')}) {
    // A record of 30 bytes is a partial one and gets a second problem for that. The complaint
    // about the date still comes last, which is why back() finds it for the short record as for
    // the full ones.
    const ExportedRecord r = exportRecord(bytes);
    EXPECT_EQ(r.destination(), "");
    EXPECT_EQ(r.date(), "");
    EXPECT_FALSE(r.dated);
    EXPECT_EQ(r.odometerStart(), "");
    EXPECT_FALSE(r.odometerStartIsNumber);
    EXPECT_EQ(r.odometerEnd(), "");
    EXPECT_EQ(r.miles(), "0");
    EXPECT_EQ(r.problems.back(), "date \"\" is not a calendar date");
    EXPECT_EQ(r.problems.size(), bytes.size() < 74 ? 2u : 1u);
  }
}

// A record just as the entry writes it is read a quicker way than any other. The same fields
// with a date that is not a calendar date take the general way: every text, figure and problem
// but the date's must come out the same.
TEST(ExportedRecord, RecordsAsTheEntryWritesThemReadAsAnyOther) {
  std::mt19937 random(7);
  const auto reading = [](long tenths) {
    char text[32];
    std::snprintf(text, sizeof text, "%08ld.%ld", tenths / 10, tenths % 10);
    return std::string(text);
  };
  // Readings of every size the entry keeps, 32-bit values exact and not, ties among them.
  const long starts[] = {0,       1,        9999,     10000,    167772,   1677721,
                         8388600, 16777210, 20000000, 83886085, 99990000, 999999990 - 5000};
  // The entry's own miles, and miles a digit, a blank or a sign away from them.
  const auto variants = [](const std::string& miles) {
    std::vector<std::string> out = {miles,       miles + "0",           miles + "1",
                                    miles + "5", "-" + miles.substr(1), miles.substr(1)};
    for (size_t i = 1; i < miles.size(); ++i) {
      if (miles[i] >= '0' && miles[i] <= '8') {
        std::string up = miles;
        ++up[i];
        out.push_back(up);
      }
    }
    if (miles.size() > 2 && miles[1] == '.') out.push_back(" 0" + miles.substr(1));
    return out;
  };
  const char* const places[] = {
      "Depot",       "Acme, Inc.", "Bob's \"Diner\"", "Caf\x82 M\x81nchen", "Tab\there\x7f",
      "back\\slash", "=1+1"};
  int cases = 0;
  for (const long first : starts) {
    for (int trip = 0; trip < 60; ++trip) {
      const long length = trip < 10 ? trip : 1 + static_cast<long>(random() % 4000);
      const std::string start = reading(first), end = reading(first + length);
      const std::string miles = tripDistance(start, end).miles;
      for (const std::string& m : variants(miles)) {
        const std::string place = places[cases++ % std::size(places)];
        const ExportedRecord quick =
            exportRecord(testing::logRecord(place, "03-15-2024", start, end, m));
        const ExportedRecord general =
            exportRecord(testing::logRecord(place, "03-15-2O24", start, end, m));
        SCOPED_TRACE(start + " " + end + " [" + m + "] " + place);
        EXPECT_TRUE(quick.dated);
        EXPECT_EQ(quick.destination(), general.destination());
        EXPECT_EQ(quick.odometerStart(), general.odometerStart());
        EXPECT_EQ(quick.odometerEnd(), general.odometerEnd());
        EXPECT_EQ(quick.odometerStartIsNumber, general.odometerStartIsNumber);
        EXPECT_EQ(quick.odometerEndIsNumber, general.odometerEndIsNumber);
        EXPECT_EQ(quick.miles(), general.miles());
        ASSERT_FALSE(general.problems.empty());
        EXPECT_EQ(general.problems.front(), "date \"03-15-2O24\" is not a calendar date");
        EXPECT_EQ(quick.problems,
                  std::vector<std::string>(general.problems.begin() + 1, general.problems.end()));
        const auto same = [](const ExportedRecord::Units& a, const ExportedRecord::Units& b) {
          return a.known == b.known && (!a.known || a.units == b.units);
        };
        EXPECT_TRUE(same(quick.odometerStartUnits(), general.odometerStartUnits()));
        EXPECT_TRUE(same(quick.odometerEndUnits(), general.odometerEndUnits()));
        EXPECT_TRUE(same(quick.milesUnits(), general.milesUnits()));
        EXPECT_EQ(quick.destinationMarks.comma, general.destinationMarks.comma);
        EXPECT_EQ(quick.destinationMarks.quote, general.destinationMarks.quote);
        EXPECT_EQ(quick.destinationMarks.backslash, general.destinationMarks.backslash);
      }
    }
  }
  EXPECT_GT(cases, 5000);
}

}  // namespace
}  // namespace trek
