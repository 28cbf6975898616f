// Code page 437: the Unicode glyph of every code, and back.
#pragma once

#include <cstdint>
#include <string>

namespace trek {

/// The glyph shown for a code; 1 to 31 and 127 are graphics, 0 a blank.
char32_t cp437ToUnicode(uint8_t code);
/// The code of a Unicode character, or -1 when the code page has none.
/// Printable ASCII maps to itself.
int unicodeToCp437(char32_t ch);
/// UTF-8 bytes of one character.
std::string toUtf8(char32_t ch);

}  // namespace trek
