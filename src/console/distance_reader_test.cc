// The number reader: the worked cases, whole numbers after "&", and the texts it refuses.
#include "console/distance_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "support/console/distance_reference.h"

namespace trek {
namespace {

TEST(ParseMiles, WrittenCases) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {" 54.40039", 54.400390625f},
      {"-54.40039", -54.400390625f},
      {" .1005859", 0.1005859f},
      {" 1.234568E+07", 12345680.0f},
      {" 9.997559E-02", 0.09997559f},
      {" 9.997559E", 9.99755859375f},  // no exponent digits: exponent 0
      {" 1E+07", 10000000.0f},
      {"00012345.6", 12345.599609375f},
      {"0001234A.5", 1234.0f},
      {"00012E03.5", 12000.0f},
      {"1.2.3", 1.2f},
      {"12-3", 12.0f},
      {"12 34", 1234.0f},
      {"1\t2\r\n3 . 5 e - 1", 12.35f},
      {"1D2", 100.0f},
      {"1d2", 100.0f},
      {"1e2", 100.0f},
      {"1E+", 1.0f},
      {"1E--5", 1.0f},
      {"+7", 7.0f},
      {"- 5", -5.0f},
      {"--5", 0.0f},
      {"", 0.0f},
      {"    ", 0.0f},
      {"ABC", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"5.", 5.0f},
      {"12345678.9", 12345679.0f},
      {"16777217", 16777216.0f},  // halfway: to the even neighbour
      {"16777219", 16777220.0f},
      {"1677721.9", 1677721.875f},  // eight digits that are no exact 32-bit value
      // Just above halfway between 1 and the next value: a reader that went
      // through double first would land on the halfway point and round to 1.
      {"1.00000005960464477550", 1.00000011920928955078125f},
      {"16777217.00000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
       16777218.0f},
      {"0.00000000000000000000000000000000000000000000000000000000000000000000001E70", 0.1f},
      {"3.4028235E38", std::numeric_limits<float>::max()},
      {"1.1754944E-38", std::numeric_limits<float>::min()},
      {"1.1754942E-38", 0.0f},  // would be a subnormal value
      {"1E-45", 0.0f},
      {"1E-99999999999999999999", 0.0f},
      {"0E99999999999", 0.0f},
  };
  for (const auto& c : cases) {
    float value = -1.0f;
    EXPECT_TRUE(readNumber(c.text, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(parseMiles(c.text), c.value) << c.text;
  }
}

TEST(ParseMiles, WholeNumbersAfterAnAmpersand) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"&H1F", 31.0f},
      {"&hff", 255.0f},
      {" & H 1 0", 16.0f},
      {"&O17", 15.0f},
      {"&o17", 15.0f},
      {"&17", 15.0f},
      {"&178", 15.0f},
      {"&H", 0.0f},
      {"&", 0.0f},
      {"&9", 0.0f},
      {"&X1", 0.0f},
      {"-&H10", 0.0f},
      {"&H1G", 1.0f},
      {"&H7FFF%", 32767.0f},
      {"&H1000001", 16777216.0f},
      {"&O77777777777", 8589934591.0f},
  };
  for (const auto& c : cases) {
    float value = -1.0f;
    EXPECT_TRUE(readNumber(c.text, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(ParseMiles, TextsTheReaderRefuses) {
  const struct {
    const char* text;
    bool readable;
    float value;
  } cases[] = {
      {"12%", true, 12.0f},
      {"12 %", true, 12.0f},
      {"32767%", true, 32767.0f},
      {"-32768%", true, -32768.0f},
      {"32768%", false, 0.0f},
      {"-32769%", false, 0.0f},
      {"1.5%", false, 0.0f},
      {"1.%", false, 0.0f},
      {"1E2%", false, 0.0f},
      {"%", true, 0.0f},
      {"2147483647&", true, 2147483647.0f},
      {"-2147483648&", true, -2147483648.0f},
      {"2147483648&", false, 0.0f},
      {"99999999999&", false, 0.0f},
      {"0.5&", false, 0.0f},
      {"&H8000%", false, 0.0f},
      {"&H80000000&", false, 0.0f},
      {"1E40", false, 0.0f},
      {"-1E40", false, 0.0f},
      {"00001E40.0", false, 0.0f},
      {"3.4028236E38", false, 0.0f},
      {"1E99999999999999999999", false, 0.0f},
      {"&H100000000000000000000000000000000", false, 0.0f},
  };
  for (const auto& c : cases) {
    float value = -1.0f;
    EXPECT_EQ(readNumber(c.text, value), c.readable) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(parseMiles(c.text), c.value) << c.text;
  }
}

/// Whether text is blanks around an optional minus and digits, at least one, with at most one
/// point among them.
bool isPlainDecimal(const std::string& text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return false;
  std::string number = text.substr(from, text.find_last_not_of(' ') + 1 - from);
  if (number[0] == '-') number.erase(0, 1);
  return number.find_first_not_of("0123456789.") == std::string::npos &&
         std::count(number.begin(), number.end(), '.') <= 1 &&
         number.find_first_of("0123456789") != std::string::npos;
}

// The quick way reads the plain decimals it takes as the C library's reader does, and takes
// every one of up to eight digits after the zeros that lead its whole part, whose digits make
// a whole number of at most 2^24.
TEST(ParseMiles, PlainDecimalsReadTheQuickWayAreTheNearestValue) {
  const char* const leads[] = {"", " ", "   "};
  const char* const signs[] = {"", "-"};
  const char* const zeros[] = {"", "0", "000"};
  const char* const wholes[] = {"",        "7",        "12",       "999",      "16777",
                                "1677721", "16777216", "16777217", "99999999", "123456789"};
  const char* const fractions[] = {nullptr, "", "5", "05", "999", "1234567", "00000001"};
  const char* const tails[] = {"", "  ", " x", "x", ".5", "E2", "\t"};
  int quick = 0;
  for (const char* lead : leads) {
    for (const char* sign : signs) {
      for (const char* zero : zeros) {
        for (const char* whole : wholes) {
          for (const char* fraction : fractions) {
            for (const char* tail : tails) {
              const std::string number =
                  std::string(zero) + whole + (fraction ? std::string(".") + fraction : "");
              const std::string text = lead + std::string(sign) + number + tail;
              const bool plain = isPlainDecimal(text);
              // Its digits, but for the zeros that lead its whole part.
              std::string digits;
              bool point = false;
              for (const char c : text) {
                point = point || c == '.';
                if (c >= '0' && c <= '9' && (c != '0' || point || !digits.empty())) digits += c;
              }
              const bool small =
                  digits.size() <= 8 && (digits.empty() || std::stoul(digits) <= 16777216);
              float value = -1.0f;
              const bool taken = readPlainDecimal(text, value);
              if (taken) {
                ++quick;
                EXPECT_TRUE(plain) << '[' << text << ']';
                EXPECT_EQ(value, nearestValue(text)) << '[' << text << ']';
              }
              EXPECT_EQ(taken, plain && small) << '[' << text << ']';
              bool exponentForm = true;
              float full = -1.0f;
              readNumberForm(text, full, exponentForm);
              EXPECT_EQ(parseMiles(text), full) << '[' << text << ']';
            }
          }
        }
      }
    }
  }
  EXPECT_GT(quick, 1000);
}

}  // namespace
}  // namespace trek
