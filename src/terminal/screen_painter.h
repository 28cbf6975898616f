// Drawing the cell grid on a terminal: the fewest control strings that bring what the terminal
// shows to what the grid holds.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/text_console.h"

namespace trek {

using CellGrid = std::array<std::array<Cell, kScreenCols>, kScreenRows>;

/// The terminal's own control strings, as terminfo gives them (padding removed).
struct TerminalWords {
  std::string reset;  ///< all attributes and colours back to the terminal's own
  std::string bold, blink, reverse;
  /// Each attribute off on its own (ECMA-48's 22, 25, 27), empty where the terminal has no such
  /// word and only the reset turns it off.
  std::string boldOff, blinkOff, reverseOff;
  std::array<std::string, 16> foreground;  ///< by ANSI colour number; empty without colours
  std::array<std::string, 8> background;
  std::string clear;           ///< the whole screen blank, the cursor home
  std::string left;            ///< the cursor one column left
  std::string right;           ///< the cursor one column right
  std::string carriageReturn;  ///< the cursor to the first column of its row
  std::string hideCursor, showCursor;
  std::function<std::string(int row, int col)> moveTo;  ///< from 0
  /// The cursor to a column of its row (from 0), to a row in its column (from 0), n columns left
  /// or right, and n cells from the cursor on erased to blanks in the pen's colours without
  /// moving it; none where the terminal has no such word.
  std::function<std::string(int col)> moveToColumn;
  std::function<std::string(int row)> moveToRow;
  std::function<std::string(int n)> leftBy, rightBy;
  std::function<std::string(int n)> eraseChars;
  bool backColourErase = false;  ///< clear fills with the current background
};

/// How colours reach the terminal, by what it offers.
enum class Palette {
  k16,          ///< 16 foreground colours
  k8,           ///< 8 colours: bright foregrounds in bold
  kMonochrome,  ///< bright in bold, a coloured background in reverse video, black on black blank
};

/// Keeps what the terminal shows and writes only what changed, tracking the terminal's pen and
/// cursor across frames so that no attribute or position is sent twice.
class ScreenPainter {
 public:
  /// glyphs: the bytes that show each code-page-437 code in the terminal's encoding.
  ScreenPainter(TerminalWords words, Palette palette, std::array<std::string, 256> glyphs);

  /// Appends to out what brings the terminal to cells, with the cursor at row and col (from 1;
  /// col 81 stands for 80) shown or hidden. typing, where given, is a cell in the colours the
  /// program writes in next, for a frame of several keys that came together: a hidden cursor's
  /// frame then ends with the terminal's cursor at the program's, in those colours, as the
  /// frame of a key typed alone leaves it ready for the next, so that the key after a paste
  /// costs no more than a key typed alone.
  void paint(const CellGrid& cells, int cursorRow, int cursorCol, bool cursorVisible,
             std::string& out, const Cell* typing = nullptr);
  /// Appends a one-line notice on a blank screen in the terminal's own colours, the cursor
  /// hidden; the next paint draws every cell.
  void paintNotice(const std::string& text, std::string& out);
  /// The cursor to the start of the terminal's last row, where a shell goes on after a program.
  std::string moveToLastRow(int rows);
  /// The cursor to the top left through home (the terminal's own word for it), or nothing when
  /// it is there already.
  std::string moveHome(const std::string& home);
  /// The terminal's size: where it is larger than the grid, a clear leaves the cells around the
  /// grid in the terminal's own colours.
  void setTerminalSize(int rows, int cols) {
    gridFillsTerminal_ = rows == kScreenRows && cols == kScreenCols;
  }
  /// The terminal's contents are unknown (a resize, a notice drawn over them): the next paint
  /// draws every cell.
  void forgetScreen();
  /// The pen and cursor are the terminal's own again (after something else wrote to it).
  void forgetPen();

 private:
  struct Pen {
    int fg = -1;  ///< ANSI colour, -1 for the terminal's own
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
  };
  /// Cells side by side on a row, from col up to end, drawn in one pen: that of its characters,
  /// with blanks among them of the same background and attributes (blanksOnly when it has no
  /// characters, its pen then that of its first blank).
  struct Run {
    int row, col, end;
    Pen pen;
    bool blanksOnly;
  };
  /// A frame of at most this many runs is drawn in the order that needs the fewest bytes.
  static constexpr size_t kOrderedRuns = 8;

  Pen penOf(const Cell& cell, uint8_t& glyph) const;
  /// True when the terminal shows cell a just as it shows b: the same glyph in the same pen, or
  /// both blank on the same background with the same attributes, whatever their foregrounds
  /// (a reversed blank shows its foreground).
  bool looksSame(const Cell& a, const Cell& b) const;
  /// True when a blank written in pen (erased in it, where erased) shows as the blank of pen
  /// want does: a blank's foreground cannot be seen, unless it is reversed. An erase is made
  /// only for blanks without attributes, in a pen without them.
  bool blankFits(const Pen& pen, const Pen& want, bool erased) const;
  /// The blank cell as the terminal shows it once written or erased in pen, which fits it.
  Cell blankShown(const Cell& cell, const Pen& pen) const;
  /// The pen to write (or erase) a blank of pen want in: the pen already set where it fits it;
  /// else hint, where it fits (the pen the characters after the blank need); else whichever of
  /// want and the pen set with want's background and attributes is shorter to reach.
  Pen blankPen(const Pen& want, const Pen* hint, bool erased) const;
  /// What brings the terminal's pen to want; throughReset tells whether that is a reset.
  std::string penWords(const Pen& want, bool* throughReset = nullptr) const;
  void setPen(const Pen& pen, std::string& out);
  /// What takes the terminal's cursor to row and col from where it is.
  std::string moveWords(int row, int col) const;
  /// Makes best the shortest of itself and prefix followed by each way along row from column
  /// from to column to (rewriting the cells in between in the pen set, where rewrite).
  void shortestAlong(int row, int from, int to, bool rewrite, const std::string& prefix,
                     std::string& best) const;
  void move(int row, int col, std::string& out);
  /// Writes cell; a blank in the pen already set where that fits, else in blankPen's with hint.
  void put(int row, int col, const Cell& cell, const Pen* hint, std::string& out);
  /// Erases the blanks of one background without attributes from col, up to end at most, where
  /// the terminal erases in the pen's background and that is shorter than writing them; hint as
  /// for put. The count erased, or 0 when none.
  template <typename NeedsPut>
  int erasableRun(const CellGrid& cells, int row, int col, int end, const Pen* hint,
                  const NeedsPut& needsPut, std::string& out);

  /// Where the terminal's cursor goes after a frame, row and column from 0 (-1 for nowhere in
  /// particular), and the pen it is left in, where penKnown.
  struct FrameEnd {
    int row = -1, col = -1;
    bool penKnown = false;
    Pen pen;
  };
  /// What it takes to go from the pen and cursor the terminal has to end.
  size_t bytesTo(const FrameEnd& end) const;
  /// Draws the runs (each with drawRun) in the order that sends the fewest bytes, where they
  /// are few, counting the way to end; row by row otherwise.
  template <typename DrawRun>
  void drawInShortestOrder(const std::vector<Run>& runs, const DrawRun& drawRun,
                           const FrameEnd& end, std::string& out);

  TerminalWords words_;
  Palette palette_;
  std::array<std::string, 256> glyphs_;
  std::array<bool, 256> blankGlyph_{};  // the code shows as a blank
  std::string quickReset_;  // the reset's attribute part alone, once the whole one has gone
  CellGrid shownCell_{};    // what the terminal shows, where screenKnown_
  CellGrid drawnCell_{};    // the last frame's grid: each cell looks as the terminal shows it
  bool screenKnown_ = false;
  bool gridFillsTerminal_ = true;
  Pen pen_;
  bool penKnown_ = false;
  bool resetSent_ = false;
  int row_ = -1;  // the terminal's cursor; -1 when not known
  int col_ = -1;
  int cursorShown_ = -1;  // -1 not known
  // The cell the cursor is shown over in the frame being drawn, -1 for none: some terminals draw
  // the cursor in the colours of its cell, so it gets its own foreground even when blank.
  int underRow_ = -1;
  int underCol_ = -1;
};

/// Joins control strings of the form ESC [ params m that follow one another into one.
std::string joinAttributeStrings(const std::string& text);

}  // namespace trek
