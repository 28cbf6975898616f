// The distance writer: worked cases, a broad check by a second computation, all floats digested.
#include "console/distance_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/distance_reader.h"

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
// The broad check: the writer against the same rules computed another way,
// from the C library's exact decimal expansion and digit strings.

/// The exact decimal expansion of a positive finite value: the value is
/// 0.digits x 10^power, digits without leading or trailing zeros. The C
/// library prints the exact expansion of a double when asked for enough
/// digits, and every 32-bit value has at most 112 significant ones.
struct ExactDecimal {
  std::string digits;
  int power;
};

ExactDecimal exactDecimal(float x) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.120e", static_cast<double>(x));
  std::string digits = std::string(1, buf[0]) + std::string(buf + 2, buf + 122);
  digits.erase(digits.find_last_not_of('0') + 1);
  return {digits, std::atoi(std::strchr(buf, 'e') + 1) + 1};
}

/// Keeps the first n digits, rounding half up on the next one; a carry out
/// of the first digit raises the power.
void roundHalfUp(std::string& digits, int& power, std::size_t n) {
  if (digits.size() <= n) return;
  const bool up = digits[n] >= '5';
  digits.resize(n);
  if (up) {
    std::size_t i = n;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++power;
    } else {
      ++digits[i - 1];
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
}

std::string referenceFormat(float x) {
  if (x == 0) return " 0";
  std::string text = x < 0 ? "-" : " ";
  ExactDecimal d = exactDecimal(std::fabs(x));
  roundHalfUp(d.digits, d.power, 16);
  roundHalfUp(d.digits, d.power, 7);
  const int n = static_cast<int>(d.digits.size());
  const int p = d.power;
  if (p - n >= -7 && p <= 7) {
    if (p <= 0) return text + "." + std::string(-p, '0') + d.digits;
    if (p < n) return text + d.digits.substr(0, p) + "." + d.digits.substr(p);
    return text + d.digits + std::string(p - n, '0');
  }
  text += d.digits.substr(0, 1);
  if (n > 1) text += "." + d.digits.substr(1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%+03d", p - 1);
  return text + exponent;
}

/// The 32-bit value nearest to a decimal text, by the C library's reader,
/// with subnormal results taken as 0.
float nearestValue(const std::string& text) {
  const float v = std::strtof(text.c_str(), nullptr);
  return std::fabs(v) < std::numeric_limits<float>::min() ? 0.0f : v;
}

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
  const std::string text = formatMiles(x);
  const std::string expected = referenceFormat(x);
  // Read back: the value nearest to the decimal that was written.
  const float back = parseMiles(text);
  const float nearest = nearestValue(text);
  // The log file's form reads back as the full text does wherever it can be
  // written plainly in ten characters, and close to it elsewhere.
  const std::string stored = milesForLogFile(text);
  const float storedBack = parseMiles(stored);
  const double magnitude = std::fabs(static_cast<double>(back));
  bool storedOk = stored.size() <= 10;
  if (text.size() <= 10) {
    storedOk = storedOk && stored == text;
  } else if (magnitude >= 0.01 && magnitude < 1e9) {
    storedOk = storedOk && stored.find('E') == std::string::npos && storedBack == back;
  } else {
    storedOk = storedOk && std::fabs(storedBack - back) <= 5e-4 * magnitude;
  }
  if (text == expected && back == nearest && storedOk) return "";
  std::ostringstream fault;
  fault << std::hexfloat << x << ": [" << text << "] where [" << expected << "] is due, reads as "
        << back << " where " << nearest << " is due, stored as [" << stored << "]";
  return fault.str();
}

TEST(DistanceWriterBroadly, AgreesWithExactDigitsAndReadsBack) {
  const std::vector<float> values = broadValues();
  // Spread over a few threads; each keeps its first faults.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::vector<std::string>> faults(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (std::size_t i = t; i < values.size(); i += threads) {
        if (values[i] == 0.0f || !std::isfinite(values[i])) continue;
        std::string fault = checkTexts(values[i]);
        if (!fault.empty() && faults[t].size() < 10) faults[t].push_back(std::move(fault));
      }
    });
  }
  for (auto& w : workers) w.join();
  for (const auto& list : faults) {
    for (const auto& fault : list) ADD_FAILURE() << fault;
  }
  EXPECT_GT(values.size(), 255u * samplesPerExponent());
}

/// FNV-1a over bytes, continuing from h.
std::uint64_t fnv1a(std::uint64_t h, const std::string& bytes) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Every one of the 2^32 bit patterns through the three writers, digested in bit order. It runs
// for minutes, so it stays out of the normal run: run it by hand before and after a change to
// the writers that must not change a text, and compare the digests it prints:
//   trekwise_tests --gtest_also_run_disabled_tests --gtest_filter='*EveryFloat*'
TEST(DistanceWriterBroadly, DISABLED_DigestOfEveryFloat) {
  constexpr std::uint64_t kChunks = 4096;
  constexpr std::uint64_t kChunkSize = (std::uint64_t{1} << 32) / kChunks;
  constexpr std::uint64_t kOffset = 0xcbf29ce484222325ULL;
  std::vector<std::uint64_t> digests(kChunks);
  std::atomic<std::uint64_t> nextChunk{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
    workers.emplace_back([&] {
      for (std::uint64_t chunk = nextChunk++; chunk < kChunks; chunk = nextChunk++) {
        std::uint64_t h = kOffset;
        for (std::uint64_t bits = chunk * kChunkSize; bits < (chunk + 1) * kChunkSize; ++bits) {
          const float x = fromBits(static_cast<std::uint32_t>(bits));
          const std::string text = formatMiles(x);
          h = fnv1a(h, text + '\n' + formatMilesPlain(x) + '\n' + milesForLogFile(text) + '\n');
        }
        digests[chunk] = h;
      }
    });
  }
  for (auto& w : workers) w.join();
  std::uint64_t digest = kOffset;
  for (const std::uint64_t d : digests) {
    for (int i = 0; i < 8; ++i) {
      digest ^= (d >> (8 * i)) & 0xff;
      digest *= 0x100000001b3ULL;
    }
  }
  char shown[17];
  std::snprintf(shown, sizeof shown, "%016" PRIx64, digest);
  std::printf("digest of the texts of every float: %s\n", shown);
  RecordProperty("digest", shown);
}

}  // namespace
}  // namespace trek
