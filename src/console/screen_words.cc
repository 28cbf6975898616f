// The words every screen is drawn with: the code-page-437 characters and the box lines built of
// them.
#include "console/screen_words.h"

#include "console/console.h"

namespace trek {

// Builds every box line from one pattern: left wall, filled columns with a divider between
// neighbours, right wall. Columns of 3 and 2 give 1 + 3 + 1 + 2 + 1 = 8 characters. The one-column
// form and the box helpers all end up here.
std::string boxLine(int left, int fill, int divider, int right, std::span<const int> columns) {
  std::string line = repeat(1, left);
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) line += repeat(1, divider);
    line += repeat(columns[i], fill);
  }
  return line + repeat(1, right);
}

std::string boxLine(int left, int fill, int right, int inner) {
  const int columns[] = {inner};
  // With a single column the divider is never drawn, so fill merely takes its place.
  return boxLine(left, fill, fill, right, columns);
}

std::string boxTop(int inner) { return boxLine(kBoxTopLeft, kBoxHorizontal, kBoxTopRight, inner); }
std::string boxSide(int inner) { return boxLine(kBoxVertical, ' ', kBoxVertical, inner); }
std::string boxDivider(int inner) {
  return boxLine(kBoxLeftTee, kBoxHorizontal, kBoxRightTee, inner);
}
std::string boxBottom(int inner) {
  return boxLine(kBoxBottomLeft, kBoxHorizontal, kBoxBottomRight, inner);
}

// Built at program start, so initializers in other source files cannot rely on them.
const std::string menuTop = boxTop(23);
const std::string menuSide = boxSide(23);
const std::string menuDivider = boxDivider(23);
const std::string menuBottom = boxBottom(23);

}  // namespace trek
