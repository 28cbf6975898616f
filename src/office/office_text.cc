// Text that a workbook cell or a PDF line can hold: well-formed UTF-8, no control codes.
#include "office/office_text.h"

#include <algorithm>
#include <charconv>

#include "console/utf8.h"

namespace trek {

// Cleans text in one pass, a whole UTF-8 sequence at a time but a broken one byte by byte, and
// reads lengths and values off text without changing it.
std::string printableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto code = static_cast<unsigned char>(text[i]);
    const size_t length = utf8Length(text.substr(i));
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else if (code < 32 || code == 127) {
      out += ' ';
      ++i;
    } else {
      out += text.substr(i, length);
      i += length;
    }
  }
  return out;
}

size_t characterCount(std::string_view text) {
  // Skips continuation bytes (10xxxxxx), so the two bytes C3 A9 count as one character.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

int decimalPlaces(std::string_view number) {
  const size_t point = number.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(number.size() - point - 1);
}

bool numberValue(std::string_view number, double& value) {
  const char* end = number.data() + number.size();
  const auto [stop, error] = std::from_chars(number.data(), end, value);
  // from_chars stops at the first character that does not fit: "1.2.3" leaves 1.2 in value, yet
  // the answer is false.
  return error == std::errc() && stop == end && !number.empty();
}

}  // namespace trek
