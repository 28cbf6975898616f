// Text that a workbook cell or a PDF line can hold.
#pragma once

#include <string>
#include <string_view>

namespace trek {

/// The text as well-formed UTF-8 without control codes: a byte that does not
/// belong to a UTF-8 sequence becomes U+FFFD, codes 0 to 31 and 127 blanks.
/// Names given on the command line need it; the export's fields are so already.
std::string printableText(std::string_view text);

/// How many digits stand behind the point of a plain decimal number ("12.50" 2, "7" 0).
int decimalPlaces(std::string_view number);

/// A number's value from its plain decimal text; false when it is not one.
bool numberValue(std::string_view number, double& value);

}  // namespace trek
