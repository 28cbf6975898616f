// The title and exit screens, Quit and the main menu on the memory console.
#include "app/app.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "console/console.h"
#include "store/trip_table.h"
#include "support/console/memory_console.h"
#include "support/store/store_testing.h"

namespace trek {
namespace {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useConsole(&con);
    resetTripTable();
    programEnded = false;
    menuChoice = 0;
  }
  void TearDown() override { programEnded = false; }

  /// Runs the menu until the key script runs out.
  void runMenu() {
    try {
      runMainMenu();
    } catch (const KeysExhausted&) {
    }
  }

  void expectRow(int row, int col, const std::string& text, Cell attr) {
    for (size_t i = 0; i < text.size(); ++i) {
      attr.ch = static_cast<uint8_t>(text[i]);
      EXPECT_EQ(con.cell(row, col + static_cast<int>(i)), attr)
          << "row " << row << " column " << col + i;
    }
  }

  MemoryConsole con;
};

/// A text of code-page-437 codes given as runs: {3, 205} is three 205s.
std::string codes(std::initializer_list<std::pair<int, int>> runs) {
  std::string text;
  for (const auto& [count, code] : runs) text.append(count, static_cast<char>(code));
  return text;
}

const Cell k11on1{0, 11, 1, false};
const Cell k15on1{0, 15, 1, false};
const Cell k14on1{0, 14, 1, false};
const Cell k0on0{0, 0, 0, false};

TEST_F(AppTest, TitleScreenWithShadowBeforeTheWipe) {
  // A key ends the pause: the screen as it was shown is still in the grid
  // only up to the wipe, so stop the wipe from running by checking a copy.
  con.idle(1);
  setColor(7, 0);
  clearScreen();
  // Draw only: run the title with the pause ending on the script's end.
  con.setIdleLimit(0);
  try {
    showTitleScreen();
  } catch (const KeysExhausted&) {
  }
  // The box fills columns 28 to 51; its shadow is column 52 on rows 10 to 16 and row 17 below.
  expectRow(9, 28, codes({{1, 201}, {22, 205}, {1, 187}}), k11on1);
  EXPECT_EQ(con.cell(9, 52), (Cell{' ', 7, 0, false}));  // no shadow on the top row
  for (int row = 10; row <= 16; ++row) {
    const bool divider = row == 12, bottom = row == 16;
    expectRow(row, 28, codes({{1, divider ? 204 : bottom ? 200 : 186}}), k11on1);
    if (divider || bottom) expectRow(row, 29, codes({{22, 205}}), k11on1);
    expectRow(row, 51, codes({{1, divider ? 185 : bottom ? 188 : 186}}), k11on1);
    expectRow(row, 52, codes({{1, 219}}), k15on1);
  }
  expectRow(17, 28, codes({{2, ' '}, {23, 223}}), Cell{0, 15, 0, false});
  expectRow(17, 53, " ", Cell{' ', 7, 0, false});
  // The texts inside, each centred: 19 characters start in column 30, 20 in 30, 13 in 34.
  expectRow(10, 29, " ", k11on1);
  expectRow(10, 30, "Trekwise Ledger 1.0", k14on1);
  expectRow(10, 49, "  ", k11on1);
  expectRow(11, 29, "     ", k11on1);
  expectRow(11, 34, "for MS/PC-DOS", k14on1);
  expectRow(11, 47, "    ", k11on1);
  expectRow(13, 30, "Keeps your trip log", k15on1);
  expectRow(14, 30, "for business mileage", k15on1);
  expectRow(15, 30, "By the Trekwise team", k15on1);
}

TEST_F(AppTest, TitleWipeLeavesBlackCellsAndConsumesTheKey) {
  con.idle(3).key('v').key('x');
  showTitleScreen();
  EXPECT_EQ(con.polls(), 4);  // three empty polls, then the key
  // Every row of the box and its shadow written again in 0 on 0, from column 28.
  const std::string side = codes({{1, 186}, {22, ' '}, {1, 186}, {1, 219}});
  const std::pair<int, std::string> wiped[] = {
      {17, codes({{1, ' '}, {24, 223}})},
      {16, codes({{1, 200}, {22, 205}, {1, 188}, {1, 219}})},
      {15, side},
      {14, side},
      {13, side},
      {12, codes({{1, 204}, {22, 205}, {1, 185}, {1, 219}})},
      {11, side},
      {10, side},
      {9, codes({{1, 201}, {22, 205}, {1, 187}})},
  };
  for (const auto& [row, text] : wiped) expectRow(row, 28, text, k0on0);
  EXPECT_EQ(con.foreground(), 0);
  EXPECT_EQ(con.background(), 0);
  EXPECT_FALSE(con.cursorVisible());
  EXPECT_EQ(pollKey(), "x");
}

TEST_F(AppTest, TitlePauseRunsOutAfter1501Polls) {
  con.setIdleLimit(5000);
  con.idle(4000).key('q');
  showTitleScreen();
  EXPECT_EQ(con.polls(), 1501);
}

TEST_F(AppTest, QuitShowsTheExitScreenThenClears) {
  con.key('z');
  showExitScreen();
  expectRow(1, 1, "       Thank You for using  Trekwise Ledger 1.0    ", Cell{0, 0, 1, false});
  expectRow(1, 52, codes({{1, 174}, {1, 249}, {1, 175}}), Cell{0, 12, 1, false});
  expectRow(1, 55, " Drive safely! See you ", Cell{0, 14, 1, false});
  expectRow(1, 78, "   ", Cell{' ', 0, 0, false});
  expectRow(2, 1, std::string(80, ' '), k0on0);
  EXPECT_TRUE(con.cursorVisible());
  EXPECT_EQ(con.cursorRow(), 2);
  EXPECT_EQ(con.cursorCol(), 1);

  quitProgram();
  EXPECT_TRUE(programEnded);
  EXPECT_EQ(con.keysLeft(), 0u);  // the key ended the pause
  for (int row = 1; row <= 25; ++row) expectRow(row, 1, std::string(80, ' '), Cell{0, 7, 0, false});
  EXPECT_TRUE(con.cursorVisible());
  EXPECT_EQ(con.cursorRow(), 1);
  EXPECT_EQ(con.cursorCol(), 1);
}

TEST_F(AppTest, MenuScreen) {
  runMenu();
  // The box fills columns 28 to 52 of rows 9 to 18.
  expectRow(9, 28, codes({{1, 201}, {23, 205}, {1, 187}}), k11on1);
  expectRow(10, 28, codes({{1, 186}, {1, ' '}}), k11on1);
  expectRow(10, 30, " Trekwise Ledger 1.0", k15on1);
  expectRow(10, 50, codes({{2, ' '}, {1, 186}}), k11on1);
  expectRow(11, 28, codes({{1, 204}, {23, 205}, {1, 185}}), k11on1);
  const std::pair<const char*, const char*> lines[] = {
      {"A", "dd Records"},          {"C", "lose out Month"},    {"P", "rint Mileage Report"},
      {"Q", "uit Trekwise Ledger"}, {"R", "eview Closed File"}, {"V", "iew Report"}};
  for (int i = 0; i < 6; ++i) {
    const int row = 12 + i;
    const std::string rest = lines[i].second;
    expectRow(row, 28, codes({{1, 186}, {1, ' '}}), k11on1);
    expectRow(row, 30, lines[i].first, k14on1);
    expectRow(row, 31, rest, Cell{0, 7, 1, false});
    const int after = 31 + static_cast<int>(rest.size());
    expectRow(row, after, codes({{52 - after, ' '}, {1, 186}}), k11on1);
  }
  expectRow(18, 28, codes({{1, 200}, {23, 205}, {1, 188}}), k11on1);
  expectRow(1, 1, std::string(80, ' '), k0on0);
  EXPECT_FALSE(con.cursorVisible());
  EXPECT_EQ(menuChoice, 0);
}

TEST_F(AppTest, KeysThatNameNoCommandAreRefused) {
  const std::string refused[] = {
      "x", "5", std::string("\0H", 2), std::string("\0;", 2), "\x01", "\x1b", "\x82", " "};
  for (const std::string& key : refused) {
    MemoryConsole c;
    useConsole(&c);
    c.key(key);
    c.setIdleLimit(1000);
    try {
      runMainMenu();
    } catch (const KeysExhausted&) {
    }
    EXPECT_EQ(c.bells(), 1) << "key " << static_cast<int>(key.back());
    // The message is erased with 17 blanks in black; the menu stays.
    for (int col = 32; col <= 48; ++col) EXPECT_EQ(c.cell(19, col), (Cell{' ', 0, 0, false}));
    EXPECT_EQ(c.cell(12, 30), (Cell{'A', 14, 1, false}));
    EXPECT_FALSE(programEnded);
  }
}

TEST_F(AppTest, InvalidSelectionShowsAndWaitsAgainWithoutRedraw) {
  con.key('x');
  con.setIdleLimit(300);  // stop while the message is still shown
  runMenu();
  expectRow(19, 32, "Invalid Selection", Cell{0, 4, 7, false});
  EXPECT_EQ(con.bells(), 1);

  // A key pressed during the message is consumed; the next one is read at once.
  MemoryConsole c;
  useConsole(&c);
  c.key('x').idle(5).key('y').key('q').key('k');
  c.setIdleLimit(2000);
  runMenu();
  EXPECT_TRUE(programEnded);
  EXPECT_EQ(c.bells(), 1);  // 'y' ended the pause, 'q' quit, 'k' ended the exit pause
}

TEST_F(AppTest, ViewRefusedOnAnEmptyTable) {
  con.key('v');
  con.setIdleLimit(300);
  runMenu();
  expectRow(19, 26, " Sorry,  no records to view. ", Cell{0, 4, 7, false});
  EXPECT_EQ(con.bells(), 1);
}

TEST_F(AppTest, ViewRefusalIsErasedAndTheMenuDrawnAgain) {
  con.key('v');
  runMenu();
  // The box was wiped and the menu drawn again from a cleared screen.
  expectRow(19, 26, std::string(29, ' '), k0on0);
  EXPECT_EQ(con.cell(12, 30), (Cell{'A', 14, 1, false}));
  EXPECT_EQ(menuChoice, 0);
}

TEST_F(AppTest, LowerCaseQuitEndsTheMenu) {
  con.key('q');
  con.setIdleLimit(2000);
  runMainMenu();  // returns: no KeysExhausted
  EXPECT_TRUE(programEnded);
  EXPECT_EQ(menuChoice, 3);
}

TEST_F(AppTest, StartUpClearsShowsTitleLoadsAndRunsTheMenu) {
  testing::TempFolder folder;  // the start-up load creates the log here
  con.key(' ').key('Q').key(' ');
  logFileName = "OTHER";
  EXPECT_EQ(runProgram(), 0);
  EXPECT_TRUE(con.keyLineHidden());
  EXPECT_EQ(logFileName, "MILEAGE.TRK");
  EXPECT_TRUE(programEnded);
  EXPECT_TRUE(testing::fileExists("MILEAGE.TRK"));
}

}  // namespace
}  // namespace trek
