// Distance texts worked out a second way, from the C library's decimal digits and its reader:
// what the tests hold the distance writer and the quick ways to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trek {

/// The texts the distance writer is due to make of a value.
struct MilesTexts {
  /// formatMiles's: the exact value rounded half up to 16 and then to 7
  /// significant digits, plain while the last digit stands at the seventh
  /// decimal or above and the number is below 10,000,000, in exponent
  /// notation otherwise.
  std::string text;
  /// formatMilesPlain's: the same digits always in plain notation.
  std::string plain;
  /// milesForLogFile's of text: up to 10 characters as it is; else the same
  /// digits in plain notation where they fit in 10; else four digits in
  /// exponent notation, rounded half up unless that reads back beyond the
  /// 32-bit range or as 0 where the full text does not (or the other way
  /// round), then the other way.
  std::string stored;
};

MilesTexts referenceTexts(float x);

/// The 32-bit value nearest to a decimal text, by the C library's reader,
/// with values below the smallest normal one taken as 0.
float nearestValue(const std::string& text);

/// What a sweep over many values found: how many were wrong, and what was
/// wrong with the first ten of them.
struct Sweep {
  std::uint64_t faults = 0;
  std::vector<std::string> first;
};

/// Runs check on every number from 0 to count - 1, spread over the cores, at
/// most maxThreads of them; check tells what is wrong with one, or gives an
/// empty text.
Sweep sweepOnCores(std::uint64_t count, unsigned maxThreads,
                   const std::function<std::string(std::uint64_t)>& check);

}  // namespace trek
