// The distance writer: worked cases, and broadly and for every float against a second computation.
#include "console/distance_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/distance_reader.h"
#include "support/console/distance_reference.h"

namespace trek {
namespace {

float fromBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST(FormatMiles, WrittenCases) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {-0.0625f, "-.0625"},
      {100.0f, " 100"},
      {12.5f, " 12.5"},
      {54.400390625f, " 54.40039"},
      {-54.400390625f, "-54.40039"},
      {1234.5678f, " 1234.568"},
      {0.1f, " .1"},
      {0.1005859375f, " .1005859"},
      {0.0999755859375f, " 9.997559E-02"},
      {-0.0999755859375f, "-9.997559E-02"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {4194304.5f, " 4194305"},  // an exact half: up
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {10000005.0f, " 1.000001E+07"},  // an exact half: up
      {12345679.0f, " 1.234568E+07"},
      {-12345679.0f, "-1.234568E+07"},
      // Seven nines and a carry: the power of ten rises.
      {0.01f, " .01"},  // 0.0099999997764825820922...
      {0.0001f, " .0001"},
      {0.000001f, " .000001"},
      {1e-9f, " 1E-09"},
      {1e11f, " 1E+11"},  // 99999997952
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {1e-10f, " 1E-10"},
      {1e30f, " 1E+30"},
      {std::numeric_limits<float>::infinity(), " INF"},
      {-std::numeric_limits<float>::infinity(), "-INF"},
      {std::numeric_limits<float>::quiet_NaN(), " NAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatMiles(c.value), c.text) << std::hexfloat << c.value;
  }
}

TEST(FormatMilesPlain, SameDigitsWithoutExponent) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, " 0"},
      {54.400390625f, " 54.40039"},
      {-0.5f, "-.5"},
      {0.0999755859375f, " .09997559"},
      {-0.00000015f, "-.00000015"},
      {12345679.0f, " 12345680"},
      {1235000064.0f, " 1235000000"},
      {3.4e38f, " 340000000000000000000000000000000000000"},
      {std::numeric_limits<float>::min(), " .00000000000000000000000000000000000001175494"},
      {-std::numeric_limits<float>::infinity(), "-INF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatMilesPlain(c.value), c.text) << std::hexfloat << c.value;
  }
}

TEST(MilesForLogFile, RewritesLongTextsToFitTenCharacters) {
  const struct {
    const char* miles;
    const char* stored;
  } cases[] = {
      {" 54.40039", " 54.40039"},      {" 1.5E-07", " 1.5E-07"},
      {"-1.5E-07", "-1.5E-07"},        {" 1E+07", " 1E+07"},
      {" 9.997559E-02", " .09997559"}, {"-9.997559E-02", "-.09997559"},
      {" 1.234568E+07", " 12345680"},  {"-1.234568E+07", "-12345680"},
      {" 1.000001E+07", " 10000010"},  {" 1.234567E-02", " .01234567"},
      {" 9.999999E+08", " 999999900"}, {" 1.234568E+09", " 1.235E+09"},
      {"-1.234568E+09", "-1.235E+09"}, {" 1.234468E+09", " 1.234E+09"},
      {" 1.200001E+09", " 1.2E+09"},   {" 9.999999E+09", " 1E+10"},
      {" 1.234567E-03", " 1.235E-03"}, {" 1.401298E-45", " 1.401E-45"},
      {" 3.402823E+38", " 3.402E+38"},  // 3.403E+38 would be beyond the 32-bit range
      {" 1.175495E-38", " 1.176E-38"},  // 1.175E-38 would be below the smallest value
      {"not a number", "not a numb"},
  };
  for (const auto& c : cases) EXPECT_EQ(milesForLogFile(c.miles), c.stored) << c.miles;
}

// ---------------------------------------------------------------------------
// The broad checks: the writer against the same rules worked out another way, from the C
// library's digits, and its texts read back as the C library reads them.

int samplesPerExponent() {
  if (const char* env = std::getenv("TREKWISE_DISTANCE_SAMPLES")) return std::atoi(env);
#if defined(__SANITIZE_ADDRESS__)
  return 1500;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return 1500;
#endif
#endif
  return 12000;
}

/// Values across every exponent: random mantissas, the ends of each binade,
/// and the values nearest to seven-digit halves (where rounding decides).
std::vector<float> broadValues() {
  std::mt19937 rng(20240611);
  const int samples = samplesPerExponent();
  std::vector<float> values;
  for (std::uint32_t biased = 0; biased < 255; ++biased) {
    for (std::uint32_t m : {0u, 1u, 2u, 0x400000u, 0x7ffffeu, 0x7fffffu}) {
      values.push_back(fromBits(biased << 23 | m));
    }
    for (int i = 0; i < samples; ++i) {
      const std::uint32_t sign = rng() & 0x80000000u;
      values.push_back(fromBits(sign | biased << 23 | (rng() & 0x7fffff)));
    }
  }
  for (int p = -45; p <= 38; ++p) {
    for (int i = 0; i < samples / 10; ++i) {
      char text[32];
      const unsigned d = 1'000'000 + rng() % 9'000'000;
      std::snprintf(text, sizeof text, "%u5e%d", d, p - 8);
      const float f = std::strtof(text, nullptr);
      if (!std::isfinite(f)) continue;
      values.push_back(f);
      values.push_back(std::nextafter(f, 0.0f));
      values.push_back(std::nextafter(f, std::numeric_limits<float>::infinity()));
    }
  }
  return values;
}

/// What is wrong with the texts of x, or an empty text when they are right.
std::string checkTexts(float x) {
  const MilesTexts due = referenceTexts(x);
  const std::string text = formatMiles(x);
  const std::string plain = formatMilesPlain(x);
  const std::string stored = milesForLogFile(text);
  std::string fault;
  if (text != due.text) fault += " [" + text + "] where [" + due.text + "] is due;";
  if (plain != due.plain) fault += " plain [" + plain + "] where [" + due.plain + "] is due;";
  if (stored != due.stored) fault += " stored [" + stored + "] where [" + due.stored + "] is due;";
  if (x != 0.0f && std::isfinite(x)) {
    // Read back: the value nearest to the decimal that was written.
    const float back = parseMiles(text);
    const float storedBack = parseMiles(stored);
    if (back != nearestValue(text)) fault += " [" + text + "] reads as another value;";
    if (storedBack != nearestValue(stored)) fault += " [" + stored + "] reads as another value;";
    // The log file's form reads back as the full text does wherever it can be
    // written plainly in ten characters, and close to it elsewhere.
    const double magnitude = std::fabs(static_cast<double>(back));
    bool storedOk = stored.size() <= 10;
    if (text.size() <= 10) {
      storedOk = storedOk && stored == text;
    } else if (magnitude >= 0.01 && magnitude < 1e9) {
      storedOk = storedOk && stored.find('E') == std::string::npos && storedBack == back;
    } else {
      storedOk = storedOk && std::fabs(storedBack - back) <= 5e-4 * magnitude;
    }
    if (!storedOk) fault += " stored [" + stored + "] is too far from the text;";
  }
  if (fault.empty()) return "";
  std::ostringstream shown;
  shown << std::hexfloat << x << ":" << fault;
  return shown.str();
}

TEST(DistanceWriterBroadly, AgreesWithTheReferenceAndReadsBack) {
  const std::vector<float> values = broadValues();
  const Sweep sweep =
      sweepOnCores(values.size(), 8, [&](std::uint64_t i) { return checkTexts(values[i]); });
  for (const auto& fault : sweep.first) ADD_FAILURE() << fault;
  EXPECT_EQ(sweep.faults, 0u);
  EXPECT_GT(values.size(), 255u * samplesPerExponent());
}

// Every one of the 2^32 bit patterns through the three writers and back through the reader,
// held to the reference. It takes some 150 processor-minutes (twenty minutes on 15 busy cores),
// so it stays out of the normal run; run it by hand after a change to the writer or the reader:
//   build/trekwise_tests --gtest_also_run_disabled_tests --gtest_filter='*EveryFloat*'
TEST(DistanceWriterBroadly, DISABLED_EveryFloatAgreesWithTheReference) {
  const Sweep sweep = sweepOnCores(std::uint64_t{1} << 32, ~0u, [](std::uint64_t bits) {
    return checkTexts(fromBits(static_cast<std::uint32_t>(bits)));
  });
  for (const auto& fault : sweep.first) ADD_FAILURE() << fault;
  EXPECT_EQ(sweep.faults, 0u);
}

}  // namespace
}  // namespace trek
