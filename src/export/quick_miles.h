// Quick ways to the commonest distance texts for exports of many records, each answering only
// when it gives exactly what the number reader and formatMiles give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trek {

/// The value readNumber gives text, for a text of blanks, an optional sign,
/// digits with at most one point, and blanks: of up to 19 digits that make a
/// whole number below 2^53, with up to 22 of them behind the point. False for
/// any other text, and for the rare value whose rounding needs more than one
/// division: the number reader decides those.
bool quickNumber(std::string_view text, float& value);

/// A text of blanks, an optional sign, digits with at most one point, and
/// blanks, as whole x 10^-places.
struct PlainNumber {
  uint64_t whole = 0;  ///< the digits, the point left out
  int places = 0;      ///< the digits behind the point
  int digits = 0;      ///< all the digits, leading zeros too
  bool negative = false;
  /// Written as formatMiles writes plain notation: one sign character (a
  /// blank or "-") and nothing else before the digits, no zero before them,
  /// and a point only with digits after it, the last of them not 0.
  bool formatted = false;
};

/// Reads a text of that shape of up to 19 digits; false for any other.
bool plainNumber(std::string_view text, PlainNumber& number);

/// The nearest 32-bit value to whole x 10^-places, when one exact division
/// finds it: false for whole of 2^53 and more, more than 22 places, or the
/// rare value that lies too near halfway between two 32-bit values.
bool quickValue(uint64_t whole, int places, bool negative, float& value);

/// The digits of a distance as formatMiles writes them: value is about
/// 0.d1...dn x 10^power, with n of 1 to 7 digits and no trailing zero (n is 0
/// for zero).
struct MilesDigits {
  uint32_t digits = 0;
  int count = 0;
  int power = 0;
  bool negative = false;
};

/// The digits formatMiles writes for value. False when the quick way cannot
/// be sure of them: magnitudes from 10^9 up and below 10^-7, and values a
/// hair's breadth from a rounding boundary; formatMiles decides those.
bool quickMilesDigits(float value, MilesDigits& digits);

/// The digits formatMiles writes for value, the 32-bit value nearest to the
/// number text is, taken from the text itself: false when the text has more
/// than seven significant digits, or when value lies too far from it for its
/// seven digits to be sure (quickMilesDigits decides those).
bool textMilesDigits(const PlainNumber& text, float value, MilesDigits& digits);

/// The longest text the writers below make.
constexpr size_t kMilesTextRoom = 48;

/// The text formatMiles makes of these digits: a sign character ("-" or a
/// blank), then plain notation when it fits and exponent notation otherwise.
/// Returns its length.
size_t formatMilesDigits(const MilesDigits& digits, char* out);

/// The export's plain decimal of these digits: no exponent and no blanks, a
/// zero before a leading point and a minus sign for a negative. Returns its length.
size_t plainMilesDigits(const MilesDigits& digits, char* out);

}  // namespace trek
