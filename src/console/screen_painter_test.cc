// The bytes the terminal gets for a screen: only what changed, with the pen and the cursor
// carried over from the bytes before.
#include "console/screen_painter.h"

#include <gtest/gtest.h>

#include <string>

namespace trek {
namespace {

/// The control strings of an ANSI terminal with 16 colours, written out here as such a
/// terminal's description gives them.
TerminalWords ansiWords() {
  TerminalWords w;
  w.reset = "\x1b(B\x1b[m";
  w.bold = "\x1b[1m";
  w.blink = "\x1b[5m";
  w.reverse = "\x1b[7m";
  for (int i = 0; i < 8; ++i) {
    w.foreground[i] = "\x1b[3" + std::to_string(i) + "m";
    w.foreground[i + 8] = "\x1b[9" + std::to_string(i) + "m";
    w.background[i] = "\x1b[4" + std::to_string(i) + "m";
  }
  w.clear = "\x1b[H\x1b[2J";
  w.left = "\b";
  w.hideCursor = "\x1b[?25l";
  w.showCursor = "\x1b[?25h";
  w.moveTo = [](int row, int col) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  };
  w.backColourErase = true;
  return w;
}

std::array<std::string, 256> asciiGlyphs() {
  std::array<std::string, 256> g;
  for (int i = 0; i < 256; ++i) g[i] = std::string(1, i >= 32 && i < 127 ? char(i) : '#');
  return g;
}

CellGrid blankGrid(uint8_t fg, uint8_t bg) {
  CellGrid grid;
  for (auto& row : grid) row.fill(Cell{' ', fg, bg, false});
  return grid;
}

TEST(ScreenPainter, TypedKeysInAFieldCostOnlyTheirCellsAndPenChanges) {
  ScreenPainter painter(ansiWords(), Palette::k16, asciiGlyphs());
  CellGrid grid = blankGrid(7, 0);
  std::string out;
  painter.paint(grid, 1, 1, false, out);
  // Cleared in the blank cells' pen, light grey (37) on black (40): nothing else to draw.
  EXPECT_EQ(out, "\x1b[?25l\x1b(B\x1b[0;37;40m\x1b[H\x1b[2J");

  // A letter in 15 on 11 (bright white on cyan) and the blinking yellow field cursor after it.
  grid[3][2] = Cell{'A', 15, 3, false};
  grid[3][3] = Cell{'_', 14, 3, true};
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "\x1b[4;3H\x1b[97;46mA\x1b[5;93m_");

  // The next letter: one column back, blinking off (a reset, now without its charset part).
  grid[3][3] = Cell{'B', 15, 3, false};
  grid[3][4] = Cell{'_', 14, 3, true};
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "\b\x1b[0;97;46mB\x1b[5;93m_");

  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "") << "nothing changed, nothing sent";
}

TEST(ScreenPainter, AShortStepForwardRewritesTheCellsInBetween) {
  ScreenPainter painter(ansiWords(), Palette::k16, asciiGlyphs());
  CellGrid grid = blankGrid(7, 0);
  std::string out;
  painter.paint(grid, 1, 1, false, out);
  grid[0][0] = Cell{'x', 7, 0, false};
  grid[0][2] = Cell{'y', 7, 0, false};
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "x y");  // the blank between is cheaper than a move
  // The visible cursor goes where the screen has it, shown once.
  out.clear();
  painter.paint(grid, 20, 81, true, out);
  EXPECT_EQ(out, "\x1b[20;80H\x1b[?25h");
}

TEST(ScreenPainter, MonochromeShowsBrightInBoldAColouredBackgroundReversedAndBlackOnBlackBlank) {
  TerminalWords words = ansiWords();
  words.foreground = {};
  words.background = {};
  words.backColourErase = false;
  ScreenPainter painter(words, Palette::kMonochrome, asciiGlyphs());
  CellGrid grid = blankGrid(7, 0);
  grid[0][0] = Cell{'=', 0, 0, false};   // a wiped box
  grid[0][1] = Cell{'H', 15, 1, false};  // bright white on blue
  std::string out;
  painter.paint(grid, 1, 1, false, out);
  // Without a background-filling clear every cell is drawn; the row ends wait to wrap, so the
  // next row begins with a move.
  const std::string start = "\x1b[?25l\x1b(B\x1b[0m\x1b[H\x1b[2J \x1b[1;7mH\x1b[0m ";
  ASSERT_EQ(out.substr(0, start.size()), start);
  EXPECT_EQ(out.substr(start.size(), 78), std::string(77, ' ') + "\x1b");
  EXPECT_EQ(out.find('='), std::string::npos) << "the wiped box is blank";
}

TEST(AttributeStrings, FollowingOnesJoinIntoOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[m\x1b[97m", "\x1b[0;97m"},
      {"\x1b(B\x1b[m\x1b[1m", "\x1b(B\x1b[0;1m"},
      {"x\x1b[5m\x1b[93my", "x\x1b[5;93my"},
      {"\x1b[?25l\x1b[31m", "\x1b[?25l\x1b[31m"},
      {"\x1b[3", "\x1b[3"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(joinAttributeStrings(in), want);
}

}  // namespace
}  // namespace trek
