// Fuzz target: reading arbitrary text as a distance, and writing distances back.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/distance_reader.h"
#include "console/distance_writer.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trek;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const float value = parseMiles(text);
  fuzzing::require(std::isfinite(value), "parseMiles gives a finite value");
  float read = 0;
  if (!readNumber(text, read)) fuzzing::require(read == 0.0f, "a failed read gives 0");

  const std::string miles = formatMiles(value);
  fuzzing::require(miles.size() >= 2 && miles.size() <= 13, "miles text of 2 to 13 characters");
  const std::string stored = milesForLogFile(miles);
  fuzzing::require(stored.size() <= 10, "stored miles fit 10 characters");

  // Any four bytes as a float, where they make a finite one.
  if (size >= 4) {
    float bits;
    std::memcpy(&bits, data, 4);
    if (std::isfinite(bits)) {
      const std::string t = formatMiles(bits);
      fuzzing::require(t.size() >= 2 && t.size() <= 13, "miles text of 2 to 13 characters");
      fuzzing::require(milesForLogFile(t).size() <= 10, "stored miles fit 10 characters");
    }
  }
  return 0;
}
