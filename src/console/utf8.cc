// UTF-8 text checks.
#include "console/utf8.h"

#include <cstdio>

namespace trek {

// The lead byte fixes the length and narrows the second byte's range, so later bytes need only be
// 80 to BF. Leads C0 and C1 fail outright, as they could begin only overlong forms.
size_t utf8Length(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // The size test comes first, so a cut sequence such as E2 95 returns 0 before a missing byte is
  // read.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = utf8Length(text.substr(i));
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Stepping one byte lets the bytes after a bad lead be tested afresh; E2 95 gives two
      // replacement characters.
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

std::string shownName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  const auto escape = [&](std::string_view bytes) {
    for (const char c : bytes) {
      char code[8];
      // Without the cast a negative char would be widened with its sign and print more than two
      // digits.
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
      out += code;
    }
  };
  for (size_t i = 0; i < name.size();) {
    const auto code = static_cast<unsigned char>(name[i]);
    const size_t length = utf8Length(name.substr(i));
    // C1 codes are C2 80 to C2 9F, while C2 A0, the no-break space, is kept. The length test must
    // come first, as it proves that name[i + 1] exists.
    const bool c1 = length == 2 && code == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0;
    if (length == 0 || code < 32 || code == 127 || code == '\\' || c1) {
      escape(name.substr(i, length == 0 ? 1 : length));
      i += length == 0 ? 1 : length;
    } else {
      out.append(name, i, length);
      i += length;
    }
  }
  return out;
}

}  // namespace trek
