// Text for cells and PDF lines: well-formed UTF-8 without control codes; plain decimal numbers.
#include "office/office_text.h"

#include <gtest/gtest.h>

namespace trek {
namespace {

// Broken input gives one U+FFFD for each byte, not one for each sequence: the three bytes of the
// surrogate become three. In the last case the codes 1, 127 and 0 in a row become three blanks.
TEST(PrintableText, BrokenUtf8BecomesReplacementCharactersAndControlCodesBlanks) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x97", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x97"},
      {"Caf\xE9.log", "Caf\xEF\xBF\xBD.log"},                    // Latin-1, not UTF-8
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // cut short
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      {std::string("a\tb\nc\x01\x7f", 7) + std::string(1, '\0') + "d", "a b c   d"},
  };
  for (const auto& c : cases) EXPECT_EQ(printableText(c.in), c.out) << c.in;
}

// The two functions are judged apart: "1.2.3" is no number, yet has 3 places, counted from its
// first point. "01235E06.0" fails because reading stops before ".0".
TEST(PlainNumbers, ValuesAndTheirDecimals) {
  const struct {
    const char* text;
    bool number;
    double value;
    int places;
  } cases[] = {
      {"12345.6", true, 12345.6, 1},
      {"54.40039", true, 54.40039, 5},
      {"1235000000", true, 1.235e9, 0},
      {"-54.4", true, -54.4, 1},
      {"0.0", true, 0, 1},
      {"01235E06.0", false, 0, 1},
      {"", false, 0, 0},
      {"1.2.3", false, 0, 3},
      {"12 ", false, 0, 0},
  };
  for (const auto& c : cases) {
    double value = -1;
    EXPECT_EQ(numberValue(c.text, value), c.number) << c.text;
    // The value is compared only for numbers, since a refused text such as "1.2.3" can still have
    // its readable start stored.
    if (c.number) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(decimalPlaces(c.text), c.places) << c.text;
  }
}

}  // namespace
}  // namespace trek
