// Distances as decimal text: the seven-digit writer, the number reader and the log file's form.
#include "console/distance_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace trek {
namespace {

using u128 = unsigned __int128;

// ---------------------------------------------------------------------------
// Writing

/// 5^t as a 192-bit number (three 64-bit words, lowest first).
struct Wide {
  std::uint64_t w[3];
};

constexpr std::array<Wide, 64> makePowersOfFive() {
  std::array<Wide, 64> table{};
  Wide p{{1, 0, 0}};
  for (auto& entry : table) {
    entry = p;
    std::uint64_t carry = 0;
    for (auto& word : p.w) {
      const u128 x = static_cast<u128>(word) * 5 + carry;
      word = static_cast<std::uint64_t>(x);
      carry = static_cast<std::uint64_t>(x >> 64);
    }
  }
  return table;
}

constexpr std::array<Wide, 64> kPowersOfFive = makePowersOfFive();

constexpr std::uint64_t kTen16 = 10'000'000'000'000'000ULL;
constexpr std::uint64_t kTen17 = 100'000'000'000'000'000ULL;

/// floor(m * 5^t / 2^shift) for shift > 0, when the result is below 2^64.
std::uint64_t mulPow5ShiftRight(std::uint32_t m, int t, int shift) {
  const Wide& p = kPowersOfFive[t];
  std::uint64_t r[4];
  std::uint64_t carry = 0;
  for (int i = 0; i < 3; ++i) {
    const u128 x = static_cast<u128>(p.w[i]) * m + carry;
    r[i] = static_cast<std::uint64_t>(x);
    carry = static_cast<std::uint64_t>(x >> 64);
  }
  r[3] = carry;
  const int word = shift / 64;
  const int bit = shift % 64;
  if (word >= 4) return 0;
  std::uint64_t low = r[word] >> bit;
  if (bit != 0 && word + 1 < 4) low |= r[word + 1] << (64 - bit);
  return low;
}

/// The first 17 significant digits of the exact value m * 2^e (m > 0), cut
/// off (not rounded), and the power of ten P with value = 0.d1d2... * 10^P.
void exactDigits17(std::uint32_t m, int e, std::uint64_t& digits, int& power) {
  // The value lies in [2^b, 2^(b+1)); its count of integer digits k is
  // floor(b * log10 2) + 1 or one more.
  const int b = e + std::bit_width(m) - 1;
  const int k0 = ((b * 78913) >> 18) + 1;
  const int t = 17 - k0;  // scale by 10^t: 17 or 18 integer digits remain
  std::uint64_t n;
  if (t >= 0) {
    const int shift = e + t;
    if (shift >= 0) {
      n = (static_cast<std::uint64_t>(m) * kPowersOfFive[t].w[0]) << shift;
    } else {
      n = mulPow5ShiftRight(m, t, -shift);
    }
  } else {
    // Values of 10^17 and more: e + t is positive and m * 2^(e+t) < 2^128.
    const u128 scaled = static_cast<u128>(m) << (e + t);
    n = static_cast<std::uint64_t>(scaled / kPowersOfFive[-t].w[0]);
  }
  power = k0;
  if (n >= kTen17) {
    n /= 10;
    ++power;
  }
  digits = n;
}

/// Writes the digit characters of v (v > 0) ending just before `end`;
/// returns the number written.
int writeDigitsBackwards(std::uint32_t v, char* end) {
  int n = 0;
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
    ++n;
  } while (v != 0);
  return n;
}

/// The text of 0.d1..dn * 10^power after the sign character, in plain or
/// exponent notation.
std::string layOut(char sign, const char* d, int n, int power, bool plain) {
  char buf[64];
  char* out = buf;
  *out++ = sign;
  if (plain) {
    if (power <= 0) {
      *out++ = '.';
      for (int i = 0; i < -power; ++i) *out++ = '0';
      for (int i = 0; i < n; ++i) *out++ = d[i];
    } else if (power < n) {
      for (int i = 0; i < power; ++i) *out++ = d[i];
      *out++ = '.';
      for (int i = power; i < n; ++i) *out++ = d[i];
    } else {
      for (int i = 0; i < n; ++i) *out++ = d[i];
      for (int i = n; i < power; ++i) *out++ = '0';
    }
  } else {
    *out++ = d[0];
    if (n > 1) {
      *out++ = '.';
      for (int i = 1; i < n; ++i) *out++ = d[i];
    }
    const int x = power - 1;
    *out++ = 'E';
    *out++ = x >= 0 ? '+' : '-';
    const int a = x >= 0 ? x : -x;
    *out++ = static_cast<char>('0' + a / 10);
    *out++ = static_cast<char>('0' + a % 10);
  }
  return std::string(buf, out);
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
  float v = 0.0f;
  const auto r = std::from_chars(hex.data(), hex.data() + hex.size(), v, std::chars_format::hex);
  if (r.ec != std::errc()) return false;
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

  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  std::uint32_t m = bits & 0x7fffff;
  int e;
  if (biased == 0) {
    e = -149;
  } else {
    m |= 0x800000;
    e = biased - 150;
  }

  std::uint64_t d17;
  int power;
  exactDigits17(m, e, d17, power);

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
  int n = 7;
  while (d7 % 10 == 0) {
    d7 /= 10;
    --n;
  }
  char digits[8];
  writeDigitsBackwards(static_cast<std::uint32_t>(d7), digits + n);
  return layOut(sign, digits, n, power, plain || plainFits(n, power));
}

}  // namespace

std::string formatMiles(float value) { return milesText(value, false); }

std::string formatMilesPlain(float value) { return milesText(value, true); }

bool readNumber(const std::string& text, float& value) {
  value = 0.0f;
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
  end = std::to_chars(end, buf + sizeof buf, scale).ptr;
  float v = 0.0f;
  const auto r = std::from_chars(buf, end, v, std::chars_format::scientific);
  if (r.ec == std::errc::result_out_of_range) return magnitude <= 0;
  if (r.ec != std::errc()) return true;
  value = finish(v, negative);
  return true;
}

float parseMiles(const std::string& text) {
  float value;
  return readNumber(text, value) ? value : 0.0f;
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

  const int plainLength = 1 + (power <= 0 ? 1 - power + n : power < n ? n + 1 : power);
  if (plainLength <= static_cast<int>(kWidth)) return layOut(sign, digits, n, power, true);

  // Exponent notation with the leading digits that fit: sign, digit, point,
  // three digits, "E" and a signed two-digit exponent. Rounded half up,
  // unless that would take a number past the largest or below the smallest
  // 32-bit value; then it is rounded the other way.
  constexpr int kFit = 4;
  if (n <= kFit) return layOut(sign, digits, n, power, false);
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
    std::string text = layOut(sign, d, k, p, false);
    float v;
    if (readNumber(text, v) && (v == 0.0f) == fullIsZero) return text;
  }
  return layOut(sign, digits, kFit, power, false);
}

}  // namespace trek
