// The number reader: a distance as typed or stored, read into the nearest 32-bit value.
#include "console/distance_reader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace trek {
namespace {

constexpr float kSmallestNormal = std::numeric_limits<float>::min();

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

float finish(float v, bool negative) {
  if (!(std::fabs(v) >= kSmallestNormal)) return 0.0f;
  return negative ? -v : v;
}

/// The nearest 32-bit value to a decimal or hexadecimal number in the C library's own form;
/// errno is ERANGE when it lies beyond the 32-bit range or below its normal values. Only the
/// character type is taken from the locale, so the point is always ".".
float readFloat(const char* text) {
  errno = 0;
  return std::strtof(text, nullptr);
}

/// A whole number after "&": "&H" and hex digits, or "&O" or "&" and octal
/// digits. The cursor stands on the "&".
bool readBasedWhole(Cursor& cur, float& value) {
  cur.next();
  int base = 8;
  const int c = cur.peek();
  if (c == 'H' || c == 'h') {
    base = 16;
    cur.next();
  } else if (c == 'O' || c == 'o') {
    cur.next();
  }
  // The digits as hex digits without leading zeros; octal digits are
  // regrouped four bits at a time, padded with zero bits at the front.
  std::string octal;
  std::string hex;
  for (int d = cur.peek(); d >= 0; d = cur.peek()) {
    int v;
    if (isDigit(d)) {
      v = d - '0';
    } else if (base == 16 && ((d >= 'A' && d <= 'F') || (d >= 'a' && d <= 'f'))) {
      v = (d | 0x20) - 'a' + 10;
    } else {
      break;
    }
    if (v >= base) break;
    if (base == 16) {
      if (!hex.empty() || v != 0) hex.push_back(static_cast<char>(d));
    } else if (!octal.empty() || v != 0) {
      octal.push_back(static_cast<char>(d));
    }
    cur.next();
  }
  if (base == 8) {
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
  }
  const Suffix suffix = suffixAt(cur);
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
  value = finish(v, false);
  return true;
}

/// The powers of ten that are exact 32-bit values.
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

/// Significant digits kept for the rounding; a tie between two 32-bit values
/// never needs more than 113, and digits beyond these only count as nonzero
/// or zero.
constexpr int kKeptDigits = 160;

/// The form nearly every distance has, as a save leaves it: blanks, an optional minus, at most
/// eight significant digits with at most one point among them, blanks. Read at once (the same
/// single rounding as below); false for any other text, which the full reader takes.
bool readPlainDecimal(const std::string& text, float& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint32_t d = 0;
  int significant = 0;
  int decimals = -1;  // digits after the point; -1 before one
  bool sawDigit = false;
  for (; p != end; ++p) {
    const char c = *p;
    if (isDigit(c)) {
      sawDigit = true;
      if (decimals >= 0) ++decimals;
      if (d == 0 && c == '0') continue;
      if (++significant > 8) return false;
      d = d * 10 + static_cast<std::uint32_t>(c - '0');
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
  }
  while (p != end && *p == ' ') ++p;
  if (p != end || !sawDigit || decimals > 10 || d > (1u << 24)) return false;
  const float whole = static_cast<float>(d);
  value = finish(decimals > 0 ? whole / kExactPowersOfTen[decimals] : whole, negative);
  return true;
}

/// The number reader; exponentForm says whether the number has an exponent (a letter E or D
/// after its digits).
bool readNumberForm(const std::string& text, float& value, bool& exponentForm) {
  value = 0.0f;
  exponentForm = false;
  if (readPlainDecimal(text, value)) return true;
  Cursor cur{text.data(), text.data() + text.size()};
  int c = cur.peek();
  if (c == '&') return readBasedWhole(cur, value);

  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    cur.next();
  }

  // The mantissa's significant digits d and the power of ten of their last
  // one: the value is d * 10^scale.
  char digits[kKeptDigits + 1];
  int kept = 0;
  std::int64_t scale = 0;
  bool sawDigit = false;
  bool sawPoint = false;
  bool droppedNonzero = false;
  for (c = cur.peek(); c >= 0; c = cur.peek()) {
    if (isDigit(c)) {
      sawDigit = true;
      if (kept == 0 && c == '0') {
        if (sawPoint) --scale;
      } else if (kept < kKeptDigits) {
        digits[kept++] = static_cast<char>(c);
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
    digits[kept++] = '1';
    --scale;
  }
  bool wholeDigits = !sawPoint;

  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    exponentForm = sawDigit;
    wholeDigits = false;
    cur.next();
    bool exponentNegative = false;
    c = cur.peek();
    if (c == '+' || c == '-') {
      exponentNegative = c == '-';
      cur.next();
    }
    std::int64_t exponent = 0;
    for (c = cur.peek(); isDigit(c); c = cur.peek()) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
      cur.next();
    }
    scale += exponentNegative ? -exponent : exponent;
  }

  if (!sawDigit) return true;  // no number at all: 0

  const Suffix suffix = suffixAt(cur);
  if (suffix != Suffix::None) {
    // Only a whole number written as digits alone may carry the suffix.
    if (!wholeDigits || kept + scale > 10) return false;
    std::uint64_t magnitude = 0;
    for (int i = 0; i < kept; ++i) magnitude = magnitude * 10 + (digits[i] - '0');
    for (std::int64_t i = 0; i < scale; ++i) magnitude *= 10;
    if (!suffixAllows(suffix, negative, magnitude)) return false;
  }

  if (kept == 0) return true;  // only zeros
  // The value lies in [10^(magnitude - 1), 10^magnitude).
  const std::int64_t magnitude = kept + scale;
  if (magnitude > 39) return false;  // beyond the 32-bit range
  if (magnitude < -46) return true;  // far below the smallest 32-bit value

  if (kept <= 8 && scale >= -10 && scale <= 10) {
    // Few digits: the whole number d and the power of ten are both exact
    // 32-bit values, so one multiplication or division rounds once.
    std::uint32_t d = 0;
    for (int i = 0; i < kept; ++i) d = d * 10 + static_cast<std::uint32_t>(digits[i] - '0');
    if (d <= (1u << 24)) {
      const float whole = static_cast<float>(d);
      const float v =
          scale < 0 ? whole / kExactPowersOfTen[-scale] : whole * kExactPowersOfTen[scale];
      value = finish(v, negative);
      return true;
    }
  }
  char buf[kKeptDigits + 32];
  std::memcpy(buf, digits, static_cast<std::size_t>(kept));
  char* end = buf + kept;
  *end++ = 'e';
  end = std::to_chars(end, buf + sizeof buf - 1, scale).ptr;
  *end = '\0';
  const float v = readFloat(buf);
  if (errno == ERANGE) return magnitude <= 0;
  value = finish(v, negative);
  return true;
}

}  // namespace

bool readNumber(const std::string& text, float& value) {
  bool exponentForm;
  return readNumberForm(text, value, exponentForm);
}

float parseMiles(const std::string& text, bool& exponentForm) {
  float value;
  return readNumberForm(text, value, exponentForm) ? value : 0.0f;
}

float parseMiles(const std::string& text) {
  bool exponentForm;
  return parseMiles(text, exponentForm);
}

}  // namespace trek
