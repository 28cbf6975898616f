// The distance of a trip from its two odometer readings.
#include "entry/trip_distance.h"

#include <cmath>
#include <limits>

#include "console/distance_reader.h"
#include "console/distance_writer.h"

namespace trek {

TripDistance tripDistance(const std::string& odometer1, const std::string& odometer2) {
  TripDistance trip;
  // A reading the number reader cannot take counts as 0, so that the trip is
  // still kept.
  const auto reading = [&](const std::string& text) {
    float value = 0.0f;
    if (!readNumber(text, value)) {
      ++trip.failures;
      value = 0.0f;
    }
    return value;
  };
  const float start = reading(odometer1);
  const float end = reading(odometer2);
  float difference = end - start;
  // Distances smaller than the smallest normal 32-bit value count as none.
  if (std::fabs(difference) < std::numeric_limits<float>::min()) difference = 0.0f;
  // Two readings near the ends of the range can differ by more than any
  // distance the log can hold: the trip is kept at zero miles.
  if (!std::isfinite(difference)) {
    ++trip.failures;
    difference = 0.0f;
  }
  trip.miles = formatMiles(difference);
  return trip;
}

}  // namespace trek
