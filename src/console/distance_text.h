// Distances as decimal text: the seven-digit form the log and the report use, and the reader.
#pragma once

#include <string>

namespace trek {

/// A sign character ("-" or a blank) and at most seven significant digits,
/// in plain or exponent notation; 2 to 13 characters. The digits are those of
/// the exact value rounded half up to 16 and then to 7 significant digits.
/// Values the readers never give (infinities and NaN, reachable only by
/// arithmetic that overflows) are written " INF", "-INF" and " NAN".
std::string formatMiles(float value);

/// The same sign character and digits as formatMiles, always in plain
/// notation: no exponent, no zero before a leading point, zeros up to the
/// point of a large value (" 1.235E+09" is " 1235000000").
std::string formatMilesPlain(float value);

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

/// The form of a miles text kept in the log file's 10-character field: texts
/// of up to 10 characters as they are; longer (exponent) texts in plain
/// notation with the same digits where that fits, which reads back as the
/// same number, and otherwise in exponent notation with four significant
/// digits rounded half up.
std::string milesForLogFile(const std::string& miles);

}  // namespace trek
