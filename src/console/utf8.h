// UTF-8 text checks: well-formed sequences, text made valid, and names made safe for one line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trek {

/// The length of the well-formed UTF-8 sequence at the start of text (no
/// overlong forms, no surrogates, nothing past U+10FFFF), or 0.
size_t utf8Length(std::string_view text);

/// text with each byte that is not part of a well-formed UTF-8 sequence as U+FFFD.
std::string validUtf8(std::string_view text);

/// A name as one line of a message shows it: control codes (C0, DEL and C1),
/// backslashes and bytes that are not UTF-8 as \xHH, so that no name can
/// break a line in two, pass for another or send a terminal a command.
std::string shownName(std::string_view name);

}  // namespace trek
