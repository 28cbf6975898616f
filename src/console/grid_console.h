// The screen model shared by both consoles: cells, cursor, colours, key splitting.
#pragma once

#include <array>
#include <string>

#include "console/text_console.h"

namespace trek {

/// Keeps the 80x25 cell grid, the cursor and the current colours, and turns
/// whole keys into the one-character reads of readKey(). Subclasses supply the
/// keys and the bell.
class GridConsole : public TextConsole {
 public:
  void hideKeyLine() override;
  void clearScreen() override;
  void setColor(int fg) override;
  void setColor(int fg, int bg) override;
  void moveTo(int row, int col) override;
  void moveTo(int row, int col, bool cursorVisible) override;
  void write(const std::string& text) override;
  void writeLine(const std::string& text) override;
  int readKey() override;
  std::string pollKey() override;
  void beep() override;

  const Cell& cell(int row, int col) const { return cells_[row - 1][col - 1]; }
  /// The characters of a row from col, count of them, as a string.
  std::string text(int row, int col, int count) const;
  int cursorRow() const { return cursorRow_; }
  /// 81 when the last write filled column 80.
  int cursorCol() const { return cursorCol_; }
  bool cursorVisible() const { return cursorVisible_; }
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  bool keyLineHidden() const { return keyLineHidden_; }

 protected:
  /// The next whole key (one character, or 0 and a scan code); empty when
  /// none is waiting and wait is false.
  virtual std::string nextKey(bool wait) = 0;
  /// Sounds the bell once.
  virtual void ring() = 0;
  /// Called after every change of a cell, the cursor or its visibility.
  virtual void touched() {}

  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_{};

 private:
  void put(uint8_t ch);

  int cursorRow_ = 1;
  int cursorCol_ = 1;
  bool cursorVisible_ = true;
  int fg_ = 7;
  int bg_ = 0;
  bool keyLineHidden_ = false;
  int pendingKey_ = -1;  // scan code of a two-character key half read
};

}  // namespace trek
