// The console seam: an 80x25 code-page-437 cell screen, a keyboard and a bell.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace trek {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

/// One character cell: a code-page-437 code and its attribute.
struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;  ///< 0 to 15
  uint8_t bg = 0;  ///< 0 to 7
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

/// The screen, keyboard and bell every screen of the program uses. Texts are
/// strings of code-page-437 bytes. Rows and columns count from 1.
class TextConsole {
 public:
  virtual ~TextConsole() = default;

  /// Switches off the function-key legend: row 25 belongs to the program.
  virtual void hideKeyLine() = 0;
  /// Fills the screen with blanks in the current colours; cursor to 1,1.
  virtual void clearScreen() = 0;
  /// Foreground 0 to 31 (16 and up blink); the background stays.
  virtual void setColor(int fg) = 0;
  /// Foreground 0 to 31 and background 0 to 15 (only the low three bits show).
  virtual void setColor(int fg, int bg) = 0;
  virtual void moveTo(int row, int col) = 0;
  virtual void moveTo(int row, int col, bool cursorVisible) = 0;
  /// Puts each character at the cursor and advances; code 7 rings the bell
  /// instead. Never scrolls.
  virtual void write(const std::string& text) = 0;
  /// write(), then the cursor goes to column 1 of the next row.
  virtual void writeLine(const std::string& text) = 0;
  /// Waits for a key and returns one character; a key without a character
  /// comes as 0 and then its scan code, on two calls.
  virtual int readKey() = 0;
  /// The next waiting key without waiting: empty, one character, or 0 and a
  /// scan code.
  virtual std::string pollKey() = 0;
  virtual void beep() = 0;
  /// Puts everything written so far on the screen the user sees, before a step that may take
  /// a while. Key waits and bells do it anyway.
  virtual void present() {}
  /// A pause of this many keyboard polls begins (and ends): a console that waits in real time
  /// makes the polls of a pause last the pause's time.
  virtual void pauseStarts(long /*polls*/) {}
  virtual void pauseEnds() {}
};

}  // namespace trek
