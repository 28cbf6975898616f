// Distances as text: the seven-digit writer and the log file's 10-character form.
#include "console/distance_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/distance_reader.h"

namespace trek {
namespace {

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

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
