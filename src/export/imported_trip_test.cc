// A CSV row's cells as a trip: the fields Add Records would have stored, and the cells refused.
#include "export/imported_trip.h"

#include <gtest/gtest.h>

#include "support/entry/entry_test_support.h"

namespace trek {
namespace {

/// A trip from cells that are right but for the one a case is about.
TripCells cellsWith(std::string_view date = "2024-03-04", std::string_view destination = "Depot",
                    std::string_view start = "100", std::string_view end = "110") {
  // The cells are views, so no text is copied here: whatever a case passes in must outlive the
  // returned struct, as string literals and the case tables' own strings do.
  return {date, destination, start, end};
}

// The refused cells fail at different steps. "12-12-12-12" and "20240304" are not 10 characters
// long; "03/04/2024" is, but has hyphens in neither layout's places; "2024-03--4" has both hyphens
// where the year-first layout wants them and fails because its ninth character is not a digit.
// "2024-13-01" passes all of that and is refused for its month.
TEST(ImportedTrip, DatesAsTheDateEditorStoresThem) {
  const struct {
    const char* cell;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {"2024-03-04", "03-04-2024"},
      {"03-04-2024", "03-04-2024"},
      {"1993-11-05", "11-05-1993"},
      // The editor looks at no date as a whole: the 31st of any month goes in.
      {"04-31-2024", "04-31-2024"},
      {"2023-02-31", "02-31-2023"},
      {"2024-12-31", "12-31-2024"},
      {"2024-10-01", "10-01-2024"},
      {"1000-01-01", "01-01-1000"},
      {"9999-12-31", "12-31-9999"},
      {"2024-13-01", nullptr},
      {"2024-20-01", nullptr},
      {"2024-00-10", nullptr},
      {"2024-01-00", nullptr},
      {"2024-01-32", nullptr},
      {"2024-01-40", nullptr},
      {"0999-01-01", nullptr},
      {"01-01-0999", nullptr},
      {"2024-3-4", nullptr},
      {"3-4-2024", nullptr},
      {"03/04/2024", nullptr},
      {"2024/03/04", nullptr},
      {"20240304", nullptr},
      {" 2024-03-04", nullptr},
      {"2024-03-04 ", nullptr},
      {"2024-03-0a", nullptr},
      {"2024-03--4", nullptr},
      {"12-12-12-12", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    TripRecord trip;
    std::vector<std::string> problems;
    const bool taken = importedTrip(cellsWith(c.cell), trip, problems);
    if (c.stored == nullptr) {
      EXPECT_FALSE(taken) << c.cell;
      // An assertion that ends the test, since the next check reads problems[0]. One problem
      // exactly also shows that the other three cells, right by default, were not blamed.
      ASSERT_EQ(problems.size(), 1u) << c.cell;
      // The expected text is built with shownCell itself, so this pins the wording around the cell
      // and not how the cell is escaped.
      EXPECT_EQ(problems[0], "date " + shownCell(c.cell) +
                                 " must be YYYY-MM-DD or MM-DD-YYYY, a month 01 to 12, a day 01 "
                                 "to 31 and a year 1000 to 9999");
    } else {
      ASSERT_TRUE(taken) << c.cell << ": " << testing::PrintToString(problems);
      EXPECT_EQ(trip.date, c.stored) << c.cell;
    }
  }
}

/// The date editor itself, on the memory console, for every month 00 to 19 and day 00 to 39
/// of a few years: the import takes a date exactly when typing its digits is taken without a
/// refusal, and stores what the editor stores.
class DateEditorAgreement : public EntryTest {};

// Months to 19 and days to 39 reach both digits' rules: month 13 falls on its second digit, month
// 00 on the pair, day 32 on the digit after the 3. Year 0999 has every date refused for its
// leading zero, while 1000 and 9999 are the ends of the accepted range.
TEST_F(DateEditorAgreement, EveryDigitMonthAndDay) {
  for (const char* year : {"0999", "1000", "2024", "9999"}) {
    for (int month = 0; month < 20; ++month) {
      for (int day = 0; day < 40; ++day) {
        // Sized for eight digits and for ten characters, each with the terminating null.
        char typed[9], iso[11];
        std::snprintf(typed, sizeof typed, "%02d%02d%s", month, day, year);
        std::snprintf(iso, sizeof iso, "%s-%02d-%02d", year, month, day);
        // GoogleTest runs SetUp once before the test body, so the loop calls it again for each
        // date; the bell count read below has to belong to this date alone.
        SetUp();
        con.setIdleLimit(0);
        keys(typed);
        // The editor must run before the bells are read, and both conditions count: an edit that
        // ends well but rang on the way is taken as a refusal.
        const bool editorTook = run(editDate) && con.bells() == 0;
        TripRecord trip;
        std::vector<std::string> problems;
        const bool imported = importedTrip(cellsWith(iso), trip, problems);
        ASSERT_EQ(imported, editorTook) << iso;
        if (imported) {
          // The editor's date is read from the table's row at recordCount. It is compared only
          // when the import took the date, and by the assertion above the editor then took it too.
          ASSERT_EQ(trip.date, tripTable.date[recordCount]) << iso;
        }
      }
    }
  }
}

// The stored form has a fixed width: "45321" gets 8 - 5 = 3 zeros in front and ".0" behind, and
// ".5" gets eight zeros. Leading zeros count as digits, so "000045321.2" is refused for its nine.
// "1.2.3" is split at its first point, which leaves "2.3", too long for the one digit allowed.
TEST(ImportedTrip, ReadingsAsTheOdometerEditorsStoreThem) {
  const struct {
    const char* cell;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {"45321", "00045321.0"},
      {"45321.0", "00045321.0"},
      {"045321.2", "00045321.2"},
      {"00045321.2", "00045321.2"},
      {"12345678.9", "12345678.9"},
      {"0", "00000000.0"},
      {"0.0", "00000000.0"},
      {".5", "00000000.5"},
      {"45321.", "00045321.0"},
      {"123456789", nullptr},
      {"000045321.2", nullptr},
      {"1.23", nullptr},
      {".", nullptr},
      {"", nullptr},
      {"-5", nullptr},
      {"+5", nullptr},
      {"1E3", nullptr},
      {"45,321", nullptr},
      {" 45321", nullptr},
      {"45321 ", nullptr},
      {"0001234A.5", nullptr},
      {"1.2.3", nullptr},
      {"4532l.0", nullptr},
      {"45321.x", nullptr},
  };
  for (const auto& c : cases) {
    // Each reading is tried in both cells with a plain "0" in the other, so a refusal gives a
    // single problem and its field name shows which cell was blamed.
    for (bool start : {true, false}) {
      TripRecord trip;
      std::vector<std::string> problems;
      const bool taken = importedTrip(start ? cellsWith("2024-03-04", "Depot", c.cell, "0")
                                            : cellsWith("2024-03-04", "Depot", "0", c.cell),
                                      trip, problems);
      if (c.stored == nullptr) {
        EXPECT_FALSE(taken) << c.cell;
        ASSERT_EQ(problems.size(), 1u) << c.cell;
        EXPECT_EQ(problems[0], std::string(start ? "odometer_start " : "odometer_end ") +
                                   shownCell(c.cell) +
                                   " must be a reading of at most eight digits before the point "
                                   "and one after it, such as 45321 or 45321.0");
      } else {
        ASSERT_TRUE(taken) << c.cell;
        EXPECT_EQ(start ? trip.odometer1 : trip.odometer2, c.stored) << c.cell;
      }
    }
  }
}

// The distances of the odometer editors' worked examples, in the form a save writes them: a
// text of up to 10 characters as it is, an exponent text in plain notation with its digits.
TEST(ImportedTrip, MilesAsAddRecordsWorksThemOut) {
  // The digits are those of single-precision arithmetic, not of exact decimals: the nearest single
  // to 12345.6 is 12345.599609375, and 12400 less that is 54.400390625, written as 54.40039. A
  // result that is not negative has a blank where the minus sign would be. An end below the start
  // is no error and gives negative miles.
  const struct {
    const char* start;
    const char* end;
    const char* miles;
  } cases[] = {
      {"12345.6", "12400.0", " 54.40039"},
      {"12400.0", "12345.6", "-54.40039"},
      {"0", "100", " 100"},
      {"12345.6", "12345.6", " 0"},
      {"12345.6", "12345.7", " .1005859"},
      {"1000.0", "1000.1", " .09997559"},
      {"0", "12345678.9", " 12345680"},
      {"100", "0", "-100"},
      {"0", "99999999.9", " 1E+08"},
  };
  for (const auto& c : cases) {
    TripRecord trip;
    std::vector<std::string> problems;
    // The miles are filled in only once every cell has passed, so there would be nothing to
    // compare after a refusal.
    ASSERT_TRUE(importedTrip(cellsWith("2024-03-04", "Depot", c.start, c.end), trip, problems));
    EXPECT_EQ(trip.miles, c.miles) << c.start << " to " << c.end;
  }
}

TEST(ImportedTrip, DestinationsAsCodePage437TakenAsTheyAre) {
  // The limit of 34 counts converted characters, not bytes: 33 x's and an e with an acute accent
  // are 35 bytes of UTF-8 but 34 characters, and fit. A combining accent is looked up by itself,
  // never joined to the letter before it. The literal after \xff is split because the b of "break"
  // would otherwise be read as another hex digit.
  const struct {
    std::string cell;
    std::string stored;  // empty: refused
    std::string why;
  } cases[] = {
      {"Acme, Inc.", "Acme, Inc.", ""},
      {"main st. depot", "main st. depot", ""},  // no capitals are added
      {" Indented ", " Indented ", ""},
      {"Caf\u00e9 M\u00fcnchen \u00c9tage", "Caf\x82 M\x81nchen \x90tage", ""},
      {"\u2554\u2550\u2557 \u03b1\u00df", "\xc9\xcd\xbb \xe0\xe1", ""},
      {"no\u00a0break",
       "no\xff"
       "break",
       ""},
      {std::string(34, 'x'), std::string(34, 'x'), ""},
      {std::string(33, 'x') + "\u00e9", std::string(33, 'x') + "\x82", ""},
      {".", ".", ""},
      {std::string(35, 'x'), "", "has 35 characters; it must have 1 to 34"},
      {"", "", "has 0 characters; it must have 1 to 34"},
      {"   ", "", "is only blanks; it must hold a character that is not a blank"},
      {"Euro \u20ac", "", "holds \"\u20ac\", which code page 437 does not have"},
      {"e\u0301", "", "holds \"\u0301\", which code page 437 does not have"},
      {"Tab\there", "", "holds a control code; it must be printable characters"},
      {"two\r\nlines", "", "holds a control code; it must be printable characters"},
      {"del\x7f", "", "holds a control code; it must be printable characters"},
      // Glyphs the screen shows for control codes are control codes in the log.
      {"smile \u263a", "", "holds \"\u263a\", which code page 437 does not have"},
      {"house \u2302", "", "holds \"\u2302\", which code page 437 does not have"},
      {"next \u0085line", "", "holds \"\\xC2\\x85\", which code page 437 does not have"},
      {"Caf\xc3(", "", "is not UTF-8 text"},
      {"Caf\xe9", "", "is not UTF-8 text"},
      {"over\xc0\xaflong", "", "is not UTF-8 text"},
      {"surrogate \xed\xa0\x80", "", "is not UTF-8 text"},
  };
  for (const auto& c : cases) {
    TripRecord trip;
    std::vector<std::string> problems;
    const bool taken = importedTrip(cellsWith("2024-03-04", c.cell), trip, problems);
    // An empty text can stand for a refusal because an accepted destination has at least one
    // character.
    if (c.stored.empty()) {
      EXPECT_FALSE(taken) << c.cell;
      ASSERT_EQ(problems.size(), 1u) << c.cell;
      EXPECT_EQ(problems[0], "destination " + shownCell(c.cell) + " " + c.why);
    } else {
      ASSERT_TRUE(taken) << c.cell << ": " << testing::PrintToString(problems);
      EXPECT_EQ(trip.destination, c.stored);
    }
  }
}

// A wrong cell does not stop the checks, so one call reports all four. Comparing the whole vector
// also fixes the order: destination comes before date, although date is the first member of
// TripCells.
TEST(ImportedTrip, EveryCellThatIsWrongIsNamed) {
  TripRecord trip;
  std::vector<std::string> problems;
  EXPECT_FALSE(importedTrip({"13-01-2024", "", "12x", "1.25"}, trip, problems));
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "destination \"\" has 0 characters; it must have 1 to 34",
                "date \"13-01-2024\" must be YYYY-MM-DD or MM-DD-YYYY, a month 01 to 12, a day 01 "
                "to 31 and a year 1000 to 9999",
                "odometer_start \"12x\" must be a reading of at most eight digits before the "
                "point and one after it, such as 45321 or 45321.0",
                "odometer_end \"1.25\" must be a reading of at most eight digits before the point "
                "and one after it, such as 45321 or 45321.0"}));
}

// Only an apostrophe that guards something is removed, and only one: "''=x" loses its first and
// keeps the typed one. "'Tis the Inn" stays whole because a T follows, and a lone "'" because
// nothing does.
TEST(ImportedTrip, TheApostropheBeforeAFormulaSignGoes) {
  const struct {
    const char* cell;
    const char* text;
  } cases[] = {
      {"'=SUM(A1)", "=SUM(A1)"},
      {"'+1", "+1"},
      {"'-5 Depot", "-5 Depot"},
      {"'@home", "@home"},
      {"'\tx", "\tx"},
      {"'\rx", "\rx"},
      {"'Tis the Inn", "'Tis the Inn"},
      {"''=x", "'=x"},  // an apostrophe typed before a formula sign, as the export writes it
      {"'", "'"},
      {"=x", "=x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(withoutFormulaGuard(c.cell), c.text) << c.cell;
}

// What is escaped goes out byte by byte: U+009B is well-formed UTF-8 but a control code, so both
// its bytes appear, as \xC2\x9B. A stray \xFF is shown as one byte, and reading resumes at the
// next.
TEST(ImportedTrip, CellsInMessagesCannotReachTheTerminal) {
  const struct {
    std::string cell;
    const char* shown;
  } cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
      {"\x1b[31mred\a", "\"\\x1B[31mred\\x07\""},
      {"caf\u00e9 \xff", "\"caf\u00e9 \\xFF\""},
      {"\u009b2J", "\"\\xC2\\x9B2J\""},
  };
  for (const auto& c : cases) EXPECT_EQ(shownCell(c.cell), c.shown) << c.cell;
  // The two sides of the limit: 40 characters are shown whole, and it takes a 41st to bring the
  // dots, which stand inside the closing quote.
  EXPECT_EQ(shownCell(std::string(40, 'x')), "\"" + std::string(40, 'x') + "\"");
  EXPECT_EQ(shownCell(std::string(41, 'x')), "\"" + std::string(40, 'x') + "...\"");
}

}  // namespace
}  // namespace trek
