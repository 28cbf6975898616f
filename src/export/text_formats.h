// Fields of CSV and strings of JSON, for what the export and the summary write.
#pragma once

#include <string>
#include <string_view>

namespace trek {

/// A CSV field: quoted, with its quotes doubled, when it holds a comma, a
/// quote, a CR or an LF; otherwise as it is.
std::string csvField(std::string_view text);

/// A JSON string of UTF-8 text, quotes included: quotes, backslashes and
/// control characters escaped; bytes that are not UTF-8 as U+FFFD.
std::string jsonString(std::string_view text);

}  // namespace trek
