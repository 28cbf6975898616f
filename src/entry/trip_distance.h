// The distance of a trip, worked out from its two odometer readings in 32-bit arithmetic.
#pragma once

#include <string>

namespace trek {

struct TripDistance {
  /// formatMiles of the 32-bit difference of the two readings.
  std::string miles;
  /// Failures the entry reports: each reading the number reader cannot take
  /// (it counts as 0), and a difference beyond the 32-bit range (the trip is
  /// then kept at zero miles).
  int failures = 0;
};

/// The miles text the entry gives a trip with these two readings.
TripDistance tripDistance(const std::string& odometer1, const std::string& odometer2);

}  // namespace trek
