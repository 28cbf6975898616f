// The entry grid, cell by cell.
#include <gtest/gtest.h>

#include <set>

#include "support/entry/entry_test_support.h"

namespace trek {
namespace {

using GridTest = EntryTest;

TEST_F(GridTest, EveryCellOfTheScreen) {
  // Whatever was on the screen before must be gone.
  con = MemoryConsole();
  useConsole(&con);
  // The screen is cleared in colours the grid does not use, so that a cell drawEntryGrid missed
  // would stand out.
  setColor(21, 2);
  clearScreen();
  moveTo(10, 10, true);
  drawEntryGrid();

  // The column interiors are 36, 13, 13 and 13 wide and start in column 2, so the dividers fall at
  // 2 + 36 = 38, then 52 and 66.
  const std::set<int> dividers = {38, 52, 66};
  // Row 1 has no branches at the dividers because the title band below it is open; rows 3 and 24
  // do.
  auto frameChar = [&](int row, int col) -> int {
    const bool edge = col == 1 || col == 80;
    switch (row) {
      case 1:
        return col == 1 ? 201 : col == 80 ? 187 : 205;
      case 2:
        return edge ? 186 : ' ';
      case 3:
        return col == 1 ? 204 : col == 80 ? 185 : dividers.count(col) ? 203 : 205;
      case 24:
        return col == 1 ? 200 : col == 80 ? 188 : dividers.count(col) ? 202 : 205;
      default:
        return edge || dividers.count(col) ? 186 : ' ';
    }
  };
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (row == 2 && col > 1 && col < 80) continue;  // the title band, below
      EXPECT_EQ(con.cell(row, col), shown(frameChar(row, col), 11, 1))
          << "row " << row << ", column " << col;
    }
  }
  // Row 2: the four titles in yellow inside the open band.
  std::string band(78, ' ');
  // A T marks each cell of a title, blanks within it included, since those are yellow as well.
  std::string titleColumns(78, ' ');
  const std::pair<int, std::string> titles[] = {
      {8, "Customer/Destination"}, {42, "Date"}, {55, "Odometer 1"}, {68, "Odometer 2"}};
  for (const auto& [col, title] : titles) {
    // Index 0 of the band is screen column 2, so Date at column 42 starts at index 40.
    band.replace(col - 2, title.size(), title);
    titleColumns.replace(col - 2, title.size(), std::string(title.size(), 'T'));
  }
  for (int col = 2; col <= 79; ++col) {
    EXPECT_EQ(con.cell(2, col), shown(band[col - 2], titleColumns[col - 2] == 'T' ? 14 : 11, 1))
        << "row 2, column " << col;
  }
  expectCells(25, 1, std::string(80, ' '), 1, 4);

  EXPECT_TRUE(con.keyLineHidden());
  EXPECT_FALSE(con.cursorVisible());
  // The titles are drawn last, so their colours remain set on return.
  EXPECT_EQ(con.foreground(), 14);
  EXPECT_EQ(con.background(), 1);
}

}  // namespace
}  // namespace trek
