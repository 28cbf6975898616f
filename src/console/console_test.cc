// The console services on the memory console.
#include "console/console.h"

#include <gtest/gtest.h>

#include "support/console/memory_console.h"

namespace trek {
namespace {

// Checks the console functions against a console held in memory, reading back its cells, cursor,
// bell count and poll count. SetUp points the program-wide console at the fixture's own member, so
// each fixture test starts on a fresh one; the centring and upper-case tests need no console and
// use plain TEST.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { useConsole(&con); }
  MemoryConsole con;
};

TEST(CentredColumn, RoundsHalvesToEven) {
  const int cases[][2] = {{16, 32}, {17, 32}, {19, 30}, {20, 30}, {21, 30}, {24, 28}, {25, 28},
                          {27, 26}, {29, 26}, {30, 25}, {32, 24}, {37, 22}, {46, 17}, {47, 16}};
  for (const auto& c : cases) EXPECT_EQ(centredColumn(c[0]), c[1]) << "length " << c[0];
}

TEST_F(ConsoleTest, ColoursAndBlink) {
  setColor(15, 11);
  moveTo(3, 5);
  write("A");
  // 30 is 14 + 16: the cell is expected in colour 14 with its last field true. Background 11 is
  // expected as 3, and it stays for the later setColor(12).
  setColor(30, 11);
  write("_");
  setColor(12);
  write("B");
  EXPECT_EQ(con.cell(3, 5), (Cell{'A', 15, 3, false}));
  EXPECT_EQ(con.cell(3, 6), (Cell{'_', 14, 3, true}));
  EXPECT_EQ(con.cell(3, 7), (Cell{'B', 12, 3, false}));
}

TEST_F(ConsoleTest, WritingTheLastCellNeverScrolls) {
  setColor(1, 4);
  moveTo(25, 1);
  write(std::string(80, 'x'));
  // The row is already full, so these two must neither shift it nor land in the top left cell.
  write("yz");
  EXPECT_EQ(con.text(25, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(con.cell(1, 1), Cell{});  // untouched since the console was made
  moveTo(24, 79);
  write("abc");  // wraps to row 25
  EXPECT_EQ(con.text(24, 79, 2), "ab");
  EXPECT_EQ(con.cell(25, 1).ch, 'c');
}

TEST_F(ConsoleTest, BellTakesNoCellAndLineEndGoesToNextRow) {
  moveTo(5, 10);
  writeLine("a\ab");
  EXPECT_EQ(con.bells(), 1);
  EXPECT_EQ(con.text(5, 10, 2), "ab");
  EXPECT_EQ(con.cursorRow(), 6);
  EXPECT_EQ(con.cursorCol(), 1);
}

TEST_F(ConsoleTest, PrintCenteredHidesTheCursor) {
  moveTo(1, 1, true);
  // 40 - 27/2 is 26.5, which goes to 26; the text fills columns 26 to 52 and leaves the cursor at
  // 53.
  printCentered(25, std::string(27, '*'));
  EXPECT_FALSE(con.cursorVisible());
  EXPECT_EQ(con.cell(25, 25), Cell{});
  EXPECT_EQ(con.cell(25, 26).ch, '*');
  EXPECT_EQ(con.cursorCol(), 53);
}

TEST_F(ConsoleTest, PauseCountsPollsAndConsumesItsKey) {
  pauseOrKey(2);
  EXPECT_EQ(con.polls(), 601);
  MemoryConsole keyed;
  useConsole(&keyed);
  // Ten empty polls, then x on the eleventh ends the pause; y must still be queued afterwards.
  keyed.idle(10).key('x').key('y');
  pauseOrKey(2);
  EXPECT_EQ(keyed.polls(), 11);
  EXPECT_EQ(pollKey(), "y");
}

TEST_F(ConsoleTest, KeysWithoutCharacterComeAsTwoReads) {
  con.special(72).key('a');
  EXPECT_EQ(readKey(), 0);
  EXPECT_EQ(readKey(), 72);
  EXPECT_EQ(readKey(), 'a');
  con.special(80);
  // The length is given because the text starts with a zero byte; P is code 80.
  EXPECT_EQ(pollKey(), std::string("\0P", 2));
}

TEST(UpperCase, ChangesOnlyAtoZ) {
  // The brace and the backquote are the neighbours of z and a, so they catch a range that is one
  // too wide.
  EXPECT_EQ(upperCase(std::string("az{`\x81\x00", 6)), std::string("AZ{`\x81\x00", 6));
}

}  // namespace
}  // namespace trek
