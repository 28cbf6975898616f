// The date field editor on the memory console.
#include <gtest/gtest.h>

#include "support/entry/entry_test_support.h"

namespace trek {
namespace {

using namespace std::string_literals;

using DateTest = EntryTest;

// After every refused key a Z follows: it ends the refusal's pause and is lost.
TEST_F(DateTest, PositionRulesAcceptAndRefuseByCharacterCode) {
  // Each case gives its keys, the stored date and the number of bells. In 13Z2051993 the 1 is
  // accepted, the 3 is refused after it, Z ends the pause, and 2 then completes month 12. The
  // control character literal is split in two because a hex escape would otherwise take in the
  // digits after it.
  const KeyCase cases[] = {
      {"ends itself after eight keys", "11051993", "11-05-1993", 0},
      {"month 13 refused, 12 taken", "13Z2051993", "12-05-1993", 1},
      {"month 00 refused, 09 taken", "00Z9051993", "09-05-1993", 1},
      {"first month key 2 or a letter refused", "2ZaZ11051993", "11-05-1993", 2},
      {"slash then anything", "/H051993", "/H-05-1993", 0},
      {"control character after 1",
       "1\x01"
       "051993",
       "1\x01-05-1993", 0},
      {"letter after 1 refused", "1AZ0051993", "10-05-1993", 1},
      {"letter after 0", "0A051993", "0A-05-1993", 0},
      {"day 32 refused, 31 taken", "0132Z11993", "01-31-1993", 1},
      {"day 30", "01301993", "01-30-1993", 0},
      {"day 00 refused", "0100Z11993", "01-01-1993", 1},
      {"day 29", "01291993", "01-29-1993", 0},
      {"first day key 4 refused", "014Z011993", "01-01-1993", 1},
      {"first year key 0 refused", "01010Z1993", "01-01-1993", 1},
      {"letters anywhere in the year", "0101AAAA", "01-01-AAAA", 0},
      {"no check of the whole date", "02311993", "02-31-1993", 0},
      {"april 31 too", "04311993", "04-31-1993", 0},
      {"backspace at the first position refused", "\bZ11051993", "11-05-1993", 1},
      {"backspace over a hyphen", "0101\b21993", "01-02-1993", 0},
      {"backspace from the fifth position", "01011\b\b31993", "01-03-1993", 0},
      {"backspace at the last position", "0101199\b83", "01-01-1983", 0},
      {"replacement rule reads the new first month key", "12\b\b00Z5011993", "05-01-1993", 1},
      {"day rule reads the new first day key", "0130\b\b00Z11993", "01-01-1993", 1},
      {"arrow key fills two positions", "\0H051993"s, "\0H-05-1993"s, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework calls SetUp once per test, so the loop calls it again to start each case
    // afresh.
    SetUp();
    keys(c.keys);
    // No case ends with Enter: editDate must return by itself on the eighth accepted key.
    ASSERT_TRUE(run(editDate));
    EXPECT_EQ(tripTable.date[1], c.stored);
    EXPECT_EQ(con.bells(), c.bells);
    // An empty queue shows that each refusal took just the one key after it.
    EXPECT_EQ(con.keysLeft(), 0u);
    expectCells(7, 40, c.stored, 15, 11);
    EXPECT_EQ(con.foreground(), 15);
    EXPECT_EQ(con.background(), 11);
  }
}

TEST_F(DateTest, EnterAndBlankAreRefusedAtEveryPosition) {
  const std::string date = "11051993";
  for (size_t position = 0; position < date.size(); ++position) {
    SCOPED_TRACE(position + 1);
    SetUp();
    // At position 3 the keys are 11, Enter, Z, blank, Z, 051993. Both Z keys are lost in the
    // pauses, so the date is unchanged and the bell rings twice.
    keys(date.substr(0, position) + "\rZ Z" + date.substr(position));
    ASSERT_TRUE(run(editDate));
    EXPECT_EQ(tripTable.date[1], "11-05-1993");
    EXPECT_EQ(con.bells(), 2);
  }
}

TEST_F(DateTest, MaskGlyphAndBackspaceCells) {
  // With no keys queued the editor cannot finish, so run is false and the screen stays as it was
  // while waiting for the first key.
  ASSERT_FALSE(run(editDate));
  expectGlyph(7, 40);
  expectCells(7, 41, " -  -    ", 15, 11);
  expectCells(7, 39, " ", 11, 1);  // the rest of the Date column is the grid's
  expectCells(7, 50, "  ", 11, 1);
  EXPECT_FALSE(con.cursorVisible());

  SetUp();
  // After four keys the mark is in column 46, past the hyphen. Backspace blanks it and the mark
  // returns to column 44, over the 5.
  keys("0105\b");
  ASSERT_FALSE(run(editDate));
  expectCells(7, 40, "01-0", 15, 11);
  expectGlyph(7, 44);
  expectCells(7, 45, "-    ", 15, 11);
  EXPECT_EQ(tripTable.date[1], "");  // nothing stored before the eighth key

  SetUp();
  // The first position has nothing to step back to, so backspace is refused here; Z ends the pause
  // and the mark returns to column 40.
  keys("\bZ");
  ASSERT_FALSE(run(editDate));
  expectGlyph(7, 40);
  EXPECT_EQ(con.bells(), 1);
}

}  // namespace
}  // namespace trek
