// The program's screens worked out on the memory console, to compare the terminal with.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "pty_terminal.h"

namespace trek::e2e {

/// A screen as the console's model holds it.
struct ModelScreen {
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells{};
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = true;
};

/// Runs procedure on a memory console with keys queued (each character one key) and returns
/// the screen as it stands when the procedure polls the keyboard for the poll-th time.
ModelScreen modelScreen(const std::function<void()>& procedure, const std::string& keys, int poll);

/// Runs procedure on a memory console with keys queued (each a whole key as MemoryConsole::key
/// takes it: one character, or "\0" and a scan code) and returns the screen as it stands when
/// the procedure waits for a key after the last one.
ModelScreen screenWhenKeysRunOut(const std::function<void()>& procedure,
                                 const std::vector<std::string>& keys);

ModelScreen titleScreen();        ///< the title box during its pause
ModelScreen menuScreen();         ///< the main menu waiting for a key
ModelScreen menuAfter(char key);  ///< the menu while its refusal of key is shown
ModelScreen exitScreen();         ///< the exit screen during its pause

/// How the terminal shows colours: 16 of them, or 8 with bold for the bright foregrounds.
/// How the terminal shows colours: 16 of them, 8 with bold for the bright ones, or none (bright
/// as bold, a coloured background as reverse video).
enum class Colours { k16, k8, kMonochrome };

/// True when the terminal shows the foreground of its cell at row and col: that of a character,
/// or of a blank reversed or under the shown cursor (which some terminals draw in its cell's
/// colours). Elsewhere a blank looks the same whatever its foreground.
bool foregroundShows(const PtyTerminal& terminal, int row, int col);

/// The cells (and the cursor, when the model shows it) where the terminal's top-left 80x25
/// differs from the model, one per line; empty when they agree. Every cell must carry explicit
/// colours, never the terminal's defaults; a blank's foreground counts only where it shows.
std::string screenDifferences(const PtyTerminal& terminal, const ModelScreen& model,
                              Colours colours = Colours::k16);

}  // namespace trek::e2e
