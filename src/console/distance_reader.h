// Distances read from text: the number reader behind every typed and stored distance.
#pragma once

#include <string>

#include "console/plain_decimal.h"

namespace trek {

/// The number reader itself: false (and value 0) when the text cannot be read
/// as a number: a "%" or "&" after a number that does not allow it, or a
/// value beyond the 32-bit range.
bool readNumber(const std::string& text, float& value);
/// readNumber, telling also whether the number is written with an exponent
/// (a letter E or D after its digits).
bool readNumberForm(const std::string& text, float& value, bool& exponentForm);
/// parseMiles for a text that is not a plain decimal (see readPlainDecimal).
float parseOtherMiles(const std::string& text, bool& exponentForm);

/// The number at the start of text, rounded once to the nearest 32-bit
/// value, ties to even; 0 when the text holds no number or cannot be read,
/// and in place of a value below the smallest normal 32-bit value. Always
/// finite. exponentForm tells whether the number is written with an exponent.
/// The plain decimal, the form nearly every distance has, is read inline.
inline float parseMiles(const std::string& text, bool& exponentForm) {
  float value;
  if (readPlainDecimal(text, value)) {
    exponentForm = false;
    return value;
  }
  return parseOtherMiles(text, exponentForm);
}

inline float parseMiles(const std::string& text) {
  bool exponentForm;
  return parseMiles(text, exponentForm);
}

}  // namespace trek
