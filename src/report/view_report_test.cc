// The log view: pages, prompts and their erases on the memory console.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "entry/entry.h"
#include "report/report.h"
#include "store/trip_table.h"
#include "support/console/memory_console.h"

namespace trek {
namespace {

using Screen = std::array<std::array<Cell, kScreenCols>, kScreenRows>;

/// A memory console that keeps a copy of the screen each time it hands out a
/// key, so that every page can be looked at as it stood at its prompt.
class SnapshotConsole : public MemoryConsole {
 public:
  std::vector<Screen> atKeys;
  Cell cellOf(const Screen& s, int row, int col) const { return s[row - 1][col - 1]; }
  std::string textOf(const Screen& s, int row, int col, int count) const {
    std::string t;
    for (int c = col; c < col + count; ++c) t.push_back(static_cast<char>(s[row - 1][c - 1].ch));
    return t;
  }

 protected:
  std::string nextKey(bool wait) override {
    std::string k = MemoryConsole::nextKey(wait);
    if (!k.empty()) atKeys.push_back(cells_);
    return k;
  }
};

std::string dest(int n) { return "Trip " + std::to_string(n); }
std::string odo(int n) {
  return std::string(8 - std::to_string(n).size(), '0') + std::to_string(n) + ".5";
}

class ViewReportTest : public ::testing::Test {
 protected:
  void SetUp() override { restart(); }
  /// A fresh table and console, for each case of a table.
  void restart() {
    resetTripTable();
    con = SnapshotConsole();
    useConsole(&con);
    // Whatever stood on the screen before is gone with the grid.
    con.setColor(2, 2);
    con.clearScreen();
    con.write(std::string(2000, 'X'));
  }
  void fill(int count) {
    for (int n = 1; n <= count; ++n) {
      tripTable.setRecord(n, {dest(n), "01-02-1991", odo(n), odo(n + 1000), " 1"});
    }
    recordCount = count;
  }
  /// Record n shown on row at its four columns, in 7 on 1.
  void expectRecordOn(const Screen& s, int row, int n) {
    EXPECT_EQ(con.textOf(s, row, 3, dest(n).size()), dest(n)) << "row " << row;
    EXPECT_EQ(con.textOf(s, row, 40, 10), "01-02-1991") << "row " << row;
    EXPECT_EQ(con.textOf(s, row, 55, 10), odo(n)) << "row " << row;
    EXPECT_EQ(con.textOf(s, row, 69, 10), odo(n + 1000)) << "row " << row;
    EXPECT_EQ(con.cellOf(s, row, 3), (Cell{static_cast<uint8_t>('T'), 7, 1, false}));
    EXPECT_EQ(con.cellOf(s, row, 78).fg, 7);
    EXPECT_EQ(con.cellOf(s, row, 78).bg, 1);
  }
  void expectPrompt(const Screen& s, const std::string& prompt, int col) {
    EXPECT_EQ(con.textOf(s, 25, col, prompt.size()), prompt);
    EXPECT_EQ(con.cellOf(s, 25, col), (Cell{' ', 4, 7, false}));
  }
  /// Columns first to last of row 25 are blanks in 7 on 4, and their
  /// neighbours still the grid's red bar.
  void expectErased(int first, int last) {
    for (int c = first; c <= last; ++c) EXPECT_EQ(con.cell(25, c), (Cell{' ', 7, 4, false})) << c;
    EXPECT_EQ(con.cell(25, first - 1), (Cell{' ', 1, 4, false}));
    EXPECT_EQ(con.cell(25, last + 1), (Cell{' ', 1, 4, false}));
  }
  /// The page stands on a freshly drawn grid: frame, titles and red bar.
  void expectGrid(const Screen& s) {
    EXPECT_EQ(con.cellOf(s, 1, 1), (Cell{201, 11, 1, false}));
    EXPECT_EQ(con.textOf(s, 2, 8, 20), "Customer/Destination");
    EXPECT_EQ(con.cellOf(s, 23, 38), (Cell{186, 11, 1, false}));
    EXPECT_EQ(con.cellOf(s, 24, 80), (Cell{188, 11, 1, false}));
    EXPECT_EQ(con.cellOf(s, 25, 1), (Cell{' ', 1, 4, false}));
    EXPECT_EQ(con.cellOf(s, 25, 80), (Cell{' ', 1, 4, false}));
  }

  SnapshotConsole con;
};

TEST_F(ViewReportTest, OneRecordThenPressAnyKey) {
  fill(1);
  // A loaded destination keeps its padding: blanks on blue.
  tripTable.destination[1] = dest(1) + std::string(34 - dest(1).size(), ' ');
  con.key('x');
  viewReport();
  ASSERT_EQ(con.atKeys.size(), 1u);
  const Screen& page = con.atKeys[0];
  expectGrid(page);
  expectRecordOn(page, 4, 1);
  EXPECT_EQ(con.textOf(page, 5, 2, 36), std::string(36, ' '));
  for (int c = 3; c <= 36; ++c) EXPECT_EQ(con.cellOf(page, 4, c).bg, 1) << c;
  EXPECT_EQ(con.cellOf(page, 4, 36), (Cell{' ', 7, 1, false}));
  expectPrompt(page, " Press Any Key to Continue ", 26);
  EXPECT_FALSE(con.cursorVisible());
  expectErased(22, 57);
  EXPECT_EQ(con.keysLeft(), 0u);
}

TEST_F(ViewReportTest, PagesOfTwentyRecords) {
  struct Case {
    int records;
    std::string keys;  // one key per prompt
    int pages;         // prompts reached
    int lastPageFirstRecord;
    size_t keysLeft;  // keys never asked for
  };
  const Case cases[] = {
      {20, "xx", 1, 1, 1},
      {21, "Yx", 2, 21, 0},
      {40, "Y\r\x1b", 2, 21, 1},
      {41, "yy9", 3, 41, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("records " + std::to_string(c.records));
    restart();
    fill(c.records);
    con.type(c.keys);
    viewReport();
    ASSERT_EQ(static_cast<int>(con.atKeys.size()), c.pages);
    for (int p = 0; p + 1 < c.pages; ++p) {
      for (int row = 4; row <= 23; ++row) expectRecordOn(con.atKeys[p], row, p * 20 + row - 3);
      expectPrompt(con.atKeys[p], " Continue View ? ", 32);
    }
    const Screen& last = con.atKeys.back();
    const int shown = c.records - c.lastPageFirstRecord + 1;
    for (int i = 0; i < shown; ++i) expectRecordOn(last, 4 + i, c.lastPageFirstRecord + i);
    // Every page starts on a fresh grid: nothing of the page before below.
    for (const Screen& page : con.atKeys) expectGrid(page);
    for (int row = 4 + shown; row <= 23; ++row) {
      EXPECT_EQ(con.textOf(last, row, 2, 36), std::string(36, ' ')) << row;
      EXPECT_EQ(con.textOf(last, row, 67, 13), std::string(13, ' ')) << row;
    }
    expectPrompt(last, " Press Any Key to Continue ", 26);
    expectErased(22, 57);
    EXPECT_EQ(con.keysLeft(), c.keysLeft);
  }
}

TEST_F(ViewReportTest, NAtTheContinuePromptEndsTheView) {
  for (const char* answer : {"N", "n"}) {
    SCOPED_TRACE(answer);
    restart();
    fill(40);
    con.key(answer).key('z');
    viewReport();
    ASSERT_EQ(con.atKeys.size(), 1u);
    EXPECT_EQ(con.keysLeft(), 1u);  // the next key is not taken
    expectErased(32, 48);
    expectRecordOn(con.atKeys[0], 4, 1);
    expectRecordOn(con.atKeys[0], 23, 20);
    // The first page stays until the menu clears the screen.
    EXPECT_EQ(con.text(4, 3, dest(1).size()), dest(1));
  }
}

TEST_F(ViewReportTest, KeyWithoutCharacterAtThePromptGoesOn) {
  fill(21);
  con.special(72).key('x');
  viewReport();
  ASSERT_EQ(con.atKeys.size(), 2u);
  expectRecordOn(con.atKeys[1], 4, 21);
  expectPrompt(con.atKeys[1], " Press Any Key to Continue ", 26);
  EXPECT_EQ(con.keysLeft(), 0u);
  // The scan code of the arrow is consumed with it.
  EXPECT_EQ(pollKey(), "");
}

}  // namespace
}  // namespace trek
