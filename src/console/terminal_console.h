// The console on a real terminal: the cell grid drawn with ncursesw, keys decoded from its input.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/grid_console.h"

namespace trek {

/// The screen model drawn on the terminal the program was started in. What was written reaches
/// the terminal before every key wait and every pause, and only the cells that changed are sent.
class TerminalConsole : public GridConsole {
 public:
  /// Takes over the terminal; nullptr and a one-line reason when there is none (standard input
  /// or output not a terminal, a terminal type terminfo does not know). Draws nothing then.
  static std::unique_ptr<TerminalConsole> open(std::string& whyNot);
  /// Gives the terminal back as it was: colours, cursor, echo and line mode. Safe to call twice.
  /// After Quit the cursor is left at the top left of the blank screen.
  virtual void restore(bool afterQuit = false) = 0;

 protected:
  TerminalConsole() = default;
};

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
