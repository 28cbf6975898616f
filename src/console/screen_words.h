// The words every screen is drawn with: the code-page-437 characters and the box lines built of
// them.
#pragma once

#include <span>
#include <string>

namespace trek {

/// The code-page-437 characters the screens draw besides printable ASCII. The
/// box pieces are named by where they sit in a box.
enum ScreenChar : unsigned char {
  kLeftGuillemet = 174,   ///< «
  kRightGuillemet = 175,  ///< »
  kBoxRightTee = 185,     ///< ╣ a right wall with a line going off to the left
  kBoxVertical = 186,     ///< ║
  kBoxTopRight = 187,     ///< ╗
  kBoxBottomRight = 188,  ///< ╝
  kBoxBottomLeft = 200,   ///< ╚
  kBoxTopLeft = 201,      ///< ╔
  kBoxBottomTee = 202,    ///< ╩ a bottom wall with a line going up
  kBoxTopTee = 203,       ///< ╦ a line with a wall going down
  kBoxLeftTee = 204,      ///< ╠ a left wall with a line going off to the right
  kBoxHorizontal = 205,   ///< ═
  kFullBlock = 219,       ///< █
  kUpperHalfBlock = 223,  ///< ▀
  kSmallBullet = 249,     ///< ∙
};

/// A line across a box of columns side by side: left, each column's width
/// in copies of fill with divider between two neighbours, then right.
std::string boxLine(int left, int fill, int divider, int right, std::span<const int> columns);
/// A line across a box of one column, inner characters wide between left and right.
std::string boxLine(int left, int fill, int right, int inner);

/// The lines of a double-line box, inner characters wide between its walls:
/// the top, a side with blanks inside, a divider across, and the bottom.
std::string boxTop(int inner);
std::string boxSide(int inner);
std::string boxDivider(int inner);
std::string boxBottom(int inner);

/// The menu box, 25 characters wide, that the main menu and the review's
/// month prompt are drawn in.
extern const std::string menuTop, menuSide, menuDivider, menuBottom;

}  // namespace trek
