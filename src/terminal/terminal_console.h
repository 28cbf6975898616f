// The console on a real terminal: the cell grid drawn with ncursesw, keys decoded from its input.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/grid_console.h"
#include "terminal/terminal_keys.h"

namespace trek {

/// The screen model drawn on the terminal the program was started in. What was written reaches
/// the terminal before every key wait and every pause, and only the cells that changed are sent.
class TerminalConsole : public GridConsole {
 public:
  /// Takes over the terminal; nullptr and a one-line reason when there is none (standard input
  /// or output not a terminal, a terminal type terminfo does not know). Draws nothing then.
  /// giveTerminalBack() (system/stop.h) gives it back as it was, as does the console's end, an
  /// exit and a crash.
  static std::unique_ptr<TerminalConsole> open(std::string& whyNot);

 protected:
  TerminalConsole() = default;
};

}  // namespace trek
