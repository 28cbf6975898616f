// The screen model shared by both consoles.
#include "console/grid_console.h"

#include <algorithm>

namespace trek {

// Applies screen calls to a grid of cells with one cursor and one pair of current colours, and
// splits whole keys into single characters. Rows and columns count from 1 and are shifted by one
// to index the array. Text goes through put() cell by cell, and touched() follows once per write.
void GridConsole::hideKeyLine() { keyLineHidden_ = true; }

void GridConsole::clearScreen() {
  Cell blank;
  blank.ch = ' ';
  blank.fg = static_cast<uint8_t>(fg_ & 15);
  blank.bg = static_cast<uint8_t>(bg_ & 7);
  // Bit 16 of the foreground is blink: colour 20 gives foreground 4, blinking.
  blank.blink = (fg_ & 16) != 0;
  for (auto& row : cells_) row.fill(blank);
  cursorRow_ = 1;
  cursorCol_ = 1;
  touched();
}

void GridConsole::setColor(int fg) { fg_ = fg & 31; }

void GridConsole::setColor(int fg, int bg) {
  fg_ = fg & 31;
  // Four bits are kept, but cells store three: 12 stays 12 in background() and is drawn as 4.
  bg_ = bg & 15;
}

void GridConsole::moveTo(int row, int col) {
  cursorRow_ = std::clamp(row, 1, kScreenRows);
  cursorCol_ = std::clamp(col, 1, kScreenCols);
  touched();
}

void GridConsole::moveTo(int row, int col, bool cursorVisible) {
  cursorVisible_ = cursorVisible;
  moveTo(row, col);
}

void GridConsole::put(uint8_t ch) {
  if (ch == 7) {
    ring();
    return;
  }
  // Wrapping waits for the next character, so filling column 80 leaves the cursor at 81. On the
  // last row, further characters are dropped.
  if (cursorCol_ > kScreenCols) {
    // The row was filled: continue on the next one, but never scroll.
    if (cursorRow_ >= kScreenRows) return;
    ++cursorRow_;
    cursorCol_ = 1;
  }
  Cell& c = cells_[cursorRow_ - 1][cursorCol_ - 1];
  c.ch = ch;
  c.fg = static_cast<uint8_t>(fg_ & 15);
  c.bg = static_cast<uint8_t>(bg_ & 7);
  c.blink = (fg_ & 16) != 0;
  ++cursorCol_;
}

void GridConsole::write(const std::string& text) {
  for (char ch : text) put(static_cast<uint8_t>(ch));
  touched();
}

void GridConsole::writeLine(const std::string& text) {
  write(text);
  if (cursorRow_ < kScreenRows) ++cursorRow_;
  cursorCol_ = 1;
  touched();
}

int GridConsole::readKey() {
  if (pendingKey_ >= 0) {
    int k = pendingKey_;
    pendingKey_ = -1;
    return k;
  }
  std::string key;
  while (key.empty()) key = nextKey(true);
  // A 0 and scan code 59 come back as 0 now and 59 on the next read, by readKey() or pollKey().
  if (key.size() > 1) pendingKey_ = static_cast<uint8_t>(key[1]);
  return static_cast<uint8_t>(key[0]);
}

std::string GridConsole::pollKey() {
  if (pendingKey_ >= 0) {
    std::string k(1, static_cast<char>(pendingKey_));
    pendingKey_ = -1;
    return k;
  }
  return nextKey(false);
}

void GridConsole::beep() { ring(); }

std::string GridConsole::text(int row, int col, int count) const {
  std::string s;
  for (int c = col; c < col + count && c <= kScreenCols; ++c) {
    s.push_back(static_cast<char>(cells_[row - 1][c - 1].ch));
  }
  return s;
}

}  // namespace trek
