// The quick ways to distance texts agree with the number reader and formatMiles wherever they
// answer, and they answer for the texts and values a log is made of.
#include "export/quick_miles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/distance_reader.h"
#include "console/distance_writer.h"
#include "support/console/distance_reference.h"

namespace trek {
namespace {

uint32_t bitsOf(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

float fromBits(uint32_t b) {
  float v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

/// The export's plain text, as it is made from formatMilesPlain's.
std::string exportPlain(std::string text) {
  if (text[0] == ' ') text.erase(0, 1);
  const size_t sign = text[0] == '-' ? 1 : 0;
  if (text[sign] == '.') text.insert(sign, "0");
  return text;
}

/// The texts the quick way writes for v, formatMiles's and the export's plain one; false when
/// it does not answer for v.
bool quickTexts(float v, std::string& quick, std::string& plain) {
  MilesDigits d;
  if (!quickMilesDigits(v, d)) return false;
  char text[kMilesTextRoom];
  quick.assign(text, formatMilesDigits(d, text));
  plain.assign(text, plainMilesDigits(d, text));
  return true;
}

/// Whether the quick texts of v, when it gives them, are what formatMiles
/// and the export's plain text write; answered counts the values it gave.
::testing::AssertionResult agrees(float v, int& answered) {
  std::string quick, plain;
  if (!quickTexts(v, quick, plain)) return ::testing::AssertionSuccess();
  ++answered;
  const std::string due = formatMiles(v);
  const std::string duePlain = exportPlain(formatMilesPlain(v));
  if (quick == due && plain == duePlain) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "value " << std::hexfloat << v << ": quick \"" << quick << "\", \"" << plain
         << "\"; formatMiles \"" << due << "\", \"" << duePlain << "\"";
}

TEST(QuickMiles, DigitsAgreeWithFormatMilesNearEveryBoundary) {
  std::vector<float> values = {0.0f,       -0.0f,      54.40039f,  -54.40039f,       0.1f,
                               0.5f,       100.0f,     12.5f,      0.0999755859375f, 1234.5678f,
                               4194304.5f, 9999999.0f, 1e7f,       10000005.0f,      12345679.0f,
                               1.5e-7f,    1e-7f,      0.00000015f};
  // Each side of every power of ten the quick way covers, and of the halves between seven-digit
  // figures up there, where the rounding goes one way or the other.
  for (int k = -8; k <= 10; ++k) {
    const float p = static_cast<float>(std::pow(10.0, k));
    for (float v = p, i = 0; i < 40; ++i) v = std::nextafter(v, 0.0f), values.push_back(v);
    for (float v = p, i = 0; i < 40; ++i) v = std::nextafter(v, 1e30f), values.push_back(v);
    const float half = static_cast<float>((std::pow(10.0, 7) - 0.5) * std::pow(10.0, k - 7));
    for (float v = half, i = 0; i < 20; ++i) v = std::nextafter(v, 0.0f), values.push_back(v);
    for (float v = half, i = 0; i < 20; ++i) v = std::nextafter(v, 1e30f), values.push_back(v);
  }
  // Distances as trips have them: tenths of a mile up to 10,000 miles, as the entry works
  // them out from two readings.
  for (int tenths = 1; tenths <= 100000; tenths += 7) {
    values.push_back(static_cast<float>(123456.7 + tenths / 10.0) - 123456.7f);
    values.push_back(tenths / 10.0f);
  }
  int answered = 0;
  for (const float v : values) {
    EXPECT_TRUE(agrees(v, answered));
    EXPECT_TRUE(agrees(-v, answered));
  }
  // The quick way is of use only if it answers for nearly all of them.
  EXPECT_GT(answered, static_cast<int>(values.size() * 2 * 95 / 100));
}

TEST(QuickMiles, DigitsAgreeWithFormatMilesForFloatsAllOverItsRange) {
  std::mt19937 random(20240315);
  const uint32_t low = bitsOf(1e-8f), high = bitsOf(2e9f);
  std::uniform_int_distribution<uint32_t> bits(low, high);
  int answered = 0;
  for (int i = 0; i < 100000; ++i) {
    const float v = fromBits(bits(random));
    ASSERT_TRUE(agrees(v, answered));
  }
  EXPECT_GT(answered, 90000);
}

// Every float the quick way covers, once, held to the reference texts (which the writer's own
// every-float test holds formatMiles to): about a billion, a minute or so on all cores, so it
// stays out of the normal run; run it by hand after a change to the quick way:
//   build/trekwise_tests --gtest_also_run_disabled_tests --gtest_filter='*EveryFloat*'
TEST(QuickMiles, DISABLED_DigitsAgreeWithTheReferenceForEveryFloat) {
  const uint32_t low = bitsOf(1e-7f) - 1, high = bitsOf(1e9f) + 1;
  const Sweep sweep = sweepOnCores(high - low, ~0u, [&](uint64_t i) -> std::string {
    const float v = fromBits(low + static_cast<uint32_t>(i));
    std::string quick, plain;
    if (!quickTexts(v, quick, plain)) return "";
    const MilesTexts texts = referenceTexts(v);
    const std::string& due = texts.text;
    const std::string duePlain = exportPlain(texts.plain);
    if (quick == due && plain == duePlain) return "";
    std::ostringstream fault;
    fault << "value " << std::hexfloat << v << ": quick \"" << quick << "\", \"" << plain
          << "\" where \"" << due << "\", \"" << duePlain << "\" are due";
    return fault.str();
  });
  for (const auto& fault : sweep.first) ADD_FAILURE() << fault;
  EXPECT_EQ(sweep.faults, 0u);
}

/// Whether quickNumber, when it answers, gives readNumber's value to the bit.
::testing::AssertionResult readsAsTheReader(const std::string& text, int& answered) {
  float quick = 0.0f;
  if (!quickNumber(text, quick)) return ::testing::AssertionSuccess();
  ++answered;
  float reader = 1.0f;
  if (!readNumber(text, reader)) {
    return ::testing::AssertionFailure() << '"' << text << "\": the reader refuses it";
  }
  if (bitsOf(quick) == bitsOf(reader)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << '"' << text << "\": quick " << std::hexfloat << quick << ", reader " << reader;
}

TEST(QuickMiles, NumbersReadAsTheReaderReadsThem) {
  // The shapes the quick reader is for: it must answer for each.
  const char* const common[] = {"00012345.6", "12345678.9", " 54.40039 ", "-54.40039 ",
                                " .09997559", "          ", " 100      ", "0000000.0 ",
                                "-0.0      ", "-.5       ", "1.5",        ".",
                                "-"};
  int answered = 0;
  for (const char* text : common) EXPECT_TRUE(readsAsTheReader(text, answered));
  EXPECT_EQ(answered, 13);

  // Texts of every shape around them, among them many the reader must decide.
  std::mt19937 random(7);
  const char kPieces[] = "0123456789000.. -+\t\0E%&x";
  std::uniform_int_distribution<int> piece(0, sizeof kPieces - 2);
  std::uniform_int_distribution<int> length(0, 12);
  answered = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += kPieces[piece(random)];
    ASSERT_TRUE(readsAsTheReader(text, answered));
  }
  EXPECT_GT(answered, 1000);
}

}  // namespace
}  // namespace trek
