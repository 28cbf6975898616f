// The console on a real terminal, drawn with ncursesw.
#pragma once

#include <memory>
#include <string>

#include "console/grid_console.h"

namespace trek {

class TerminalConsole : public GridConsole {
 public:
  /// Takes over the terminal; nullptr and a reason when there is none.
  static std::unique_ptr<TerminalConsole> open(std::string& whyNot);
  /// Gives the terminal back as it was.
  virtual void restore() = 0;

 protected:
  TerminalConsole() = default;
};

}  // namespace trek
