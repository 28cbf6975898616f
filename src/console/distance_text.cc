// Distances as decimal text: the seven-digit writer, the number reader and the log file's form.
#include "console/distance_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace trek {
namespace {

// ---------------------------------------------------------------------------
// Writing

constexpr std::uint64_t kTen16 = 10'000'000'000'000'000ULL;

/// The first 17 significant digits of the exact value of v (finite, above 0),
/// cut off (not rounded), and the power of ten P with v = 0.d1d2... * 10^P. The value is
/// m * 2^q; its digits are those of the whole number m * 2^q, or m * 5^-q for q below 0
/// (then v is that number times 10^q), worked out in base 10^9.
void exactDigits17(float v, std::uint64_t& digits, int& power) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  std::uint64_t m = bits & 0x7fffff;
  int q = -149;
  if (biased != 0) {
    m |= 0x800000;
    q = biased - 150;
  }
  while ((m & 1) == 0) {
    m >>= 1;
    ++q;
  }
  constexpr std::uint64_t kBase = 1'000'000'000;
  std::uint64_t limbs[16] = {m % kBase, m / kBase};  // lowest first
  int count = limbs[1] != 0 ? 2 : 1;
  auto multiply = [&](std::uint64_t by) {
    std::uint64_t carry = 0;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t x = limbs[i] * by + carry;
      limbs[i] = x % kBase;
      carry = x / kBase;
    }
    while (carry != 0) {
      limbs[count++] = carry % kBase;
      carry /= kBase;
    }
  };
  for (int left = q; left > 0; left -= 29) multiply(std::uint64_t{1} << std::min(left, 29));
  constexpr std::uint64_t kFivePowers[] = {
      1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625, 48828125, 244140625};
  for (int left = -q; left > 0; left -= 12) multiply(kFivePowers[std::min(left, 12)]);
  // The leading digits: the top limb's, then nine of each limb below it.
  char text[32];
  int n = static_cast<int>(std::to_chars(text, text + 10, limbs[count - 1]).ptr - text);
  const int total = n + 9 * (count - 1);
  for (int i = count - 2; i >= 0 && n < 17; --i) {
    for (int k = 8; k >= 0; --k) {
      text[n + k] = static_cast<char>('0' + limbs[i] % 10);
      limbs[i] /= 10;
    }
    n += 9;
  }
  digits = 0;
  for (int i = 0; i < 17; ++i) {
    digits = digits * 10 + (i < n ? static_cast<std::uint64_t>(text[i] - '0') : 0);
  }
  power = total + std::min(q, 0);
}

/// The plain notation of the sign character and 0.d1..dn * 10^power: no
/// exponent, no zero before a leading point, zeros up to the point of a
/// large value.
std::string plainMiles(char sign, std::string_view d, int power) {
  const int n = static_cast<int>(d.size());
  std::string text(1, sign);
  if (power <= 0) {
    text += '.';
    text.append(-power, '0');
    text += d;
  } else if (power < n) {
    text += d.substr(0, power);
    text += '.';
    text += d.substr(power);
  } else {
    text += d;
    text.append(power - n, '0');
  }
  return text;
}

/// The exponent notation of the sign character and 0.d1..dn * 10^power: the
/// first digit, a point and the others when there are any, "E" and the
/// exponent's sign and two digits.
std::string exponentMiles(char sign, std::string_view d, int power) {
  std::string text(1, sign);
  text += d[0];
  if (d.size() > 1) {
    text += '.';
    text += d.substr(1);
  }
  const int x = power - 1;
  text += x >= 0 ? "E+" : "E-";
  const int a = x >= 0 ? x : -x;
  text += static_cast<char>('0' + a / 10);
  text += static_cast<char>('0' + a % 10);
  return text;
}

/// Whether the seven-digit form writes n digits with this power in plain
/// notation: the last digit at the seventh decimal place or above, and the
/// number below 10,000,000.
bool plainFits(int n, int power) { return power - n >= -7 && power <= 7; }

// ---------------------------------------------------------------------------
// Reading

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

/// The text of formatMiles, or with plain true always in plain notation.
std::string milesText(float value, bool plain) {
  if (value == 0.0f) return " 0";
  const char sign = value < 0.0f ? '-' : ' ';
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return std::string(1, sign) + "INF";

  std::uint64_t d17;
  int power;
  exactDigits17(std::fabs(value), d17, power);

  // Sixteen digits, half up; then seven, half up, carrying.
  std::uint64_t d16 = d17 / 10 + (d17 % 10 >= 5 ? 1 : 0);
  if (d16 == kTen16) {
    d16 /= 10;
    ++power;
  }
  std::uint64_t d7 = d16 / 1'000'000'000 + ((d16 / 100'000'000) % 10 >= 5 ? 1 : 0);
  if (d7 == 10'000'000) {
    d7 = 1'000'000;
    ++power;
  }
  while (d7 % 10 == 0) d7 /= 10;
  char buf[8];
  const std::string_view digits(buf, std::to_chars(buf, buf + sizeof buf, d7).ptr - buf);
  const int n = static_cast<int>(digits.size());
  if (plain || plainFits(n, power)) return plainMiles(sign, digits, power);
  return exponentMiles(sign, digits, power);
}

}  // namespace

std::string formatMiles(float value) { return milesText(value, false); }

std::string formatMilesPlain(float value) { return milesText(value, true); }

namespace {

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

std::string milesForLogFile(const std::string& miles) {
  constexpr std::size_t kWidth = 10;
  if (miles.size() <= kWidth) return miles;

  // A text of the seven-digit form in exponent notation: the sign character,
  // digits with at most one point, "E", the exponent's sign and digits.
  const auto cut = [&] { return miles.substr(0, kWidth); };
  const char sign = miles[0];
  if (sign != ' ' && sign != '-') return cut();
  char digits[16];
  int n = 0;
  int beforePoint = 0;
  bool sawPoint = false;
  std::size_t i = 1;
  for (; i < miles.size() && miles[i] != 'E'; ++i) {
    const char c = miles[i];
    if (c == '.' && !sawPoint) {
      sawPoint = true;
    } else if (isDigit(c) && n < 15) {
      if (n == 0 && c == '0') {
        if (sawPoint) --beforePoint;
        continue;
      }
      digits[n++] = c;
      if (!sawPoint) ++beforePoint;
    } else {
      return cut();
    }
  }
  if (n == 0 || i + 4 != miles.size()) return cut();
  const char expSign = miles[i + 1];
  if ((expSign != '+' && expSign != '-') || !isDigit(miles[i + 2]) || !isDigit(miles[i + 3])) {
    return cut();
  }
  const int x = (miles[i + 2] - '0') * 10 + (miles[i + 3] - '0');
  int power = beforePoint + (expSign == '+' ? x : -x);
  while (n > 1 && digits[n - 1] == '0') --n;

  const std::string_view written(digits, static_cast<std::size_t>(n));
  std::string plain = plainMiles(sign, written, power);
  if (plain.size() <= kWidth) return plain;

  // Exponent notation with the leading digits that fit: sign, digit, point,
  // three digits, "E" and a signed two-digit exponent. Rounded half up,
  // unless that would take a number past the largest or below the smallest
  // 32-bit value; then it is rounded the other way.
  constexpr int kFit = 4;
  if (n <= kFit) return exponentMiles(sign, written, power);
  const bool fullIsZero = parseMiles(miles) == 0.0f;
  const bool up = digits[kFit] >= '5';
  for (const bool roundUp : {up, !up}) {
    char d[kFit];
    std::memcpy(d, digits, kFit);
    int k = kFit;
    int p = power;
    if (roundUp) {
      int j = k - 1;
      while (j >= 0 && d[j] == '9') d[j--] = '0';
      if (j >= 0) {
        ++d[j];
      } else {
        d[0] = '1';
        k = 1;
        ++p;
      }
    }
    while (k > 1 && d[k - 1] == '0') --k;
    std::string text = exponentMiles(sign, std::string_view(d, static_cast<std::size_t>(k)), p);
    float v;
    if (readNumber(text, v) && (v == 0.0f) == fullIsZero) return text;
  }
  return exponentMiles(sign, written.substr(0, kFit), power);
}

}  // namespace trek
