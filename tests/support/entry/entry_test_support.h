// The fixture the trip-entry tests share: a memory console showing the entry grid.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "entry/entry.h"
#include "store/trip_table.h"
#include "support/console/memory_console.h"

namespace trek {

/// Keys typed into a field, the text they store and the refusals they ring.
struct KeyCase {
  const char* what;
  std::string keys;
  std::string stored;
  int bells;
};

/// A record being typed on row 7 as slot 1, over a freshly drawn grid. A
/// table of cases calls SetUp() again to start each case afresh.
class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    con = MemoryConsole();
    useConsole(&con);
    resetTripTable();
    recordCount = 1;
    entryRow = 7;
    drawEntryGrid();
  }

  /// Queues keys: each character is one key, except that a zero character and
  /// the character after it are one key without a character of its own.
  void keys(const std::string& script) {
    for (size_t i = 0; i < script.size(); ++i) {
      if (script[i] == '\0' && i + 1 < script.size()) {
        con.special(static_cast<uint8_t>(script[++i]));
      } else {
        con.key(static_cast<uint8_t>(script[i]));
      }
    }
  }

  /// Runs a procedure until it returns (true) or the key script runs out
  /// while it waits for a key (false).
  template <class F>
  static bool run(F procedure) {
    try {
      procedure();
      return true;
    } catch (KeysExhausted&) {
      return false;
    }
  }

  /// The cell a character written in the program's colour numbers shows:
  /// foreground 16 and up blink, the background keeps its low three bits.
  static Cell shown(int ch, int fg, int bg) {
    return Cell{static_cast<uint8_t>(ch), static_cast<uint8_t>(fg & 15),
                static_cast<uint8_t>(bg & 7), (fg & 16) != 0};
  }

  /// The cells of row from col show text written in fg on bg.
  void expectCells(int row, int col, const std::string& text, int fg, int bg) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int c = col + static_cast<int>(i);
      EXPECT_EQ(con.cell(row, c), shown(static_cast<uint8_t>(text[i]), fg, bg))
          << "row " << row << ", column " << c;
    }
  }

  /// The blinking yellow "_" on the field background.
  void expectGlyph(int row, int col) { expectCells(row, col, "_", 30, 11); }

  MemoryConsole con;
};

}  // namespace trek
