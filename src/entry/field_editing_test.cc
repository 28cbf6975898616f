// The refusal messages of the field editors: bell, message, pause and erase on row 25.
#include <gtest/gtest.h>

#include "support/entry/entry_test_support.h"

namespace trek {
namespace {

using RefusalTest = EntryTest;

TEST_F(RefusalTest, MessageStaysForTwoPausesThenTheBarIsRedAgain) {
  struct Case {
    const char* what;
    void (*edit)();
    std::string keys;  // the last one is refused
    std::string message;
    int column;       // where the message starts on row 25
    int glyphColumn;  // where editing resumes
  };
  const Case cases[] = {
      {"empty destination", editDestination, "\r", " A Customer Name is Required! ", 25, 3},
      {"month 13", editDate, "13", " A Valid Date is Required! ", 26, 41},
      {"blank in odometer 1", editOdometer1, "12 ", " A Valid Odometer Value is Required! ", 22,
       57},
      {"backspace first in odometer 2", editOdometer2, "\b",
       " A Valid Odometer Value is Required! ", 22, 69},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int length = static_cast<int>(c.message.size());

    // The script runs out on the pause's last poll: the message is still up.
    SetUp();
    keys(c.keys);
    con.idle(600).setIdleLimit(0);
    ASSERT_FALSE(run(c.edit));
    EXPECT_EQ(con.bells(), 1);
    expectCells(25, c.column, c.message, 4, 7);
    expectCells(25, c.column - 1, " ", 1, 4);
    expectCells(25, c.column + length, " ", 1, 4);
    EXPECT_FALSE(con.cursorVisible());

    // One poll more and the pause is over: blanks in 7 on 4 over the message,
    // and the glyph back at the same position.
    SetUp();
    keys(c.keys);
    con.idle(601).setIdleLimit(0);
    ASSERT_FALSE(run(c.edit));
    EXPECT_EQ(con.bells(), 1);
    expectCells(25, c.column, std::string(length, ' '), 7, 4);
    expectCells(25, c.column - 1, " ", 1, 4);
    expectCells(25, c.column + length, " ", 1, 4);
    expectGlyph(7, c.glyphColumn);
  }
}

TEST_F(RefusalTest, KeyPressedDuringTheMessageIsLost) {
  keys("\rxab\r");  // the x ends the pause
  ASSERT_TRUE(run(editDestination));
  EXPECT_EQ(tripTable.destination[1], "Ab");

  // A key without a character is lost whole, both its characters.
  SetUp();
  keys("\r");
  con.special(72);
  keys("ab\r");
  ASSERT_TRUE(run(editDestination));
  EXPECT_EQ(tripTable.destination[1], "Ab");
}

}  // namespace
}  // namespace trek
