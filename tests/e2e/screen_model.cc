// The program's screens worked out on the memory console, to compare the terminal with.
#include "screen_model.h"

#include <sstream>

#include "app/app.h"
#include "console/console.h"
#include "console/cp437.h"
#include "store/trip_table.h"
#include "support/console/memory_console.h"

namespace trek::e2e {

namespace {

// Runs the program's screen procedures on a memory console and copies the cells and cursor into a
// ModelScreen, which screenDifferences compares with a real terminal cell by cell. Each run
// installs a local console with useConsole, resets the trip table and programEnded, and takes the
// console away again before it goes out of scope. An exception gets control back from a procedure
// that is still asking for keys: Captured at a chosen poll, or KeysExhausted after the last queued
// key.
struct Captured {};

/// A memory console that takes a picture of its screen at one poll and stops the procedure.
class CapturingConsole : public MemoryConsole {
 public:
  CapturingConsole(int poll, ModelScreen& out) : poll_(poll), out_(out) {}

 protected:
  std::string nextKey(bool wait) override {
    // Calls count from 1, whether or not they wait. With poll 2 and one key queued, the first call
    // hands out the key and the second takes the picture of what it led to.
    if (++calls_ == poll_) {
      for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) out_.cells[r - 1][c - 1] = cell(r, c);
      }
      out_.cursorRow = cursorRow();
      // A column past the edge is held at the last one, so 81 becomes 80.
      out_.cursorCol = std::min(cursorCol(), kScreenCols);
      out_.cursorVisible = cursorVisible();
      throw Captured{};
    }
    return MemoryConsole::nextKey(wait);
  }

 private:
  int poll_;
  int calls_ = 0;
  // Belongs to the caller, so the picture outlives the throw that ends the procedure.
  ModelScreen& out_;
};

}  // namespace

ModelScreen modelScreen(const std::function<void()>& procedure, const std::string& keys, int poll) {
  // Keeps its default cells and cursor if procedure returns before the poll-th call.
  ModelScreen model;
  CapturingConsole con(poll, model);
  con.type(keys);
  useConsole(&con);
  resetTripTable();
  programEnded = false;
  try {
    procedure();
  } catch (const Captured&) {
  }
  // con dies on return, so it must not stay installed.
  useConsole(nullptr);
  return model;
}

ModelScreen screenWhenKeysRunOut(const std::function<void()>& procedure,
                                 const std::vector<std::string>& keys) {
  ModelScreen model;
  MemoryConsole con;
  for (const std::string& k : keys) con.key(k);
  con.setIdleLimit(1);
  useConsole(&con);
  resetTripTable();
  programEnded = false;
  try {
    procedure();
  } catch (const KeysExhausted&) {
  }
  // con was made outside the try block, so its screen can still be read after the exception.
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) model.cells[r - 1][c - 1] = con.cell(r, c);
  }
  model.cursorRow = con.cursorRow();
  model.cursorCol = std::min(con.cursorCol(), kScreenCols);
  model.cursorVisible = con.cursorVisible();
  useConsole(nullptr);
  return model;
}

ModelScreen titleScreen() {
  return modelScreen(
      [] {
        hideKeyLine();
        clearScreen();
        showTitleScreen();
      },
      "", 1);
}

ModelScreen menuScreen() { return modelScreen(runMainMenu, "", 1); }

// The first poll takes key and the second comes while the refusal is on the screen.
ModelScreen menuAfter(char key) { return modelScreen(runMainMenu, std::string(1, key), 2); }

ModelScreen exitScreen() { return modelScreen(quitProgram, "", 1); }

bool foregroundShows(const PtyTerminal& terminal, int row, int col) {
  const ScreenCell got = terminal.cell(row, col);
  return got.ch != U' ' || got.reverse ||
         (terminal.cursorVisible() && terminal.cursorRow() == row && terminal.cursorCol() == col);
}

std::string screenDifferences(const PtyTerminal& terminal, const ModelScreen& model,
                              Colours colours) {
  std::ostringstream out;
  int shown = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      const Cell& want = model.cells[r - 1][c - 1];
      const ScreenCell got = terminal.cell(r, c);
      char32_t ch = cp437ToUnicode(want.ch);
      int fg = want.fg;
      bool bold = false;
      bool blink = want.blink;
      if (colours == Colours::k8) {
        // Bright colours are 8 plus a base colour: 14 becomes 6 in bold.
        bold = (want.fg & 8) != 0;
        fg = want.fg & 7;
      }
      int bg = want.bg;
      bool reverse = false;
      if (colours == Colours::kMonochrome) {
        bold = (want.fg & 8) != 0;
        // Only the background decides this: 4 on 7 is reversed, 15 on 0 is bold but not reversed.
        reverse = (want.bg & 7) != 0;
        if ((want.fg & 15) == 0 && (want.bg & 7) == 0) {
          ch = U' ';  // black on black is a blank
          blink = false;
        }
        // -1 is the terminal's own default colour, so here a cell with an explicit colour counts
        // as different.
        fg = bg = -1;
      }
      // A blank with the wrong explicit foreground passes where nobody could see it, but a default
      // foreground is a difference anywhere if a colour was wanted.
      const bool fgDiffers = got.fg != fg && (got.fg < 0 || foregroundShows(terminal, r, c));
      if (got.ch != ch || fgDiffers || got.bg != bg || got.blink != blink || got.bold != bold ||
          got.reverse != reverse) {
        // Counting goes on after the twelfth line, so 20 bad cells give 12 lines and a total of
        // 20.
        if (++shown <= 12) {
          out << "row " << r << " col " << c << ": want U+" << std::hex << static_cast<int>(ch)
              << std::dec << " " << fg << " on " << bg << (blink ? " blink" : "")
              << (bold ? " bold" : "") << ", got U+" << std::hex << static_cast<int>(got.ch)
              << std::dec << " " << got.fg << " on " << got.bg << (got.blink ? " blink" : "")
              << (got.bold ? " bold" : "") << (got.reverse ? " reverse" : "") << "\n";
        }
      }
    }
  }
  if (shown > 12) out << "... " << shown << " cells differ\n";
  if (terminal.cursorVisible() != model.cursorVisible) {
    out << "cursor " << (terminal.cursorVisible() ? "shown" : "hidden") << ", want "
        << (model.cursorVisible ? "shown" : "hidden") << "\n";
  } else if (model.cursorVisible &&
             (terminal.cursorRow() != model.cursorRow || terminal.cursorCol() != model.cursorCol)) {
    out << "cursor at " << terminal.cursorRow() << "," << terminal.cursorCol() << ", want "
        << model.cursorRow << "," << model.cursorCol << "\n";
  }
  return out.str();
}

}  // namespace trek::e2e
