// Distances as decimal text: the seven-digit form the log and the report use, and the reader.
#pragma once

#include <string>

namespace trek {

/// A sign character ("-" or a blank) and at most seven significant digits,
/// in plain or exponent notation; 2 to 13 characters.
std::string formatMiles(float value);

/// The number at the start of text, rounded once to the nearest 32-bit
/// value; 0 when the text holds no number or cannot be read.
float parseMiles(const std::string& text);

/// The number reader itself: false (and value 0) when the text cannot be read
/// as a number: a "%" or "&" after a number that does not allow it, or a
/// value beyond the 32-bit range.
bool readNumber(const std::string& text, float& value);

/// The form of a miles text kept in the log file's 10-character field: texts
/// of up to 10 characters as they are, longer ones rewritten so that they fit
/// and read back as the same number.
std::string milesForLogFile(const std::string& miles);

}  // namespace trek
