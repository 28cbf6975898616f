// Code page 437 text as UTF-8: the letters beyond ASCII, wherever they stand in a text.
#include "console/cp437.h"

#include <gtest/gtest.h>

namespace trek {
namespace {

using namespace std::string_literals;

TEST(Cp437Text, LettersBeyondAsciiBecomeTheirGlyphs) {
  const struct {
    std::string text;
    std::string utf8;
  } cases[] = {
      {"", ""},
      {"Acme, Inc.", "Acme, Inc."},
      {"\x80", "\xC3\x87"},                                                      // Ç
      {"Caf\x82", "Caf\xC3\xA9"},                                                // é
      {"\xB0\xC9\xCD\xBB", "\xE2\x96\x91\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // ░╔═╗
      {"\xE0\xE1", "\xCE\xB1\xC3\x9F"},                                          // αß
      {"\xFE\xFF", "\xE2\x96\xA0\xC2\xA0"},    // ■ and a no-break space
      {"\x01\x1B\x7F\0"s, "\x01\x1B\x7F\0"s},  // codes below 128 stay as they are
      // At each side of the eight-byte steps the text is looked at in.
      {"1234567\x82", "1234567\xC3\xA9"},
      {"12345678\x82", "12345678\xC3\xA9"},
      {"123456789012345\x82x", "123456789012345\xC3\xA9x"},
      {"1234567890123456\x82", "1234567890123456\xC3\xA9"},
  };
  for (const auto& c : cases) {
    std::string appended = "<";
    appendCp437AsUtf8(c.text, appended);
    EXPECT_EQ(appended, "<" + c.utf8) << c.text;
    std::string room;
    EXPECT_EQ(cp437AsUtf8(c.text, room), c.utf8) << c.text;
  }
}

TEST(Cp437Text, CodeBeyondAsciiIsFoundAtEveryPlaceOfALongText) {
  // Past the sixty-four and eight bytes looked at a time, and in the bytes left over.
  for (size_t at = 0; at < 150; ++at) {
    std::string text(150, 'a');
    text[at] = '\x82';
    std::string room;
    EXPECT_EQ(cp437AsUtf8(text, room),
              std::string(at, 'a') + "\xC3\xA9" + std::string(149 - at, 'a'))
        << at;
  }
}

TEST(Cp437Text, AsciiTextIsItselfWithoutACopy) {
  const std::string text(1000, 'a');
  std::string room;
  EXPECT_EQ(cp437AsUtf8(text, room).data(), text.data());
}

}  // namespace
}  // namespace trek
