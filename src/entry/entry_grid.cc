// The entry grid: the four-column frame the trips are typed into and listed in.
#include "console/console.h"
#include "console/screen_words.h"
#include "entry/entry.h"

namespace trek {

namespace {

/// The interiors of the four columns: destination, date and the two odometer readings.
constexpr int kColumns[] = {36, 13, 13, 13};

}  // namespace

void drawEntryGrid() {
  hideKeyLine();
  moveTo(1, 1, false);
  setColor(11, 1);
  write(boxTop(78));
  moveTo(2, 1, false);
  write(boxSide(78));  // the title band, open across the four columns
  moveTo(3, 1, false);
  write(boxLine(kBoxLeftTee, kBoxHorizontal, kBoxTopTee, kBoxRightTee, kColumns));
  const std::string recordRow = boxLine(kBoxVertical, ' ', kBoxVertical, kBoxVertical, kColumns);
  for (int row = 4; row <= 23; ++row) {
    moveTo(row, 1, false);
    write(recordRow);
  }
  moveTo(24, 1, false);
  write(boxLine(kBoxBottomLeft, kBoxHorizontal, kBoxBottomTee, kBoxBottomRight, kColumns));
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
