// Exact decimal numbers, for sums of distances and amounts that must not drift.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trek {

/// A decimal number held exactly: its digits and how many of them stand
/// behind the point. Sums and products lose nothing.
class Decimal;

/// The value of a whole number of 10^-12.
Decimal unitsValue(__int128 units);

class Decimal {
 public:
  /// Zero.
  Decimal() = default;

  /// Reads an optional minus sign, digits and at most one point with digits
  /// on at least one side ("-12.5", "0.655", ".5", "7."); false for anything
  /// else, value untouched.
  static bool parse(std::string_view text, Decimal& value);

  Decimal& operator+=(const Decimal& other);
  Decimal operator*(const Decimal& other) const;
  std::strong_ordering operator<=>(const Decimal& other) const;
  bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }

  bool isZero() const { return digits_.empty(); }

  /// The value rounded half away from zero to places digits behind the point,
  /// always with that many ("12.3", "0.0"; no minus sign on a zero).
  std::string rounded(int places) const;
  /// The value as it is: a zero before the point, no trailing zeros behind
  /// it and no point after a whole number ("-0.25", "100", "0").
  std::string text() const;

 private:
  friend Decimal unitsValue(__int128 units);

  /// Drops zeros that change nothing: leading ones and trailing ones behind the point.
  void trim();
  /// Gives the value at least places digits behind the point.
  void widen(int places);

  bool negative_ = false;
  std::vector<std::uint8_t> digits_;  ///< least significant first; empty for zero
  int scale_ = 0;                     ///< digits behind the point
};

/// The places of the whole numbers that quick sums and comparisons take decimals as: 10^-12.
constexpr int kUnitPlaces = 12;

/// A plain decimal text (an optional minus sign, digits and at most one
/// point) of up to 18 digits with up to 12 of them behind the point, as a
/// whole number of 10^-12; false for any other text.
bool decimalUnits(std::string_view text, __int128& units);

/// A running sum of plain decimal texts, exact to the last digit. Figures of
/// up to 18 digits with up to 12 behind the point (every distance the export
/// writes below 10^6 miles) are added as whole numbers of 10^-12; any other
/// goes into a Decimal.
class ExactSum {
 public:
  /// Adds a plain decimal text (an optional minus sign, digits and at most
  /// one point); false, nothing added, for any other text.
  bool add(std::string_view text);
  /// Adds a whole number of 10^-12 of at most 10^36.
  void addUnits(__int128 units) {
    units_ += units;
    if (units_ > kSpillAt || units_ < -kSpillAt) spill();
  }
  /// Adds an exact value.
  void add(const Decimal& value) { rest_ += value; }
  /// Adds another sum.
  ExactSum& operator+=(const ExactSum& other) {
    if (!other.rest_.isZero()) rest_ += other.rest_;
    addUnits(other.units_);
    return *this;
  }
  /// The sum so far.
  Decimal value() const;
  /// The sum as a whole number of 10^-12, when it is one that has not grown past 10^36.
  bool inUnits(__int128& units) const {
    units = units_;
    return rest_.isZero();
  }

 private:
  /// Moves the whole-number part into the Decimal.
  void spill();

  /// Past this many units the sum goes into the Decimal, long before 2^127.
  static constexpr __int128 kSpillAt =
      static_cast<__int128>(1'000'000'000'000'000'000) * 1'000'000'000'000'000'000;
  __int128 units_ = 0;  ///< in 10^-12
  Decimal rest_;
};

/// The value of a plain decimal text; 0 for a text that is not one.
Decimal decimalValue(const std::string& text);
/// a minus b, exactly.
Decimal decimalDifference(const Decimal& a, const Decimal& b);

}  // namespace trek
