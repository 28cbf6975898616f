// Quick ways to the commonest distance texts: simple readings as one exact division, and the
// seven digits of formatMiles checked in 128-bit integers instead of worked out digit by digit.
#include "export/quick_miles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace trek {
namespace {

using Wide = unsigned __int128;

/// The powers of ten that are exact 32-bit values.
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

/// 10^k as a 64-bit whole number, k from 0 to 19.
constexpr uint64_t kTens[] = {1ull,
                              10ull,
                              100ull,
                              1000ull,
                              10000ull,
                              100000ull,
                              1000000ull,
                              10000000ull,
                              100000000ull,
                              1000000000ull,
                              10000000000ull,
                              100000000000ull,
                              1000000000000ull,
                              10000000000000ull,
                              100000000000000ull,
                              1000000000000000ull,
                              10000000000000000ull,
                              100000000000000000ull,
                              1000000000000000000ull,
                              10000000000000000000ull};

Wide tenTo(int k) { return k < 20 ? Wide{kTens[k]} : Wide{kTens[19]} * kTens[k - 19]; }

/// 10^k as a double for k from -14 to 22: exact from 0 up, the nearest double below 0.
constexpr double kDoubleTens[] = {1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5,
                                  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,  1e2,  1e3,  1e4,  1e5,
                                  1e6,   1e7,   1e8,   1e9,   1e10,  1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16,  1e17,  1e18,  1e19,  1e20,  1e21, 1e22};
double doubleTenTo(int k) { return kDoubleTens[k + 14]; }

/// The eight decimal digits of n below 10^8, the first in the lowest byte: four digits to a
/// 32-bit lane, two to a 16-bit lane, one to a byte, each split in all lanes at once by a
/// multiplication that divides exactly below its bound.
uint64_t eightDigits(uint32_t n) {
  const uint64_t lanes = uint64_t{n / 10000} | (uint64_t{n % 10000} << 32);
  const uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Fu;
  const uint64_t pairs = hundreds | ((lanes - hundreds * 100) << 16);
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;
  return (tens | ((pairs - tens * 10) << 8)) + 0x3030303030303030u;
}

char* putDigits(uint32_t digits, int count, char* out) {
  const uint64_t all = eightDigits(digits);
  char bytes[8];
  std::memcpy(bytes, &all, sizeof bytes);
  std::memcpy(out, bytes + 8 - count, static_cast<size_t>(count));
  return out + count;
}

/// Plain notation of the digits: a point, zeros and the digits below 1; the
/// digits with a point among them; the digits and zeros up to the point.
/// leadingZero puts a zero before a leading point.
char* putPlain(const MilesDigits& d, bool leadingZero, char* out) {
  char digits[8];
  putDigits(d.digits, d.count, digits);
  const int n = d.count;
  if (d.power <= 0) {
    if (leadingZero) *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', static_cast<size_t>(-d.power));
    out += -d.power;
    std::memcpy(out, digits, static_cast<size_t>(n));
    return out + n;
  }
  if (d.power < n) {
    std::memcpy(out, digits, static_cast<size_t>(d.power));
    out += d.power;
    *out++ = '.';
    std::memcpy(out, digits + d.power, static_cast<size_t>(n - d.power));
    return out + (n - d.power);
  }
  std::memcpy(out, digits, static_cast<size_t>(n));
  out += n;
  std::memset(out, '0', static_cast<size_t>(d.power - n));
  return out + (d.power - n);
}

}  // namespace

bool plainNumber(std::string_view text, PlainNumber& number) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == ' ') ++p;
  const size_t blanks = static_cast<size_t>(p - text.data());
  bool negative = false;
  const bool sign = p != end && (*p == '-' || *p == '+');
  if (sign) negative = *p++ == '-';
  uint64_t whole = 0;
  const char* const first = p;
  while (p != end && static_cast<unsigned char>(*p - '0') < 10) whole = whole * 10 + (*p++ - '0');
  int digits = static_cast<int>(p - first);
  int places = 0;
  const bool point = p != end && *p == '.';
  char last = 0;
  if (point) {
    const char* const fraction = ++p;
    while (p != end && static_cast<unsigned char>(*p - '0') < 10) {
      last = *p;
      whole = whole * 10 + (*p++ - '0');
    }
    places = static_cast<int>(p - fraction);
    digits += places;
  }
  while (p != end && *p == ' ') ++p;
  if (p != end || digits > 19) return false;
  const bool signCharacter = (blanks == 1 && !sign) || (blanks == 0 && negative);
  const bool formatted =
      signCharacter && (first == end || *first != '0') && (!point || (places > 0 && last != '0'));
  number = {whole, places, digits, negative, formatted};
  return true;
}

bool quickNumber(std::string_view text, float& value) {
  PlainNumber number;
  return plainNumber(text, number) &&
         quickValue(number.whole, number.places, number.negative, value);
}

bool quickValue(uint64_t whole, int places, bool negative, float& value) {
  if (whole == 0) {  // no digit, or zeros alone: 0 whatever the sign
    value = 0.0f;
    return true;
  }
  float v;
  if (whole <= (1u << 24) && places <= 10) {
    // The whole number and the power of ten are exact 32-bit values: one division rounds once.
    v = static_cast<float>(whole) / kExactPowersOfTen[places];
  } else if (whole < (uint64_t{1} << 53) && places <= 22) {
    // Exact 64-bit values, one division: the nearest double. Its nearest float is the nearest
    // to the exact value too, unless the double lies just halfway between two floats.
    const double q = static_cast<double>(whole) / doubleTenTo(places);
    uint64_t bits;
    std::memcpy(&bits, &q, sizeof bits);
    if ((bits & ((uint64_t{1} << 29) - 1)) == (uint64_t{1} << 28)) return false;
    v = static_cast<float>(q);
  } else {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

namespace {

/// The power P with 10^(P-1) <= x < 10^P, for x of this biased binary
/// exponent: from the binary exponent (1233 / 4096 is about log10 2), then
/// one comparison.
int decimalPower(int biased, double x) {
  const int power = (((biased - 127) * 1233) >> 12) + 1;
  return x >= doubleTenTo(power) ? power + 1 : power;
}

/// Whether the value of these bits, times 10^shift, rounds to d exactly:
/// with W = 2 x 10^9 x V = mantissa x 10^(9 + shift) x 2^(exponent + 1), it
/// does when (2d - 1) 10^9 - 1 <= W < (2d + 1) 10^9 - 1 and 2 x 10^15 <= W < 2 x 10^16.
bool roundsExactlyTo(uint64_t d, uint32_t bits, int shift) {
  if (d < kTens[6] || d > kTens[7]) return false;
  const uint64_t mantissa = (bits & 0x7FFFFF) | 0x800000;
  const int exponent =
      static_cast<int>((bits >> 23) & 0xFF) - 150;  // |value| = mantissa x 2^exponent
  const uint64_t low = std::max((2 * d - 1) * kTens[9] - 1, 2 * kTens[15]);
  const uint64_t high = std::min((2 * d + 1) * kTens[9] - 1, 2 * kTens[16]);
  const Wide a = Wide{mantissa} * tenTo(9 + shift);
  const int b = exponent + 1;
  const Wide w = b >= 0 ? a << b : a;
  const int up = b >= 0 ? 0 : -b;
  return w >= Wide{low} << up && w < Wide{high} << up;
}

/// The seven digits d (10^6 to 10^7, the latter rounded up to the next power
/// of ten) of a value of this power, without trailing zeros.
MilesDigits sevenDigits(uint64_t d, int power, bool negative) {
  MilesDigits result;
  result.negative = negative;
  if (d == kTens[7]) {
    result.digits = 1;
    result.count = 1;
    result.power = power + 1;
    return result;
  }
  uint32_t digits = static_cast<uint32_t>(d);
  int count = 7;
  while (digits % 10 == 0) {
    digits /= 10;
    --count;
  }
  result.digits = digits;
  result.count = count;
  result.power = power;
  return result;
}

}  // namespace

bool quickMilesDigits(float value, MilesDigits& out) {
  if (value == 0.0f) {
    out = MilesDigits{};
    return true;
  }
  const double x = std::fabs(static_cast<double>(value));
  if (!(x >= 1e-7 && x < 1e9)) return false;  // NaN and infinities too
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int power = decimalPower(static_cast<int>((bits >> 23) & 0xFF), x);
  // formatMiles rounds the exact value V = x 10^shift half up to nine
  // decimals, and that half up to a whole number: the result is
  // d = floor(V + 0.5 + 0.5 x 10^-9), for 10^6 <= V < 10^7.
  const int shift = 7 - power;  // from -2 to 13
  const double scaled = shift >= 0 ? x * doubleTenTo(shift) : x / doubleTenTo(-shift);
  const double z = scaled + (0.5 + 0.5e-9);
  const uint64_t d = static_cast<uint64_t>(z);  // z is above 0: its whole part is its floor
  // scaled is V within a rounding, 2^-53 V, and z is V + 0.5 + 0.5 x 10^-9 within
  // 2.3 x 10^-9 all told: away from the ends of the range and from a whole
  // number, floor(z) is d. Otherwise d is checked exactly.
  const double fraction = z - static_cast<double>(d);
  const bool clear =
      scaled >= 1e6 + 1 && scaled <= 1e7 - 1 && fraction >= 3e-9 && fraction <= 1 - 3e-9;
  if (!clear && !roundsExactlyTo(d, bits, shift)) return false;
  out = sevenDigits(d, power, value < 0.0f);
  return true;
}

bool textMilesDigits(const PlainNumber& text, float value, MilesDigits& out) {
  if (text.whole == 0 || value == 0.0f) return false;
  uint64_t digits = text.whole;
  int zeros = 0;
  while (digits % 10 == 0) {
    digits /= 10;
    ++zeros;
  }
  if (digits >= kTens[7]) return false;
  int count = 1;
  while (count < 7 && digits >= kTens[count]) ++count;
  // The text is 0.d1...dn x 10^power.
  const int power = count + zeros - text.places;
  if (power < -6 || power > 9) return false;
  // value has the text's power, and lies within half a unit of its last place
  // from it: within half its own ulp, and the ulp below 10^(power - 7) by a
  // margin. Its exact value V at seven digits before the point is then within
  // 0.5 - 2 x 10^-9 of the digits: rounded half up at nine decimals and then
  // to a whole number, as formatMiles rounds, it gives them back.
  const double x = std::fabs(static_cast<double>(value));
  if (!(x >= doubleTenTo(power - 1) && x < doubleTenTo(power))) return false;
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const uint64_t ulpBits = static_cast<uint64_t>(biased - 150 + 1023) << 52;
  double ulp;
  std::memcpy(&ulp, &ulpBits, sizeof ulp);
  if (!(ulp < doubleTenTo(power - 7) * (1 - 4e-9))) return false;
  out.digits = static_cast<uint32_t>(digits);
  out.count = count;
  out.power = power;
  out.negative = value < 0.0f;
  return true;
}

size_t formatMilesDigits(const MilesDigits& d, char* out) {
  char* at = out;
  *at++ = d.negative ? '-' : ' ';
  if (d.count == 0) {
    *at++ = '0';
    return static_cast<size_t>(at - out);
  }
  // Plain while the last digit stands at the seventh decimal or above and the number is below
  // 10,000,000.
  if (d.power - d.count >= -7 && d.power <= 7) {
    at = putPlain(d, false, at);
    return static_cast<size_t>(at - out);
  }
  char digits[8];
  putDigits(d.digits, d.count, digits);
  *at++ = digits[0];
  if (d.count > 1) {
    *at++ = '.';
    std::memcpy(at, digits + 1, static_cast<size_t>(d.count - 1));
    at += d.count - 1;
  }
  const int x = d.power - 1;
  *at++ = 'E';
  *at++ = x >= 0 ? '+' : '-';
  const int magnitude = x >= 0 ? x : -x;
  *at++ = static_cast<char>('0' + magnitude / 10);
  *at++ = static_cast<char>('0' + magnitude % 10);
  return static_cast<size_t>(at - out);
}

size_t plainMilesDigits(const MilesDigits& d, char* out) {
  if (d.count == 0) {
    out[0] = '0';
    return 1;
  }
  char* at = out;
  if (d.negative) *at++ = '-';
  at = putPlain(d, true, at);
  return static_cast<size_t>(at - out);
}

}  // namespace trek
