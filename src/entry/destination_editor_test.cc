// The destination field editor on the memory console.
#include <gtest/gtest.h>

#include "support/entry/entry_test_support.h"

namespace trek {
namespace {

using namespace std::string_literals;

using DestinationTest = EntryTest;

TEST_F(DestinationTest, StoresWhatWasTypedCapitalisedAndShowsIt) {
  const std::string s33(33, 'x');
  // In "ab\bc" the backspace returns to position 2, where c replaces b and stays small, giving
  // "Ac". In "a\b\rZb" Enter finds no characters, Z is lost in the refusal's pause, and b at
  // position 1 becomes B. The 33-character case still needs its Enter, as only the 34th character
  // ends the field.
  const KeyCase cases[] = {
      {"words", "main st. depot\r", "Main St. Depot", 0},
      {"second position never", ".x\r", ".x", 0},
      {"second letter", "ab\r", "Ab", 0},
      {"after a period", "a.b\r", "A.B", 0},
      {"blanks kept, no trimming", " a b \r", " a B ", 0},
      {"backspace steps back", "ab\bc\r", "Ac", 0},
      {"backspace at the start", "\b\bab\r", "Ab", 0},
      {"backspace to the start then enter", "a\b\rZb\r", "B", 1},
      {"empty name refused, key in the pause lost", "\rZab\r", "Ab", 1},
      {"33 characters and enter", s33 + "\r", "X" + s33.substr(1), 0},
      {"tab and esc are stored", "a\t\x1b\r", "A\t\x1b", 0},
      {"code page letters untouched", "\x81 \x84 z\r", "\x81 \x84 Z", 0},
      {"arrow key fills two positions", "a\0Kb\r"s, "A\0Kb"s, 0},
      {"blank then arrow then letter", "a \0Mb\r"s, "A \0Mb"s, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    keys(c.keys);
    ASSERT_TRUE(run(editDestination));
    EXPECT_EQ(tripTable.destination[1], c.stored);
    EXPECT_EQ(con.bells(), c.bells);
    EXPECT_EQ(con.keysLeft(), 0u);
    // The cells after the text must be blank in the field colours too, including the one where
    // Enter erased the mark.
    expectCells(7, 3, c.stored + std::string(34 - c.stored.size(), ' '), 15, 11);
    EXPECT_EQ(con.foreground(), 15);
    EXPECT_EQ(con.background(), 11);
  }
}

TEST_F(DestinationTest, TheThirtyFourthCharacterEndsTheField) {
  // The a and 32 b's fill 33 positions, so the blank is the 34th character. It is stored
  // untrimmed, and c is never read by the editor.
  const std::string typed = "a" + std::string(32, 'b') + " c";  // 35 keys
  keys(typed);
  ASSERT_TRUE(run(editDestination));
  EXPECT_EQ(tripTable.destination[1], "A" + std::string(32, 'b') + " ");
  expectCells(7, 3, tripTable.destination[1], 15, 11);
  expectCells(7, 37, " \xBA", 11, 1);  // the grid after the field is untouched
  EXPECT_EQ(readKey(), 'c');           // the 35th key is left for the date
}

TEST_F(DestinationTest, ZeroCharacterOnTheLastPositionLeavesItsScanCodeForTheNextField) {
  // The arrow key is read as two characters. Its zero is taken as the 34th and ends the field, so
  // H would reach the next editor as an ordinary key.
  keys(std::string(33, 'q') + "\0H"s);
  ASSERT_TRUE(run(editDestination));
  EXPECT_EQ(tripTable.destination[1], "Q" + std::string(32, 'q') + "\0"s);
  EXPECT_EQ(readKey(), 'H');
}

TEST_F(DestinationTest, GlyphMarksThePositionAndBackspaceBlanksIt) {
  ASSERT_FALSE(run(editDestination));
  expectGlyph(7, 3);
  expectCells(7, 4, std::string(33, ' '), 15, 11);
  EXPECT_FALSE(con.cursorVisible());
  EXPECT_EQ(con.cursorRow(), 7);
  EXPECT_EQ(con.cursorCol(), 3);

  SetUp();
  // After two letters the mark is in column 5. Backspace blanks that cell and puts the mark over
  // the b in column 4.
  keys("ab\b");
  ASSERT_FALSE(run(editDestination));
  expectCells(7, 3, "A", 15, 11);
  expectGlyph(7, 4);
  expectCells(7, 5, " ", 15, 11);
  EXPECT_EQ(tripTable.destination[1], "");  // nothing stored before the field ends

  SetUp();
  // Unlike the date field, this one takes a backspace at its first position silently, without a
  // bell or a refusal.
  keys("\b");
  ASSERT_FALSE(run(editDestination));
  expectGlyph(7, 3);
  EXPECT_EQ(con.bells(), 0);
}

}  // namespace
}  // namespace trek
