// Speed of the distance texts beside the C library: formatMiles against snprintf("%.7g"),
// parseMiles against strtof, on the same values and texts.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/distance_reader.h"
#include "console/distance_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

volatile std::size_t sink;  // keeps the loops' results alive

/// Best nanoseconds per item over a few rounds.
template <typename F>
double nanosPerItem(std::size_t items, F&& run) {
  double best = 1e300;
  // Other work on the machine can only lengthen a round, so the fastest of the five is kept as the
  // nearest to the real cost.
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    run();
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    best = std::min(best, took.count() / static_cast<double>(items));
  }
  return best;
}

// Both readers get the texts formatMiles wrote, built here before any clock starts, so the parse
// figures hold no formatting time.
void compare(const char* title, const std::vector<float>& values) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const float v : values) texts.push_back(trek::formatMiles(v));

  const double ours = nanosPerItem(values.size(), [&] {
    std::size_t total = 0;
    for (const float v : values) total += trek::formatMiles(v).size();
    sink = total;
  });
  const double printfs = nanosPerItem(values.size(), [&] {
    std::size_t total = 0;
    // Room enough for seven significant digits with sign, point and exponent: "-1.175494e-38" is
    // 13 characters and the terminator.
    char buf[32];
    for (const float v : values) {
      total +=
          static_cast<std::size_t>(std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v)));
    }
    sink = total;
  });
  const double reads = nanosPerItem(texts.size(), [&] {
    float total = 0;
    for (const std::string& t : texts) total += trek::parseMiles(t);
    // Only whether the sum is zero is stored: over all exponents it can reach infinity or NaN,
    // which must not be converted to an integer.
    sink = static_cast<std::size_t>(total != 0);
  });
  const double strtofs = nanosPerItem(texts.size(), [&] {
    float total = 0;
    for (const std::string& t : texts) total += std::strtof(t.c_str(), nullptr);
    sink = static_cast<std::size_t>(total != 0);
  });
  std::printf("%s (%zu values)\n", title, values.size());
  std::printf("  formatMiles        %7.1f ns   snprintf(\"%%.7g\") %7.1f ns   ratio %.2f\n", ours,
              printfs, ours / printfs);
  std::printf("  parseMiles         %7.1f ns   strtof           %7.1f ns   ratio %.2f\n", reads,
              strtofs, reads / strtofs);
}

}  // namespace

int main() {
  constexpr int kCount = 200'000;
  // The fixed seed repeats the same draws on each run, so figures from two builds with the same
  // library compare like with like.
  std::mt19937 rng(42);

  // Trip distances: the difference of two odometer readings a tenth apart.
  std::vector<float> trips;
  std::uniform_int_distribution<int> start(0, 99'999'999);
  // In tenths, so -5.0 to 500.0 miles: negative and zero distances are timed too.
  std::uniform_int_distribution<int> length(-50, 5'000);
  for (int i = 0; i < kCount; ++i) {
    const int s = start(rng);
    const float a = static_cast<float>(s) / 10.0f;
    const float b = static_cast<float>(s + length(rng)) / 10.0f;
    // Subtracting the rounded floats keeps their error, which gives long digits to format:
    // 123469.0 - 123456.7 comes out as 12.296875, not 12.3.
    trips.push_back(b - a);
  }

  // Every finite 32-bit value is equally likely: all exponents.
  std::vector<float> everywhere;
  while (everywhere.size() < static_cast<std::size_t>(kCount)) {
    const std::uint32_t bits = static_cast<std::uint32_t>(rng());
    // An exponent of all ones is infinity or NaN. Such a draw, about 1 in 256, is skipped without
    // counting, hence the loop on size; zeros and subnormals stay in.
    if ((bits & 0x7f800000u) == 0x7f800000u) continue;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    everywhere.push_back(f);
  }

  compare("trip distances", trips);
  compare("all 32-bit values", everywhere);

  // Odometer readings as typed: parseMiles against strtof on the same texts.
  std::vector<std::string> readings;
  for (int i = 0; i < kCount; ++i) {
    char buf[16];
    const int s = start(rng);
    // Eight padded digits, a point and the tenth: 1234567 becomes "00123456.7".
    std::snprintf(buf, sizeof buf, "%08d.%d", s / 10, s % 10);
    readings.push_back(buf);
  }
  const double reads = nanosPerItem(readings.size(), [&] {
    float total = 0;
    for (const std::string& t : readings) total += trek::parseMiles(t);
    sink = static_cast<std::size_t>(total != 0);
  });
  const double strtofs = nanosPerItem(readings.size(), [&] {
    float total = 0;
    for (const std::string& t : readings) total += std::strtof(t.c_str(), nullptr);
    sink = static_cast<std::size_t>(total != 0);
  });
  std::printf("odometer readings (%zu texts)\n", readings.size());
  std::printf("  parseMiles         %7.1f ns   strtof           %7.1f ns   ratio %.2f\n", reads,
              strtofs, reads / strtofs);
  // The goal is only printed beside the ratios; the exit status is 0 whatever they are.
  std::printf("goal: every ratio at most 2.00\n");
  return 0;
}
