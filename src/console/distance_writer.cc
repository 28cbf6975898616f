// Distances as text: the seven-digit writer and the log file's 10-character form.
#include "console/distance_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/distance_reader.h"

namespace trek {
namespace {

constexpr std::uint64_t kTen16 = 10'000'000'000'000'000ULL;

/// A positive finite value as an odd whole number times 2^q.
std::uint64_t oddMantissa(float v, int& q) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  std::uint64_t m = bits & 0x7fffff;
  q = -149;
  if (biased != 0) {
    m |= 0x800000;
    q = biased - 150;
  }
  while ((m & 1) == 0) {
    m >>= 1;
    ++q;
  }
  return m;
}

/// A whole number in base 10^9, lowest limb first, with room for the largest
/// a float's digits need: a mantissa times 2^104, or times 5^149.
class WholeDecimal {
 public:
  explicit WholeDecimal(std::uint64_t m)
      : limbs_{m % kBase, m / kBase}, count_(m < kBase ? 1 : 2) {}

  void timesPowerOfTwo(int k) {
    for (; k > 0; k -= 29) multiply(std::uint64_t{1} << std::min(k, 29));
  }

  void timesPowerOfFive(int k) {
    constexpr std::uint64_t kFivePowers[] = {
        1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625, 48828125, 244140625};
    for (; k > 0; k -= 12) multiply(kFivePowers[std::min(k, 12)]);
  }

  /// The first 17 digits, cut off (zeros after the last), and in count how
  /// many digits the number has.
  std::uint64_t leading17(int& count) const {
    // The top limb's digits, then nine of each limb below it.
    char text[32];
    int n = static_cast<int>(std::to_chars(text, text + 10, limbs_[count_ - 1]).ptr - text);
    count = n + 9 * (count_ - 1);
    for (int i = count_ - 2; i >= 0 && n < 17; --i) {
      std::uint64_t limb = limbs_[i];
      for (int k = 8; k >= 0; --k) {
        text[n + k] = static_cast<char>('0' + limb % 10);
        limb /= 10;
      }
      n += 9;
    }
    std::uint64_t digits = 0;
    for (int i = 0; i < 17; ++i) {
      digits = digits * 10 + (i < n ? static_cast<std::uint64_t>(text[i] - '0') : 0);
    }
    return digits;
  }

 private:
  static constexpr std::uint64_t kBase = 1'000'000'000;

  void multiply(std::uint64_t by) {
    std::uint64_t carry = 0;
    for (int i = 0; i < count_; ++i) {
      const std::uint64_t x = limbs_[i] * by + carry;
      limbs_[i] = x % kBase;
      carry = x / kBase;
    }
    while (carry != 0) {
      limbs_[count_++] = carry % kBase;
      carry /= kBase;
    }
  }

  std::uint64_t limbs_[16];
  int count_;
};

/// The first 17 significant digits of the exact value of v (finite, above 0),
/// cut off (not rounded), and the power of ten P with v = 0.d1d2... * 10^P. The value is
/// m * 2^q; its digits are those of the whole number m * 2^q, or m * 5^-q for q below 0
/// (then v is that number times 10^q).
void exactDigits17(float v, std::uint64_t& digits, int& power) {
  int q;
  WholeDecimal whole(oddMantissa(v, q));
  if (q > 0) {
    whole.timesPowerOfTwo(q);
  } else {
    whole.timesPowerOfFive(-q);
  }
  int count;
  digits = whole.leading17(count);
  power = count + std::min(q, 0);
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

namespace {

/// A text of the seven-digit form in exponent notation, taken apart.
struct ExponentText {
  char sign;        ///< the sign character, a blank or "-"
  char digits[16];  ///< the significant digits, no zero before or after them
  int count;        ///< how many digits
  int power;        ///< the power of ten P with the value 0.d1d2... * 10^P

  std::string_view written() const { return {digits, static_cast<std::size_t>(count)}; }
};

/// Takes apart a text of the sign character, digits with at most one point,
/// "E", the exponent's sign and two digits; false for any other text.
bool readExponentText(const std::string& miles, ExponentText& e) {
  e.sign = miles[0];
  if (e.sign != ' ' && e.sign != '-') return false;
  e.count = 0;
  int beforePoint = 0;
  bool sawPoint = false;
  std::size_t i = 1;
  for (; i < miles.size() && miles[i] != 'E'; ++i) {
    const char c = miles[i];
    if (c == '.' && !sawPoint) {
      sawPoint = true;
    } else if (isDigit(c) && e.count < 15) {
      if (e.count == 0 && c == '0') {
        if (sawPoint) --beforePoint;
        continue;
      }
      e.digits[e.count++] = c;
      if (!sawPoint) ++beforePoint;
    } else {
      return false;
    }
  }
  if (e.count == 0 || i + 4 != miles.size()) return false;
  const char expSign = miles[i + 1];
  if ((expSign != '+' && expSign != '-') || !isDigit(miles[i + 2]) || !isDigit(miles[i + 3])) {
    return false;
  }
  const int x = (miles[i + 2] - '0') * 10 + (miles[i + 3] - '0');
  e.power = beforePoint + (expSign == '+' ? x : -x);
  while (e.count > 1 && e.digits[e.count - 1] == '0') --e.count;
  return true;
}

/// Significant digits in the log file's exponent notation: sign, digit,
/// point, three digits, "E" and a signed two-digit exponent.
constexpr int kLogFileDigits = 4;

/// The exponent notation of the text's first digits that fit, cut off or
/// rounded up (a carry out of the first digit raising the power of ten),
/// without trailing zeros.
std::string fittedExponent(const ExponentText& e, bool roundUp) {
  char d[kLogFileDigits];
  std::memcpy(d, e.digits, kLogFileDigits);
  int k = kLogFileDigits;
  int p = e.power;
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
  return exponentMiles(e.sign, std::string_view(d, static_cast<std::size_t>(k)), p);
}

/// The exponent notation of the text with the digits that fit, rounded half
/// up, unless that would take the number past the largest or below the
/// smallest 32-bit value; then it is rounded the other way.
std::string shortExponent(const std::string& miles, const ExponentText& e) {
  if (e.count <= kLogFileDigits) return exponentMiles(e.sign, e.written(), e.power);
  const bool fullIsZero = parseMiles(miles) == 0.0f;
  const bool up = e.digits[kLogFileDigits] >= '5';
  for (const bool roundUp : {up, !up}) {
    std::string text = fittedExponent(e, roundUp);
    float v;
    if (readNumber(text, v) && (v == 0.0f) == fullIsZero) return text;
  }
  return exponentMiles(e.sign, e.written().substr(0, kLogFileDigits), e.power);
}

}  // namespace

std::string milesForLogFile(const std::string& miles) {
  constexpr std::size_t kWidth = 10;
  if (miles.size() <= kWidth) return miles;
  ExponentText e;
  if (!readExponentText(miles, e)) return miles.substr(0, kWidth);
  std::string plain = plainMiles(e.sign, e.written(), e.power);
  if (plain.size() <= kWidth) return plain;
  return shortExponent(miles, e);
}

}  // namespace trek
