// Distances read from text: the number reader behind every typed and stored distance.
#pragma once

#include <string>

namespace trek {

/// The number at the start of text, rounded once to the nearest 32-bit
/// value, ties to even; 0 when the text holds no number or cannot be read,
/// and in place of a value below the smallest normal 32-bit value. Always
/// finite.
float parseMiles(const std::string& text);
/// parseMiles, telling also whether the number is written with an exponent
/// (a letter E or D after its digits).
float parseMiles(const std::string& text, bool& exponentForm);

/// The number reader itself: false (and value 0) when the text cannot be read
/// as a number: a "%" or "&" after a number that does not allow it, or a
/// value beyond the 32-bit range.
bool readNumber(const std::string& text, float& value);

}  // namespace trek
