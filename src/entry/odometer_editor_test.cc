// The two odometer field editors on the memory console.
#include <gtest/gtest.h>

#include "support/entry/entry_test_support.h"

namespace trek {
namespace {

using namespace std::string_literals;

struct Odometer {
  const char* name;
  void (*edit)();
  int firstColumn;
};

const Odometer kOdometers[] = {
    {"odometer 1", editOdometer1, 55},
    {"odometer 2", editOdometer2, 69},
};

std::string stored(const Odometer& o) {
  return o.firstColumn == 55 ? tripTable.odometer1[1] : tripTable.odometer2[1];
}

using OdometerTest = EntryTest;

// After every refused key a Z follows: it ends the refusal's pause and is lost.
TEST_F(OdometerTest, NineKeysAroundTheFixedPoint) {
  const KeyCase cases[] = {
      {"digits", "000123456", "00012345.6", 0},
      {"enter, blank and backspace at the first position refused", "\rZ Z\bZ000123456",
       "00012345.6", 3},
      {"letters, minus and points are taken", "-1.2.3-AB", "-1.2.3-A.B", 0},
      {"backspace steps back", "12\b34567890", "13456789.0", 0},
      {"backspace at the ninth position", "12345678\b99", "12345679.9", 0},
      {"arrow key fills two positions", "\0H1234567"s, "\0H123456.7"s, 0},
      {"control and code page characters",
       "\x1b\t\x81\xff"
       "12345",
       "\x1b\t\x81\xff"
       "1234.5",
       0},
  };
  for (const Odometer& o : kOdometers) {
    for (const KeyCase& c : cases) {
      SCOPED_TRACE(std::string(o.name) + ": " + c.what);
      SetUp();
      keys(c.keys);
      ASSERT_TRUE(run(o.edit));
      EXPECT_EQ(stored(o), c.stored);
      EXPECT_EQ(con.bells(), c.bells);
      EXPECT_EQ(con.keysLeft(), 0u);
      expectCells(7, o.firstColumn, c.stored, 15, 11);
      EXPECT_EQ(con.foreground(), 15);
      EXPECT_EQ(con.background(), 11);
    }
  }
}

TEST_F(OdometerTest, EnterAndBlankAreRefusedAtEveryPosition) {
  const std::string reading = "000123456";
  for (const Odometer& o : kOdometers) {
    for (size_t position = 0; position < reading.size(); ++position) {
      SCOPED_TRACE(std::string(o.name) + ", position " + std::to_string(position + 1));
      SetUp();
      keys(reading.substr(0, position) + "\rZ Z" + reading.substr(position));
      ASSERT_TRUE(run(o.edit));
      EXPECT_EQ(stored(o), "00012345.6");
      EXPECT_EQ(con.bells(), 2);
    }
  }
}

TEST_F(OdometerTest, MaskGlyphAndBackspaceCells) {
  for (const Odometer& o : kOdometers) {
    SCOPED_TRACE(o.name);
    const int s = o.firstColumn;
    SetUp();
    ASSERT_FALSE(run(o.edit));
    expectGlyph(7, s);
    expectCells(7, s + 1, "       . ", 15, 11);
    EXPECT_FALSE(con.cursorVisible());

    SetUp();
    keys("12345678");
    ASSERT_FALSE(run(o.edit));
    expectCells(7, s, "12345678.", 15, 11);
    expectGlyph(7, s + 9);

    SetUp();
    keys("12345678\b");
    ASSERT_FALSE(run(o.edit));
    expectCells(7, s, "1234567", 15, 11);
    expectGlyph(7, s + 7);
    expectCells(7, s + 8, ". ", 15, 11);  // the point stays, the ninth cell is blank again

    SetUp();
    tripTable.odometer1[1] = "00000001.0";
    keys("\b");
    ASSERT_FALSE(run(o.edit));
    expectGlyph(7, s);  // never back into the field before
    EXPECT_EQ(con.bells(), 1);
    EXPECT_EQ(tripTable.odometer1[1], "00000001.0");
  }
}

TEST_F(OdometerTest, MilesFromTheTwoTypedReadings) {
  struct Case {
    std::string odometer1, odometer2;  // nine keys each
    std::string miles;
  };
  const Case cases[] = {
      {"000123456", "000124000", " 54.40039"},  // both readings rounded to 32 bits
      {"000124000", "000123456", "-54.40039"},
      {"000000000", "000001000", " 100"},
      {"000123456", "000123456", " 0"},
      {"000123456", "000123457", " .1005859"},
      {"000010000", "000010001", " 9.997559E-02"},
      {"000000000", "123456789", " 1.234568E+07"},
      {"000001000", "000000000", "-100"},
      {"0001234A5", "000020000", " 766"},   // a letter ends the number
      {"ABCDEFGHI", "000000505", " 50.5"},  // no number at all reads as 0
      {"00012E035", "000130000", " 1000"},  // E starts an exponent
      {"01.5E-380", "01.2E-380", " 0"},     // a difference below the smallest value is 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.odometer1 + " to " + c.odometer2);
    SetUp();
    tripTable.miles[1] = "old";
    keys(c.odometer1 + c.odometer2);
    ASSERT_TRUE(run(editOdometer1));
    ASSERT_TRUE(run(editOdometer2));
    EXPECT_EQ(tripTable.miles[1], c.miles);
    EXPECT_EQ(con.bells(), 0);
  }
}

TEST_F(OdometerTest, DistanceBeyondTheRangeIsReportedAndStoredAsZero) {
  // Each reading is in range, their difference is not.
  keys(
      "-0003E380"
      "00003E380");
  ASSERT_TRUE(run(editOdometer1));
  ASSERT_TRUE(run(editOdometer2));
  EXPECT_EQ(tripTable.miles[1], " 0");
  EXPECT_EQ(con.bells(), 1);
}

TEST_F(OdometerTest, UnreadableReadingIsReportedAndCountsAsZero) {
  const std::string message = " Odometer Unreadable,  Counted as zero!       ";

  // The report is on row 25 while its pause lasts.
  keys(
      "00001E400"
      "000001000");
  con.idle(900).setIdleLimit(0);
  ASSERT_TRUE(run(editOdometer1));
  ASSERT_FALSE(run(editOdometer2));
  EXPECT_EQ(con.bells(), 1);
  expectCells(25, 17, message, 4, 7);

  // After it the trip is kept with the other reading alone.
  SetUp();
  keys(
      "00001E400"
      "000001000"
      "x");
  ASSERT_TRUE(run(editOdometer1));
  ASSERT_TRUE(run(editOdometer2));
  EXPECT_EQ(tripTable.odometer1[1], "00001E40.0");
  EXPECT_EQ(tripTable.miles[1], " 100");
  EXPECT_EQ(con.bells(), 1);
  EXPECT_EQ(con.keysLeft(), 0u);
  expectCells(25, 16, std::string(47, ' '), 0, 0);
  EXPECT_EQ(con.foreground(), 15);
  EXPECT_EQ(con.background(), 11);

  // Two unreadable readings: two reports, and a distance of 0.
  SetUp();
  keys(
      "00001E400"
      "0001.5%00"
      "xy");
  ASSERT_TRUE(run(editOdometer1));
  ASSERT_TRUE(run(editOdometer2));
  EXPECT_EQ(tripTable.miles[1], " 0");
  EXPECT_EQ(con.bells(), 2);
}

}  // namespace
}  // namespace trek
