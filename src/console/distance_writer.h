// Distances written as text: the seven-digit form the screens, the report and the export show,
// and the form the log file's 10-character miles field keeps.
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

/// The form of a miles text kept in the log file's 10-character field: texts
/// of up to 10 characters as they are; longer (exponent) texts in plain
/// notation with the same digits where that fits, which reads back as the
/// same number, and otherwise in exponent notation with four significant
/// digits rounded half up.
std::string milesForLogFile(const std::string& miles);

}  // namespace trek
