// Code page 437: the Unicode glyph of every code, and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trek {

/// The glyph shown for a code; 1 to 31 and 127 are graphics, 0 a blank.
char32_t cp437ToUnicode(uint8_t code);
/// The code of a Unicode character, or -1 when the code page has none.
/// Printable ASCII maps to itself.
int unicodeToCp437(char32_t ch);
/// UTF-8 bytes of one character.
std::string toUtf8(char32_t ch);

/// Appends text to out with each code from 128 to 255 as the UTF-8 of its
/// glyph; codes 0 to 127 go as they are.
void appendCp437AsUtf8(std::string_view text, std::string& out);
/// The same at out, which has room for three bytes a byte of text; returns the end.
char* putCp437AsUtf8(std::string_view text, char* out);
/// text as appendCp437AsUtf8 makes it: text itself when it holds no code from
/// 128 on, otherwise the UTF-8 made in room.
std::string_view cp437AsUtf8(std::string_view text, std::string& room);

}  // namespace trek
