// The bytes the terminal gets for a screen: only what changed, with the pen and the cursor
// carried over from the bytes before.
#include "terminal/screen_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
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

/// The bytes of one frame of grid, the cursor hidden unless shown at row and col.
std::string frame(ScreenPainter& painter, const CellGrid& grid, int row = 1, int col = 1,
                  bool shown = false) {
  std::string out;
  painter.paint(grid, row, col, shown, out);
  return out;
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

  // The next letter: the field cursor first, in the pen already set, then two columns back for
  // the letter, blinking off (a reset, now without its charset part).
  grid[3][3] = Cell{'B', 15, 3, false};
  grid[3][4] = Cell{'_', 14, 3, true};
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "_\b\b\x1b[0;97;46mB");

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

/// The same terminal where each attribute can be turned off on its own.
TerminalWords ansiWordsWithOffWords() {
  TerminalWords w = ansiWords();
  w.boldOff = "\x1b[22m";
  w.blinkOff = "\x1b[25m";
  w.reverseOff = "\x1b[27m";
  return w;
}

/// The same again with the column or the row alone given, n columns left or right, and n cells
/// erased at once.
TerminalWords xtermWords() {
  TerminalWords w = ansiWordsWithOffWords();
  w.right = "\x1b[C";
  w.carriageReturn = "\r";
  w.moveToColumn = [](int col) { return "\x1b[" + std::to_string(col + 1) + "G"; };
  w.moveToRow = [](int row) { return "\x1b[" + std::to_string(row + 1) + "d"; };
  w.leftBy = [](int n) { return "\x1b[" + std::to_string(n) + "D"; };
  w.rightBy = [](int n) { return "\x1b[" + std::to_string(n) + "C"; };
  w.eraseChars = [](int n) { return "\x1b[" + std::to_string(n) + "X"; };
  return w;
}

TEST(ScreenPainter, AnAttributeGoesOffOnItsOwnWhereTheTerminalCanAndByAResetWhereNot) {
  struct Case {
    const char* name;
    Palette palette;
    Cell from, to;
    const char* withOffWords;  // the bytes for the second cell, the first drawn just before
    const char* withReset;
  };
  const Case cases[] = {
      {"blink off, the colours kept",
       Palette::k16,
       {'_', 14, 3, true},
       {'B', 14, 3, false},
       "\x1b[25mB",
       "\x1b[0;93;46mB"},
      {"blink off and a new foreground",
       Palette::k16,
       {'_', 14, 3, true},
       {'B', 15, 3, false},
       "\x1b[25;97mB",
       "\x1b[0;97;46mB"},
      {"bold off",
       Palette::k8,
       {'x', 15, 1, false},
       {'y', 7, 1, false},
       "\x1b[22my",
       "\x1b[0;37;44my"},
      {"reverse off, bold kept",
       Palette::kMonochrome,
       {'x', 15, 1, false},
       {'y', 15, 0, false},
       "\x1b[27my",
       "\x1b[0;1my"},
      {"reverse off, where a reset is shorter",
       Palette::kMonochrome,
       {'x', 7, 1, false},
       {'y', 7, 0, false},
       "\x1b[0my",
       "\x1b[0my"},
      {"bold and blink off at once",
       Palette::k8,
       {'x', 15, 1, true},
       {'y', 7, 1, false},
       "\x1b[22;25my",
       "\x1b[0;37;44my"},
  };
  for (const Case& c : cases) {
    for (const bool offWords : {true, false}) {
      TerminalWords words = offWords ? ansiWordsWithOffWords() : ansiWords();
      if (c.palette == Palette::kMonochrome) {
        words.foreground = {};
        words.background = {};
      }
      ScreenPainter painter(words, c.palette, asciiGlyphs());
      CellGrid grid = blankGrid(0, 0);
      grid[0][0] = c.from;
      std::string out;
      painter.paint(grid, 1, 1, false, out);
      grid[0][0] = c.to;
      out.clear();
      painter.paint(grid, 1, 1, false, out);
      EXPECT_EQ(out, std::string("\b") + (offWords ? c.withOffWords : c.withReset))
          << c.name << (offWords ? ", with off words" : ", by a reset");
    }
  }
}

TEST(ScreenPainter, ABlankWhoseForegroundAloneChangesIsLeftAsItShows) {
  ScreenPainter painter(ansiWords(), Palette::k16, asciiGlyphs());
  CellGrid grid = blankGrid(7, 0);
  grid[0][0] = Cell{'x', 7, 0, false};
  std::string out;
  painter.paint(grid, 1, 1, false, out);
  // A few blanks of another foreground: nothing to see, nothing sent.
  for (int c = 10; c < 20; ++c) grid[5][c].fg = 0;
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "");
  // A blank that blinks now, or is on another background, or a character: each is sent.
  grid[5][10].blink = true;
  grid[5][11].bg = 1;
  grid[5][12].ch = 'y';
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  // The blinking blank in the pen already set, blink added: its foreground, 37 and not 30, is
  // not seen. Blink off is a reset here, as long for its own foreground as for 37.
  EXPECT_EQ(out, "\x1b[6;11H\x1b[5m \x1b[0;30;44m \x1b[40my");
  // Under the cursor the cell is drawn in its own colours: some terminals show the cursor in
  // them.
  out.clear();
  painter.paint(grid, 6, 18, true, out);
  EXPECT_EQ(out, "\x1b[6;18H \b\x1b[?25h");
}

TEST(ScreenPainter, ABlankReversedShowsItsForegroundAndIsSentWhenThatChanges) {
  TerminalWords words = ansiWords();
  words.foreground = {};
  words.background = {};
  ScreenPainter painter(words, Palette::kMonochrome, asciiGlyphs());
  // A coloured background is reverse video, whose blank shows the foreground: bright (bold)
  // and not are told apart.
  // A clear leaves no reverse video: every reversed blank of a new screen is written.
  CellGrid grid = blankGrid(7, 1);
  std::string out;
  painter.paint(grid, 1, 1, false, out);
  const std::string start = "\x1b[?25l\x1b(B\x1b[0m\x1b[H\x1b[2J\x1b[7m" + std::string(80, ' ');
  EXPECT_EQ(out.substr(0, start.size()), start);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), kScreenRows * kScreenCols);
  grid[0][5].fg = 15;
  grid[0][6].fg = 3;
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "\x1b[1;6H\x1b[1m ");  // the bright one; 3 and 7 both show as normal
}

TEST(ScreenPainter, TheCursorStepsBackAFewColumnsAndGoesHomeOnlyWhenItIsNotThere) {
  ScreenPainter painter(ansiWords(), Palette::k16, asciiGlyphs());
  CellGrid grid = blankGrid(7, 0);
  std::string out;
  painter.paint(grid, 1, 1, false, out);
  grid[2][10] = Cell{'a', 7, 0, false};
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "\x1b[3;11Ha");
  // Three columns back: three one-column steps are shorter than a jump.
  grid[2][8] = Cell{'b', 7, 0, false};
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "\b\b\bb");
  EXPECT_EQ(painter.moveHome("\x1b[H"), "\x1b[H");
  EXPECT_EQ(painter.moveHome("\x1b[H"), "") << "already at the top left";
  out.clear();
  painter.paint(grid, 1, 1, true, out);
  EXPECT_EQ(out, "\x1b[?25h") << "the cursor is where it is to be shown";
}

TEST(ScreenPainter, AlongARowTheColumnAloneIsGivenAndARunOfBlanksIsErased) {
  ScreenPainter painter(xtermWords(), Palette::k16, asciiGlyphs());
  CellGrid grid = blankGrid(7, 0);
  for (int c = 10; c < 30; ++c) grid[4][c] = Cell{'x', 7, 0, false};
  std::string out;
  painter.paint(grid, 1, 1, false, out);
  // Twenty blanks on another background: one erase in their pen, the cursor staying; then a
  // letter further along the row.
  for (int c = 10; c < 30; ++c) grid[4][c] = Cell{' ', 7, 1, false};
  grid[4][40] = Cell{'y', 7, 1, false};
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "\x1b[11G\x1b[44m\x1b[20X\x1b[41Gy");
  // Blanks that blink are not erased: an erase leaves no attribute.
  for (int c = 10; c < 30; ++c) grid[4][c] = Cell{' ', 7, 1, true};
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "\x1b[11G\x1b[5m" + std::string(20, ' '));
}

TEST(ScreenPainter, AFewChangesAreDrawnNearestFirstAndTheCellsOfOnePenTogether) {
  ScreenPainter painter(xtermWords(), Palette::k16, asciiGlyphs());
  CellGrid grid = blankGrid(7, 0);
  std::string out;
  painter.paint(grid, 1, 1, false, out);
  const Cell glyph{'_', 14, 3, true};  // blinking yellow (5;93) on cyan (46)
  grid[3][10] = Cell{'x', 15, 3, false};
  grid[3][11] = glyph;
  painter.paint(grid, 1, 1, false, out);

  // A field ends: its glyph gives way to a blank, the next field's glyph and mask appear along
  // the row. The glyph eight columns on, in the pen already set; then the mask, in the blank's
  // pen (97;46); then the blank, without a change of pen.
  grid[3][11] = Cell{' ', 15, 3, false};
  grid[3][20] = glyph;
  const std::string mask = "-  -";
  for (size_t i = 0; i < mask.size(); ++i) {
    grid[3][21 + i] = Cell{static_cast<uint8_t>(mask[i]), 15, 3, false};
  }
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "\x1b[8C_\x1b[25;97m-  -\x1b[12G ");

  // A question on the bottom row, then its blanks and a new field further up: the bottom row
  // first, where the cursor is, then the field's blanks erased and its glyph over the first.
  // A blank's foreground is not seen, so each erase changes only the background of the pen
  // already set: 40 after the question's 31;47, then 46, not 37;40 and 97;46 (46 bytes).
  const std::string question = "Continue Entry? ";
  for (size_t i = 0; i < question.size(); ++i) {
    grid[24][31 + i] = Cell{static_cast<uint8_t>(question[i]), 4, 7, false};
  }
  painter.paint(grid, 1, 1, false, out);
  for (int c = 31; c < 47; ++c) grid[24][c] = Cell{' ', 7, 0, false};
  for (int c = 2; c < 36; ++c) grid[4][c] = Cell{' ', 15, 3, false};
  grid[4][2] = glyph;
  out.clear();
  painter.paint(grid, 1, 1, false, out);
  EXPECT_EQ(out, "\x1b[32G\x1b[40m\x1b[16X\x1b[5;4H\x1b[46m\x1b[33X\b\x1b[5;93m_");
  EXPECT_EQ(out.size(), 5u + 5 + 5 + 6 + 5 + 5 + 1 + 7 + 1);
}

// Keys that came together cost one frame; it leaves the terminal where the program writes next,
// in its colours, so that the key after them costs what a key typed alone does.
TEST(ScreenPainter, AFrameOfKeysThatCameTogetherEndsWhereTheNextKeyIsWrittenInItsPen) {
  const Cell letter{'x', 15, 3, false};  // bright white (97) on cyan (46)
  const Cell glyph{'_', 14, 3, true};    // blinking yellow (5;93) on cyan
  for (const bool together : {false, true}) {
    SCOPED_TRACE(together ? "keys together" : "no hint");
    ScreenPainter painter(xtermWords(), Palette::k16, asciiGlyphs());
    CellGrid grid = blankGrid(7, 0);
    std::string out;
    painter.paint(grid, 1, 1, false, out);
    grid[3][10] = Cell{'A', 15, 3, false};
    grid[3][11] = glyph;
    out.clear();
    painter.paint(grid, 4, 12, false, out);
    EXPECT_EQ(out, "\x1b[4;11H\x1b[97;46mA\x1b[5;93m_");
    // Three keys at once: the glyph moves three columns on, where the program's cursor is.
    for (int c = 11; c < 14; ++c)
      grid[3][c] = Cell{static_cast<uint8_t>('B' + c - 11), 15, 3, false};
    grid[3][14] = glyph;
    out.clear();
    painter.paint(grid, 4, 15, false, out, together ? &letter : nullptr);
    // Together: the glyph first, in the pen already set, then back for the letters, which end
    // on the glyph's cell in their pen. Without the hint: the letters, then the glyph.
    EXPECT_EQ(out, together ? "\x1b[2C_\b\b\b\b\x1b[25;97mBCD" : "\b\x1b[25;97mBCD\x1b[5;93m_");
    // The next key, alone.
    grid[3][14] = Cell{'E', 15, 3, false};
    grid[3][15] = glyph;
    out.clear();
    painter.paint(grid, 4, 16, false, out);
    EXPECT_EQ(out, together ? "E\x1b[5;93m_" : "_\b\b\x1b[25;97mE");
  }
}

TEST(ScreenPainter, ABlankIsErasedInThePenSetWhereItsBackgroundIsThatButNeverInBlink) {
  ScreenPainter painter(xtermWords(), Palette::k16, asciiGlyphs());
  CellGrid grid = blankGrid(7, 0);
  frame(painter, grid);
  const std::string word = "abcdefghij";
  for (int i = 0; i < 10; ++i) grid[2][10 + i] = Cell{static_cast<uint8_t>(word[i]), 4, 7, false};
  frame(painter, grid);

  // The red word gives way to blanks of its background (light grey, 47) in another foreground:
  // an erase in the pen set (31;47), with no change of pen.
  for (int c = 10; c < 20; ++c) grid[2][c] = Cell{' ', 0, 7, false};
  EXPECT_EQ(frame(painter, grid), "\x1b[11G\x1b[10X");

  // Blanks on cyan after a blinking glyph: the glyph's pen has their background, but some
  // terminals erase in blink too. Blink goes off, the foreground (93) stays.
  grid[2][30] = Cell{'_', 14, 3, true};
  EXPECT_EQ(frame(painter, grid), "\x1b[31G\x1b[5;93;46m_");
  for (int c = 31; c < 41; ++c) grid[2][c] = Cell{' ', 15, 3, false};
  EXPECT_EQ(frame(painter, grid), "\x1b[25m\x1b[10X");

  // Under the shown cursor a blank has its own foreground: the one erased in 31 is written again
  // in its 30.
  EXPECT_EQ(frame(painter, grid, 3, 13, true), "\x1b[13G\x1b[30;47m \b\x1b[?25h");
  // Blanks light grey on black over them, the cursor still on the third: the two before it in
  // the pen set with black as its background (40, not 37;40), the third in its own 37, the
  // rest erased in that.
  for (int c = 10; c < 20; ++c) grid[2][c] = Cell{' ', 7, 0, false};
  EXPECT_EQ(frame(painter, grid, 3, 13, true), "\b\b\x1b[40m  \x1b[37m \x1b[7X\b");
}

TEST(ScreenPainter, ANewScreenIsClearedOnTheBackgroundOfMostBlanksWhateverTheirForeground) {
  ScreenPainter painter(xtermWords(), Palette::k16, asciiGlyphs());
  // 960 blanks light grey on black, 1,040 black on black: one clear in 30;40 gives them all.
  CellGrid grid = blankGrid(7, 0);
  for (int r = 12; r < kScreenRows; ++r) grid[r].fill(Cell{' ', 0, 0, false});
  grid[20][5] = Cell{'T', 15, 1, false};
  EXPECT_EQ(frame(painter, grid),
            "\x1b[?25l\x1b(B\x1b[0;30;40m\x1b[H\x1b[2J\x1b[21;6H\x1b[97;44mT");
}

TEST(ScreenPainter, WithoutBackgroundEraseABlankIsWrittenInThePenSetWhereItsBackgroundIsThat) {
  TerminalWords words = xtermWords();
  words.backColourErase = false;
  ScreenPainter painter(words, Palette::k16, asciiGlyphs());
  CellGrid grid = blankGrid(7, 0);
  const std::string first = frame(painter, grid);
  EXPECT_EQ(std::count(first.begin(), first.end(), ' '), kScreenRows * kScreenCols);
  // Two red letters on light grey (31;47) with a black blank between them, in their pen.
  grid[2][10] = Cell{'a', 4, 7, false};
  grid[2][11] = Cell{' ', 0, 7, false};
  grid[2][12] = Cell{'b', 4, 7, false};
  EXPECT_EQ(frame(painter, grid), "\x1b[3;11H\x1b[31;47ma b");
  // A blinking glyph gives way to a blank: blink off, the glyph's foreground kept.
  grid[2][20] = Cell{'_', 14, 3, true};
  frame(painter, grid);
  grid[2][20] = Cell{' ', 15, 3, false};
  EXPECT_EQ(frame(painter, grid), "\b\x1b[25m ");
}

TEST(ScreenPainter, TheCursorTakesTheShortestWordsTheTerminalHas) {
  struct Case {
    int fromRow, fromCol;  // where the cursor is, after a letter drawn just before
    int row, col;          // the next letter's cell
    const char* move;
  };
  const Case cases[] = {
      {5, 45, 5, 48, "\x1b[3C"},       // not \x1b[49G
      {5, 45, 5, 46, "\x1b[C"},        // not \x1b[1C
      {5, 45, 5, 40, "\x1b[5D"},       // not five \b nor \x1b[41G
      {5, 45, 5, 43, "\b\b"},          //
      {5, 45, 5, 0, "\r"},             //
      {5, 45, 9, 45, "\x1b[10d"},      // the row alone, not \x1b[10;46H
      {5, 45, 9, 43, "\x1b[10d\b\b"},  // the row, then back, one shorter than \x1b[10;44H
      {5, 5, 20, 60, "\x1b[21;61H"},   // the row and the column apart are longer
  };
  for (const Case& c : cases) {
    ScreenPainter painter(xtermWords(), Palette::k16, asciiGlyphs());
    CellGrid grid = blankGrid(7, 0);
    frame(painter, grid);
    grid[c.fromRow][c.fromCol - 1] = Cell{'x', 4, 0, false};  // red, 31;40
    frame(painter, grid);
    grid[c.row][c.col] = Cell{'y', 4, 0, false};
    EXPECT_EQ(frame(painter, grid), std::string(c.move) + "y")
        << "from " << c.fromRow << "," << c.fromCol << " to " << c.row << "," << c.col;
  }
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
