// UTF-8 text made valid, and names made safe for one line of a message.
#include "console/utf8.h"

#include <gtest/gtest.h>

namespace trek {
namespace {

using namespace std::string_literals;

// One EF BF BD is expected for each bad byte, not for each bad sequence: ED A0 80 gives three,
// because A0 and 80 cannot start a sequence either.
TEST(Utf8, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  const struct {
    std::string text;
    std::string valid;
  } cases[] = {
      {"", ""},
      {"MILEAGE.TRK", "MILEAGE.TRK"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xE9", "caf\xEF\xBF\xBD"},                            // Latin-1
      {"\xE2\x95", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a cut sequence
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF0\x9F\x9A\x97", "\xF0\x9F\x9A\x97"},
  };
  for (const auto& c : cases) EXPECT_EQ(validUtf8(c.text), c.valid) << c.text;
}

// The nul case needs the s suffix, since a plain literal would be cut at its zero byte. The last
// case shows why backslashes are escaped: a typed \x41 must not look like an escaped byte.
TEST(Utf8, ANameShownStaysOnOneLine) {
  const struct {
    std::string name;
    const char* shown;
  } cases[] = {
      {"MILEAGE.TRK", "MILEAGE.TRK"},
      {"caf\xC3\xA9 \xE2\x95\x94", "caf\xC3\xA9 \xE2\x95\x94"},
      {"two\nlines", "two\\x0Alines"},
      {"cr\rtab\tesc\x1b[2J", "cr\\x0Dtab\\x09esc\\x1B[2J"},
      {"nul\0del\x7f"s, "nul\\x00del\\x7F"},
      {"caf\xE9", "caf\\xE9"},
      {"next\xC2\x85line", "next\\xC2\\x85line"},  // C1 NEL
      {"no-break\xC2\xA0space", "no-break\xC2\xA0space"},
      {"back\\x41slash", "back\\x5Cx41slash"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownName(c.name), c.shown) << c.name;
    // Escapes are plain ASCII and the other sequences are copied only when well formed, so
    // validUtf8 must find nothing to replace.
    EXPECT_EQ(validUtf8(shownName(c.name)), shownName(c.name)) << c.name;
  }
}

}  // namespace
}  // namespace trek
