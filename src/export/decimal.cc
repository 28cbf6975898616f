// Exact decimal numbers: digit by digit sums, products and rounding.
#include "export/decimal.h"

#include <algorithm>

namespace trek {
namespace {

using Digits = std::vector<std::uint8_t>;

/// Compares two magnitudes of the same scale, least significant digit first.
std::strong_ordering compareMagnitudes(const Digits& a, const Digits& b) {
  // A longer magnitude is the larger one only because neither has leading zeros; callers pass
  // trimmed values, and widen adds zeros at the low end only.
  if (a.size() != b.size()) return a.size() <=> b.size();
  // Runs from the most significant digit, at the back, down to index 0; the first difference
  // decides.
  for (size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] <=> b[i];
  }
  return std::strong_ordering::equal;
}

/// a + b, both of the same scale.
Digits addMagnitudes(const Digits& a, const Digits& b) {
  // One digit more than the longer operand, for a last carry as in 99 + 1. Without one it stays a
  // leading zero, which the caller has to drop.
  Digits sum(std::max(a.size(), b.size()) + 1, 0);
  int carry = 0;
  for (size_t i = 0; i < sum.size(); ++i) {
    const int d = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
    sum[i] = static_cast<std::uint8_t>(d % 10);
    carry = d / 10;
  }
  return sum;
}

/// a - b, both of the same scale, a not below b.
Digits subtractMagnitudes(const Digits& a, const Digits& b) {
  // As a is not below b, no borrow is left at the end. 100 - 1 gives the digits 9, 9, 0 from the
  // low end, so leading zeros can remain here too.
  Digits difference(a.size(), 0);
  int borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int d = a[i] - borrow - (i < b.size() ? b[i] : 0);
    borrow = d < 0 ? 1 : 0;
    difference[i] = static_cast<std::uint8_t>(d + 10 * borrow);
  }
  return difference;
}

}  // namespace

// Works on a local value and assigns it at the end, so a refused text leaves value untouched.
// "-12.50" is collected as 1250 with scale 2 and trimmed to 125 with scale 1.
bool Decimal::parse(std::string_view text, Decimal& value) {
  Decimal parsed;
  size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    parsed.negative_ = true;
    ++i;
  }
  bool point = false;
  bool digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      parsed.digits_.push_back(static_cast<std::uint8_t>(c - '0'));
      if (point) ++parsed.scale_;
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Refuses "", "-" and ".", which get through the loop without a digit.
  if (!digit) return false;
  std::reverse(parsed.digits_.begin(), parsed.digits_.end());
  parsed.trim();
  value = parsed;
  return true;
}

// Brings a value to its single form, which the other methods count on. Low zeros go only while
// they are behind the point: 0.50 becomes the digit 5 with scale 1, but 100 keeps its zeros
// because its scale is 0.
void Decimal::trim() {
  while (!digits_.empty() && digits_.back() == 0) digits_.pop_back();
  size_t low = 0;
  while (low < digits_.size() && static_cast<int>(low) < scale_ && digits_[low] == 0) ++low;
  digits_.erase(digits_.begin(), digits_.begin() + static_cast<std::ptrdiff_t>(low));
  scale_ -= static_cast<int>(low);
  // Zero has no sign and no scale. A negative zero would compare as less than zero, since the
  // comparison looks at signs first.
  if (digits_.empty()) {
    negative_ = false;
    scale_ = 0;
  }
}

void Decimal::widen(int places) {
  if (places <= scale_) return;
  // Zeros at the low end raise the digits by the same power of ten as the scale, so 2.5 widened to
  // 3 places is 2500 with scale 3. Zero keeps its empty digits.
  if (!digits_.empty()) digits_.insert(digits_.begin(), static_cast<size_t>(places - scale_), 0);
  scale_ = places;
}

Decimal& Decimal::operator+=(const Decimal& other) {
  // A copy, because widening must not change other; it also makes x += x work.
  Decimal b = other;
  const int scale = std::max(scale_, b.scale_);
  widen(scale);
  b.widen(scale);
  if (negative_ == b.negative_) {
    digits_ = addMagnitudes(digits_, b.digits_);
  } else if (compareMagnitudes(digits_, b.digits_) >= 0) {
    digits_ = subtractMagnitudes(digits_, b.digits_);
  } else {
    // The smaller magnitude is taken from the larger, whose sign wins: 2.5 + -4 becomes 40 - 25 at
    // scale 1, so -1.5.
    digits_ = subtractMagnitudes(b.digits_, digits_);
    negative_ = b.negative_;
  }
  trim();
  return *this;
}

Decimal Decimal::operator*(const Decimal& other) const {
  Decimal product;
  if (digits_.empty() || other.digits_.empty()) return product;
  // Partial products are summed by column first and carried afterwards. A column gets at most 81
  // from each pair of digits, hence the wider type.
  std::vector<unsigned> sums(digits_.size() + other.digits_.size() + 1, 0);
  for (size_t i = 0; i < digits_.size(); ++i) {
    for (size_t j = 0; j < other.digits_.size(); ++j) sums[i + j] += digits_[i] * other.digits_[j];
  }
  unsigned carry = 0;
  for (unsigned& s : sums) {
    s += carry;
    product.digits_.push_back(static_cast<std::uint8_t>(s % 10));
    carry = s / 10;
  }
  product.negative_ = negative_ != other.negative_;
  // The scales add up: 0.5 * 0.4 is 20 with scale 2, which trim turns into 0.2.
  product.scale_ = scale_ + other.scale_;
  product.trim();
  return product;
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
  if (negative_ != other.negative_) {
    return negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  // The magnitudes digit by digit from the top, each digit at its place: place p of a value
  // is its digit (p + scale) from the least significant one.
  const auto digitAt = [](const Decimal& d, int place) {
    const int i = place + d.scale_;
    // Places beyond either end count as 0, so values of different scales compare without being
    // widened.
    return i >= 0 && i < static_cast<int>(d.digits_.size()) ? d.digits_[static_cast<size_t>(i)] : 0;
  };
  const int top = std::max(static_cast<int>(digits_.size()) - scale_,
                           static_cast<int>(other.digits_.size()) - other.scale_);
  const int bottom = -std::max(scale_, other.scale_);
  std::strong_ordering magnitude = std::strong_ordering::equal;
  for (int place = top; place-- > bottom && magnitude == 0;) {
    magnitude = digitAt(*this, place) <=> digitAt(other, place);
  }
  // Between two negative values the larger magnitude is the smaller value; putting 0 on the left
  // reverses the ordering.
  return negative_ ? 0 <=> magnitude : magnitude;
}

std::string Decimal::rounded(int places) const {
  Decimal r = *this;
  r.widen(places);
  if (r.scale_ > places) {
    // Half away from zero: the magnitude gets a 5 at the first digit dropped,
    // and what is left behind the last kept digit goes.
    const size_t cut = static_cast<size_t>(r.scale_ - places);
    // With 2.345 and 2 places, cut is 1: 2345 + 5 is 2350, and dropping one digit leaves 2.35. The
    // sign plays no part, so -0.05 to one place gives -0.1.
    Digits half(cut, 0);
    half.back() = 5;
    Digits d = addMagnitudes(r.digits_, half);
    d.erase(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(cut));
    r.digits_ = d;
    r.scale_ = places;
  }
  while (!r.digits_.empty() && r.digits_.back() == 0) r.digits_.pop_back();
  // Tested after the leading zeros are gone, so -0.04 rounded to one place prints "0.0" without a
  // sign.
  std::string out = r.digits_.empty() || !r.negative_ ? "" : "-";
  const int size = static_cast<int>(r.digits_.size());
  // At least places + 1 digits are written, which puts a zero before the point of 0.05. With
  // places 0 the point is never reached.
  for (int i = std::max(size, places + 1); i-- > 0;) {
    if (i == places - 1) out += '.';
    out += static_cast<char>('0' + (i < size ? r.digits_[static_cast<size_t>(i)] : 0));
  }
  return out;
}

std::string Decimal::text() const { return rounded(scale_); }

bool decimalUnits(std::string_view text, __int128& units) {
  const bool negative = !text.empty() && text[0] == '-';
  int64_t whole = 0;
  int digits = 0;
  int places = -1;  // digits behind the point, once there is one
  for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (places >= 0) ++places;
      // Eighteen digits, leading zeros included, keep whole below 10^18 and so inside int64_t.
      if (++digits > 18 || places > kUnitPlaces) return false;
      whole = whole * 10 + (c - '0');
    } else if (c == '.' && places < 0) {
      places = 0;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  static constexpr int64_t kTens[] = {
      1,        10,        100,        1000,        10000,        100000,       1000000,
      10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000};
  // "0.655" has whole 655 and 3 places, so it is multiplied by 10^9. The product can come near
  // 10^30, which needs the 128-bit type.
  const __int128 magnitude =
      static_cast<__int128>(whole) * kTens[kUnitPlaces - std::max(places, 0)];
  units = negative ? -magnitude : magnitude;
  return true;
}

Decimal unitsValue(__int128 units) {
  Decimal value;
  value.negative_ = units < 0;
  // Negated as unsigned, which is defined even for the lowest __int128.
  unsigned __int128 magnitude = value.negative_ ? -static_cast<unsigned __int128>(units)
                                                : static_cast<unsigned __int128>(units);
  // Eighteen digits at a time by one wide division, each of them by narrow ones.
  constexpr uint64_t kEighteen = 1'000'000'000'000'000'000;
  while (magnitude != 0) {
    uint64_t part = static_cast<uint64_t>(magnitude % kEighteen);
    magnitude /= kEighteen;
    // While higher digits remain, a group is written with all its 18 digits, zeros included; the
    // topmost group stops at its last nonzero digit.
    for (int i = 0; i < 18 && (part != 0 || magnitude != 0); ++i) {
      value.digits_.push_back(static_cast<std::uint8_t>(part % 10));
      part /= 10;
    }
  }
  value.scale_ = kUnitPlaces;
  value.trim();
  return value;
}

// Tries the quick whole-number route first; a text too long or too fine for it is parsed into a
// Decimal.
bool ExactSum::add(std::string_view text) {
  __int128 units;
  if (decimalUnits(text, units)) {
    addUnits(units);
    return true;
  }
  Decimal value;
  if (!Decimal::parse(text, value)) return false;
  rest_ += value;
  return true;
}

// Leaves the total as it was. Called from addUnits once units_ is past 10^36, so with addends of
// at most 10^36 it never gets beyond 2 * 10^36.
void ExactSum::spill() {
  rest_ += unitsValue(units_);
  units_ = 0;
}

Decimal ExactSum::value() const {
  Decimal sum = rest_;
  if (units_ != 0) sum += unitsValue(units_);
  return sum;
}

Decimal decimalValue(const std::string& text) {
  Decimal value;
  // The result can be ignored: a refused text leaves value at its initial zero.
  Decimal::parse(text, value);
  return value;
}

Decimal decimalDifference(const Decimal& a, const Decimal& b) {
  Decimal minusOne;
  Decimal::parse("-1", minusOne);
  Decimal d = a;
  // Subtracts by adding b times -1; a zero b stays an unsigned zero.
  d += b * minusOne;
  return d;
}

}  // namespace trek
