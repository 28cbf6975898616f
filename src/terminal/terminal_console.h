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
  static std::unique_ptr<TerminalConsole> open(std::string& whyNot);
  /// Gives the terminal back as it was: colours, cursor, echo and line mode. Safe to call twice.
  /// After Quit the cursor is left at the top left of the blank screen.
  virtual void restore(bool afterQuit = false) = 0;

 protected:
  TerminalConsole() = default;
};

}  // namespace trek
