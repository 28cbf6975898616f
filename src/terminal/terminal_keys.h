// Turning the bytes a terminal sends into the program's keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trek {

/// The first key in the bytes a terminal sent.
struct TerminalKey {
  enum Kind {
    kKey,         ///< key holds one character, or 0 and a scan code
    kDropped,     ///< the bytes name no key the program takes; ringBell says whether to ring
    kIncomplete,  ///< the bytes may be the start of a longer key: wait for more
  };
  Kind kind = kIncomplete;
  size_t used = 0;  ///< bytes taken from the front
  std::string key;
  bool ringBell = false;
};

/// Decodes the first key of bytes: Enter as 13, Backspace (8 or 127) as 8, Ctrl with a letter
/// 1 to 26, arrows, Home, End, PgUp, PgDn, Ins, Del and F1 to F12 in their xterm, VT, rxvt and
/// Linux console forms as 0 and the PC scan code, Alt with a letter or digit likewise, and a
/// non-ASCII character (in the locale's encoding) as its code-page-437 code. complete says that
/// no more bytes follow soon, so that a lone Esc is the Esc key.
TerminalKey decodeTerminalKey(std::string_view bytes, bool complete);

}  // namespace trek
