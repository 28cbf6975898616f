// The entry grid: the four-column frame the trips are typed into and listed in.
#include "console/console.h"
#include "entry/entry.h"

namespace trek {

namespace {

/// A row of the frame: the left edge, the four column interiors (36, 13, 13
/// and 13 cells) with a divider between each, and the right edge.
std::string frameRow(int left, int fill, int divider, int right) {
  return repeat(1, left) + repeat(36, fill) + repeat(1, divider) + repeat(13, fill) +
         repeat(1, divider) + repeat(13, fill) + repeat(1, divider) + repeat(13, fill) +
         repeat(1, right);
}

}  // namespace

void drawEntryGrid() {
  hideKeyLine();
  moveTo(1, 1, false);
  setColor(11, 1);
  write(repeat(1, 201) + repeat(78, 205) + repeat(1, 187));
  moveTo(2, 1, false);
  write(repeat(1, 186) + repeat(78, ' ') + repeat(1, 186));
  moveTo(3, 1, false);
  write(frameRow(204, 205, 203, 185));
  const std::string recordRow = frameRow(186, ' ', 186, 186);
  for (int row = 4; row <= 23; ++row) {
    moveTo(row, 1, false);
    write(recordRow);
  }
  moveTo(24, 1, false);
  write(frameRow(200, 205, 202, 188));
  moveTo(25, 1, false);
  setColor(1, 4);
  write(repeat(80, ' '));

  moveTo(2, 8, false);
  setColor(14, 1);
  writeLine("Customer/Destination");
  moveTo(2, 42, false);
  writeLine("Date");
  moveTo(2, 55, false);
  writeLine("Odometer 1");
  moveTo(2, 68, false);
  writeLine("Odometer 2");
}

}  // namespace trek
