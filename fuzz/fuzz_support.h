// What the fuzz targets share: keys from fuzz bytes, a console that checks every move.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/trip_table.h"
#include "support/console/memory_console.h"

namespace trek::fuzzing {

/// A memory console that stops the run at any cursor move outside the screen.
class CheckedConsole : public MemoryConsole {
 public:
  void moveTo(int row, int col) override {
    check(row, col);
    MemoryConsole::moveTo(row, col);
  }
  void moveTo(int row, int col, bool visible) override {
    check(row, col);
    MemoryConsole::moveTo(row, col, visible);
  }

 private:
  static void check(int row, int col) {
    if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) {
      std::fprintf(stderr, "move outside the screen: %d,%d\n", row, col);
      std::abort();
    }
  }
};

/// Turns fuzz bytes into a key script: each byte a key; 0 and the next byte a
/// key without a character; 0xFF and the next byte that many polls without
/// a key.
inline void scriptKeys(MemoryConsole& con, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if ((data[i] == 0 || data[i] == 0xFF) && i + 1 < size) {
      if (data[i] == 0) {
        con.special(data[i + 1]);
      } else {
        con.idle(data[i + 1] * 4);
      }
      ++i;
    } else {
      con.key(data[i]);
    }
  }
}

inline void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

/// The widths every record in use must have: loaded records their file
/// widths, typed ones what the editors build.
inline void checkTable() {
  require(recordCount >= 0 && recordCount <= kMaxRecords, "recordCount within 0 to 2,000");
  for (int n = 1; n <= recordCount; ++n) {
    const size_t d = tripTable.destination[n].size();
    require(d <= 34, "destination at most 34 characters");
    require(tripTable.date[n].empty() || tripTable.date[n].size() == 10, "date of 10");
    require(tripTable.odometer1[n].empty() || tripTable.odometer1[n].size() == 10,
            "odometer of 10");
    require(tripTable.odometer2[n].empty() || tripTable.odometer2[n].size() == 10,
            "odometer of 10");
    require(tripTable.miles[n].size() <= 13, "miles at most 13 characters");
  }
}

}  // namespace trek::fuzzing
