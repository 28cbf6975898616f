// The quick way to the form nearly every distance has, inline where many are read in a row.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace trek {

/// The powers of ten that are exact 32-bit values.
inline constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                              1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

/// The value with its sign, or 0 in place of a value below the smallest normal 32-bit value.
inline float normalOrZero(float v, bool negative) {
  if (!(std::fabs(v) >= std::numeric_limits<float>::min())) return 0.0f;
  return negative ? -v : v;
}

/// Reads the digits at p, as far as they go, on to d; returns how many there were.
inline long readDigits(const char*& p, const char* end, std::uint32_t& d) {
  const char* const first = p;
  for (unsigned digit; p != end && (digit = static_cast<unsigned char>(*p) - '0') < 10; ++p) {
    d = d * 10 + digit;  // wraps past eight digits, which are then not read this way
  }
  return p - first;
}

/// The form nearly every distance has, as a save leaves it: blanks, an optional minus, at most
/// eight digits after any leading zeros, with at most one point among them, blanks. Read at
/// once, as the number reader reads it (one rounding, of an exact quotient); false for any
/// other text, which the number reader takes.
inline bool readPlainDecimal(const std::string& text, float& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const char* const zeros = p;
  while (p != end && *p == '0') ++p;
  const bool sawZero = p != zeros;
  std::uint32_t d = 0;
  long digits = readDigits(p, end, d);
  long decimals = 0;
  if (p != end && *p == '.') {
    decimals = readDigits(++p, end, d);
    digits += decimals;
  }
  while (p != end && *p == ' ') ++p;
  if (p != end || (digits == 0 && !sawZero) || digits > 8 || d > (1u << 24)) return false;
  const float whole = static_cast<float>(d);
  value = normalOrZero(decimals > 0 ? whole / kExactPowersOfTen[decimals] : whole, negative);
  return true;
}

}  // namespace trek
