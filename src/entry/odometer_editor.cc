// The two odometer fields, nine keys around a fixed point each, and the trip's miles.
#include <array>
#include <cmath>
#include <limits>

#include "console/console.h"
#include "console/distance_text.h"
#include "console/file_errors.h"
#include "entry/entry.h"
#include "entry/field_editing.h"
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

/// The value of a reading; one the number reader cannot take is reported and
/// counts as 0, so that the trip is still kept.
float odometerValue(const std::string& reading) {
  float value = 0.0f;
  if (!readNumber(reading, value)) {
    reportFileError(FileErrorKind::OtherFailure, OtherCause::Odometer);
    value = 0.0f;
  }
  return value;
}

}  // namespace

void warnInvalidOdometer() { showRefusal(" A Valid Odometer Value is Required! "); }

void editOdometer1() { tripTable.odometer1[recordCount] = editOdometer(55); }

void editOdometer2() {
  tripTable.odometer2[recordCount] = editOdometer(69);

  const float start = odometerValue(tripTable.odometer1[recordCount]);
  const float end = odometerValue(tripTable.odometer2[recordCount]);
  float difference = end - start;
  // Distances smaller than the smallest normal 32-bit value count as none.
  if (std::fabs(difference) < std::numeric_limits<float>::min()) difference = 0.0f;
  // Two readings near the ends of the range can differ by more than any
  // distance the log can hold: say so and keep the trip at zero miles.
  if (!std::isfinite(difference)) {
    reportFileError(FileErrorKind::OtherFailure, OtherCause::Odometer);
    difference = 0.0f;
  }
  tripTable.miles[recordCount] = formatMiles(difference);
  setColor(15, 11);
}

}  // namespace trek
