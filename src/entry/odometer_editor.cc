// The two odometer fields, nine keys around a fixed point each, and the trip's miles.
#include <array>

#include "console/console.h"
#include "console/file_errors.h"
#include "entry/entry.h"
#include "entry/field_editing.h"
#include "entry/trip_distance.h"
#include "store/trip_table.h"

namespace trek {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kBlank = 32;

/// Reads an odometer field from its first column s (55 or 69) and returns
/// its ten characters: eight before the point, the point, one after it.
std::string editOdometer(int s) {
  setColor(15, 11);
  moveTo(entryRow, s);
  writeLine("        . ");

  std::array<char, 10> accepted{};  // accepted[p] for positions 1 to 9
  int p = 1;
  for (;;) {
    // Position 9 is the cell after the point.
    const int col = p <= 8 ? s + p - 1 : s + 9;
    markPosition(col);
    const int k = readKey();
    if (k == kEnter || k == kBlank || (k == kBackspace && p == 1)) {
      beep();
      warnInvalidOdometer();
    } else if (k == kBackspace) {
      writeLine(" ");
      --p;
    } else {
      writeFieldChar(k);
      accepted[p] = static_cast<char>(k);
      if (p == 9) break;
      ++p;
    }
  }
  return std::string(&accepted[1], 8) + "." + accepted[9];
}

}  // namespace

void warnInvalidOdometer() { showRefusal(" A Valid Odometer Value is Required! "); }

void editOdometer1() { tripTable.odometer1[recordCount] = editOdometer(55); }

void editOdometer2() {
  tripTable.odometer2[recordCount] = editOdometer(69);

  // A reading that cannot be read, or a distance beyond the range, is
  // reported; the trip is kept all the same.
  const TripDistance trip =
      tripDistance(tripTable.odometer1[recordCount], tripTable.odometer2[recordCount]);
  for (int i = 0; i < trip.failures; ++i) {
    reportFileError(FileErrorKind::OtherFailure, OtherCause::Odometer);
  }
  tripTable.miles[recordCount] = trip.miles;
  setColor(15, 11);
}

}  // namespace trek
