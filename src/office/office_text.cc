// Text that a workbook cell or a PDF line can hold: well-formed UTF-8, no control codes.
#include "office/office_text.h"

#include <charconv>

#include "console/utf8.h"

namespace trek {

std::string printableText(std::string_view text) {
  std::string out = validUtf8(text);
  // Every byte of a character beyond ASCII is 128 or above: those below 32 and 127 are codes.
  for (char& c : out) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) c = ' ';
  }
  return out;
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
