// The number reader: a distance as typed or stored, read into the nearest 32-bit value.
#include "console/distance_reader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace trek {
namespace {

bool isPassedOver(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

/// Walks a text, passing over blanks, tabs and line ends wherever they stand.
struct Cursor {
  const char* p;
  const char* end;
  /// The next character that counts, or -1 at the end of the text.
  int peek() {
    while (p != end && isPassedOver(*p)) ++p;
    return p != end ? static_cast<unsigned char>(*p) : -1;
  }
  void next() { ++p; }
};

/// Where a number read from a text ends: the character after it decides
/// whether the text can be read at all.
enum class Suffix { None, Percent, Ampersand };

Suffix suffixAt(Cursor& cur) {
  const int c = cur.peek();
  if (c == '%') return Suffix::Percent;
  if (c == '&') return Suffix::Ampersand;
  return Suffix::None;
}

/// Whether a whole number of this magnitude may stand before the suffix.
bool suffixAllows(Suffix suffix, bool negative, std::uint64_t magnitude) {
  switch (suffix) {
    case Suffix::None:
      return true;
    case Suffix::Percent:
      return magnitude <= (negative ? 32768u : 32767u);
    case Suffix::Ampersand:
      return magnitude <= (negative ? 2147483648u : 2147483647u);
  }
  return false;
}

/// The nearest 32-bit value to a decimal or hexadecimal number in the C library's own form;
/// errno is ERANGE when it lies beyond the 32-bit range or below its normal values. Only the
/// character type is taken from the locale, so the point is always ".".
float readFloat(const char* text) {
  errno = 0;
  return std::strtof(text, nullptr);
}

/// The base a whole number after "&" is written in: "H" for hex, "O" or
/// nothing for octal. The cursor passes over the letter.
int readBase(Cursor& cur) {
  const int c = cur.peek();
  if (c == 'H' || c == 'h') {
    cur.next();
    return 16;
  }
  if (c == 'O' || c == 'o') cur.next();
  return 8;
}

/// The value of c as a digit of base 8 or 16, or -1 when it is none.
int digitValue(int c, int base) {
  int v;
  if (isDigit(c)) {
    v = c - '0';
  } else if (base == 16 && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
    v = (c | 0x20) - 'a' + 10;
  } else {
    return -1;
  }
  return v < base ? v : -1;
}

/// The digits of base that stand at the cursor, as written, without leading zeros.
std::string readBasedDigits(Cursor& cur, int base) {
  std::string digits;
  for (int v = digitValue(cur.peek(), base); v >= 0; v = digitValue(cur.peek(), base)) {
    if (!digits.empty() || v != 0) digits.push_back(*cur.p);
    cur.next();
  }
  return digits;
}

/// Octal digits as hex digits without leading zeros: regrouped four bits at a
/// time, padded with zero bits at the front.
std::string hexOfOctal(const std::string& octal) {
  std::string hex;
  unsigned acc = 0;
  int bits = static_cast<int>((4 - (3 * octal.size()) % 4) % 4);
  for (char o : octal) {
    acc = ((acc << 3) | static_cast<unsigned>(o - '0')) & 0x7f;
    bits += 3;
    if (bits >= 4) {
      bits -= 4;
      hex.push_back("0123456789abcdef"[(acc >> bits) & 15]);
    }
  }
  while (!hex.empty() && hex.front() == '0') hex.erase(hex.begin());
  return hex;
}

/// The value of hex digits without leading zeros, before the suffix; false
/// when the suffix does not allow it or it lies beyond the 32-bit range.
bool hexValue(const std::string& hex, Suffix suffix, float& value) {
  if (hex.empty()) {
    value = 0.0f;
    return true;
  }
  if (suffix != Suffix::None) {
    std::uint64_t magnitude = 0;
    if (hex.size() > 8) return false;
    std::from_chars(hex.data(), hex.data() + hex.size(), magnitude, 16);
    if (!suffixAllows(suffix, false, magnitude)) return false;
  }
  if (hex.size() > 32) return false;  // 2^128 and more: beyond the 32-bit range
  const float v = readFloat(("0x" + hex).c_str());
  if (errno == ERANGE) return false;
  value = normalOrZero(v, false);
  return true;
}

/// A whole number after "&": "&H" and hex digits, or "&O" or "&" and octal
/// digits. The cursor stands on the "&".
bool readBasedWhole(Cursor& cur, float& value) {
  cur.next();
  const int base = readBase(cur);
  std::string digits = readBasedDigits(cur, base);
  const std::string hex = base == 16 ? std::move(digits) : hexOfOctal(digits);
  return hexValue(hex, suffixAt(cur), value);
}

/// Significant digits kept for the rounding; a tie between two 32-bit values
/// never needs more than 113, and digits beyond these only count as nonzero
/// or zero.
constexpr int kKeptDigits = 160;

/// Reads a "+" or "-" at the cursor, if there is one: whether the number is negative.
bool readSign(Cursor& cur) {
  const int c = cur.peek();
  if (c != '+' && c != '-') return false;
  cur.next();
  return c == '-';
}

/// A number's digits as read: its significant digits d and the power of ten
/// of the last one, so that the value is d * 10^scale.
struct Mantissa {
  char digits[kKeptDigits + 1];
  int kept = 0;
  std::int64_t scale = 0;
  bool sawDigit = false;
  bool sawPoint = false;
};

/// Reads the digits with at most one point among them at the cursor.
void readMantissa(Cursor& cur, Mantissa& m) {
  // Counted in locals, which stay in registers, and stored once at the end.
  int kept = 0;
  std::int64_t scale = 0;
  bool sawDigit = false;
  bool sawPoint = false;
  bool droppedNonzero = false;
  for (int c = cur.peek(); c >= 0; c = cur.peek()) {
    if (isDigit(c)) {
      sawDigit = true;
      if (kept == 0 && c == '0') {
        if (sawPoint) --scale;
      } else if (kept < kKeptDigits) {
        m.digits[kept++] = static_cast<char>(c);
        if (sawPoint) --scale;
      } else {
        if (c != '0') droppedNonzero = true;
        if (!sawPoint) ++scale;
      }
    } else if (c == '.' && !sawPoint) {
      sawPoint = true;
    } else {
      break;
    }
    cur.next();
  }
  if (droppedNonzero) {
    // Stands for the dropped digits: strictly between the same two
    // neighbours of kept digits, so it rounds the same way.
    m.digits[kept++] = '1';
    --scale;
  }
  m.kept = kept;
  m.scale = scale;
  m.sawDigit = sawDigit;
  m.sawPoint = sawPoint;
}

/// Reads an exponent at the cursor, if there is one: a letter E or D, an
/// optional sign and digits (none is 0). Whether there was one.
bool readExponent(Cursor& cur, std::int64_t& exponent) {
  const int c = cur.peek();
  if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return false;
  cur.next();
  const bool negative = readSign(cur);
  exponent = 0;
  for (int d = cur.peek(); isDigit(d); d = cur.peek()) {
    if (exponent < 1'000'000'000) exponent = exponent * 10 + (d - '0');
    cur.next();
  }
  if (negative) exponent = -exponent;
  return true;
}

/// Whether the number may stand before a "%" or "&": only a whole number
/// written as digits alone, within the suffix's range.
bool suffixAllowsNumber(Suffix suffix, bool negative, const Mantissa& m, bool wholeDigits) {
  if (!wholeDigits || m.kept + m.scale > 10) return false;
  std::uint64_t magnitude = 0;
  for (int i = 0; i < m.kept; ++i) magnitude = magnitude * 10 + (m.digits[i] - '0');
  for (std::int64_t i = 0; i < m.scale; ++i) magnitude *= 10;
  return suffixAllows(suffix, negative, magnitude);
}

/// Few digits: the whole number d and the power of ten are both exact 32-bit
/// values, so one multiplication or division rounds once. False for more.
bool fewDigitsValue(const Mantissa& m, float& v) {
  if (m.kept > 8 || m.scale < -10 || m.scale > 10) return false;
  std::uint32_t d = 0;
  for (int i = 0; i < m.kept; ++i) d = d * 10 + static_cast<std::uint32_t>(m.digits[i] - '0');
  if (d > (1u << 24)) return false;
  const float whole = static_cast<float>(d);
  v = m.scale < 0 ? whole / kExactPowersOfTen[-m.scale] : whole * kExactPowersOfTen[m.scale];
  return true;
}

/// The nearest 32-bit value to the digits, with the sign; false when it lies
/// beyond the 32-bit range. The value stays 0 for zeros and for what lies
/// below the smallest normal value.
bool nearestValue(const Mantissa& m, bool negative, float& value) {
  if (m.kept == 0) return true;  // only zeros
  // The value lies in [10^(magnitude - 1), 10^magnitude).
  const std::int64_t magnitude = m.kept + m.scale;
  if (magnitude > 39) return false;  // beyond the 32-bit range
  if (magnitude < -46) return true;  // far below the smallest 32-bit value
  float v;
  if (fewDigitsValue(m, v)) {
    value = normalOrZero(v, negative);
    return true;
  }
  char buf[kKeptDigits + 32];
  std::memcpy(buf, m.digits, static_cast<std::size_t>(m.kept));
  char* end = buf + m.kept;
  *end++ = 'e';
  end = std::to_chars(end, buf + sizeof buf - 1, m.scale).ptr;
  *end = '\0';
  v = readFloat(buf);
  if (errno == ERANGE) return magnitude <= 0;
  value = normalOrZero(v, negative);
  return true;
}

/// The number reader for every form but the plain decimal.
bool readOtherForm(const std::string& text, float& value, bool& exponentForm) {
  Cursor cur{text.data(), text.data() + text.size()};
  if (cur.peek() == '&') return readBasedWhole(cur, value);
  const bool negative = readSign(cur);
  Mantissa m;
  readMantissa(cur, m);
  bool wholeDigits = !m.sawPoint;
  std::int64_t exponent;
  if (readExponent(cur, exponent)) {
    exponentForm = m.sawDigit;
    wholeDigits = false;
    m.scale += exponent;
  }
  if (!m.sawDigit) return true;  // no number at all: 0
  const Suffix suffix = suffixAt(cur);
  if (suffix != Suffix::None && !suffixAllowsNumber(suffix, negative, m, wholeDigits)) {
    return false;
  }
  return nearestValue(m, negative, value);
}

}  // namespace

bool readNumberForm(const std::string& text, float& value, bool& exponentForm) {
  value = 0.0f;
  exponentForm = false;
  return readPlainDecimal(text, value) || readOtherForm(text, value, exponentForm);
}

bool readNumber(const std::string& text, float& value) {
  bool exponentForm;
  return readNumberForm(text, value, exponentForm);
}

float parseOtherMiles(const std::string& text, bool& exponentForm) {
  float value = 0.0f;
  exponentForm = false;
  return readOtherForm(text, value, exponentForm) ? value : 0.0f;
}

}  // namespace trek
