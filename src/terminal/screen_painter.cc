// Drawing the cell grid on a terminal with the fewest bytes.
#include "terminal/screen_painter.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace trek {

namespace {

/// PC colour order onto ANSI: blue and red, cyan and brown trade places.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

/// The attribute part (ESC [ ... m) of a reset string, or empty when it has none.
std::string attributePart(const std::string& reset) {
  for (size_t i = 0; i + 1 < reset.size(); ++i) {
    if (reset[i] != '\x1b' || reset[i + 1] != '[') continue;
    size_t j = i + 2;
    while (j < reset.size() && ((reset[j] >= '0' && reset[j] <= '9') || reset[j] == ';')) ++j;
    if (j < reset.size() && reset[j] == 'm') return reset.substr(i, j + 1 - i);
  }
  return {};
}

/// True when two rows of the grid hold the same cells.
bool sameRow(const std::array<Cell, kScreenCols>& a, const std::array<Cell, kScreenCols>& b) {
  static_assert(std::has_unique_object_representations_v<Cell>);
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

/// True when text holds ESC [ params m at i; params and the end of the string in paramsEnd.
bool attributeStringAt(const std::string& text, size_t i, size_t& paramsEnd) {
  if (i + 2 >= text.size() || text[i] != '\x1b' || text[i + 1] != '[') return false;
  size_t j = i + 2;
  while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
  if (j >= text.size() || text[j] != 'm') return false;
  paramsEnd = j;
  return true;
}

}  // namespace

std::string joinAttributeStrings(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = 0;
    if (!attributeStringAt(text, i, end)) {
      out.push_back(text[i++]);
      continue;
    }
    std::string params;
    while (attributeStringAt(text, i, end)) {
      std::string p = text.substr(i + 2, end - i - 2);
      if (!params.empty()) params.push_back(';');
      params += p.empty() ? "0" : p;  // an empty list means 0, a reset
      i = end + 1;
    }
    out += "\x1b[" + params + "m";
  }
  return out;
}

ScreenPainter::ScreenPainter(TerminalWords words, Palette palette,
                             std::array<std::string, 256> glyphs)
    : words_(std::move(words)), palette_(palette), glyphs_(std::move(glyphs)) {
  quickReset_ = attributePart(words_.reset);
  if (quickReset_.empty()) quickReset_ = words_.reset;
  for (int code = 0; code < 256; ++code) blankGlyph_[code] = glyphs_[code] == " ";
}

void ScreenPainter::forgetScreen() { screenKnown_ = false; }

void ScreenPainter::paintNotice(const std::string& text, std::string& out) {
  if (cursorShown_ != 0) out += words_.hideCursor;
  cursorShown_ = 0;
  setPen(Pen{}, out);
  out += words_.clear;
  out += text;
  row_ = 0;
  col_ = -1;  // the notice may fill the row
  screenKnown_ = false;
}

std::string ScreenPainter::moveHome(const std::string& home) {
  if (row_ == 0 && col_ == 0) return {};
  row_ = col_ = 0;
  return home;
}

std::string ScreenPainter::moveToLastRow(int rows) {
  row_ = rows - 1;
  col_ = 0;
  return words_.moveTo(rows - 1, 0);
}

void ScreenPainter::forgetPen() {
  penKnown_ = false;
  row_ = col_ = -1;
  cursorShown_ = -1;
}

ScreenPainter::Pen ScreenPainter::penOf(const Cell& cell, uint8_t& glyph) const {
  glyph = cell.ch;
  Pen pen;
  pen.blink = cell.blink;
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 7;
  switch (palette_) {
    case Palette::k16:
      pen.fg = kAnsi[fg & 7] + (fg & 8);
      pen.bg = kAnsi[bg];
      break;
    case Palette::k8:
      pen.fg = kAnsi[fg & 7];
      pen.bold = (fg & 8) != 0;
      pen.bg = kAnsi[bg];
      break;
    case Palette::kMonochrome:
      if (fg == 0 && bg == 0) {
        // Black on black, how a box is wiped, shows as a blank.
        glyph = ' ';
        return Pen{};
      }
      pen.bold = (fg & 8) != 0;
      pen.reverse = bg != 0;
      break;
  }
  return pen;
}

std::string ScreenPainter::penWords(const Pen& want, bool* throughReset) const {
  if (throughReset) *throughReset = false;
  if (penKnown_ && want == pen_) return {};
  // The attributes and colours the pen lacks, from a given one.
  auto turnOn = [&](const Pen& from) {
    std::string s;
    if (want.bold && !from.bold) s += words_.bold;
    if (want.blink && !from.blink) s += words_.blink;
    if (want.reverse && !from.reverse) s += words_.reverse;
    if (want.fg >= 0 && want.fg != from.fg) s += words_.foreground[want.fg];
    if (want.bg >= 0 && want.bg != from.bg) s += words_.background[want.bg];
    return s;
  };
  // From a reset: the whole reset string once; after that its attribute part does the same.
  std::string s = joinAttributeStrings((resetSent_ ? quickReset_ : words_.reset) + turnOn(Pen{}));
  bool reset = true;
  // Without one: each attribute that goes turned off on its own, where the terminal can. Only a
  // reset gives the terminal's own colours back.
  const auto offWord = [](bool now, bool wanted, const std::string& word) {
    return !now || wanted || !word.empty();
  };
  if (penKnown_ && offWord(pen_.bold, want.bold, words_.boldOff) &&
      offWord(pen_.blink, want.blink, words_.blinkOff) &&
      offWord(pen_.reverse, want.reverse, words_.reverseOff) && (want.fg >= 0 || pen_.fg < 0) &&
      (want.bg >= 0 || pen_.bg < 0)) {
    std::string off;
    if (pen_.bold && !want.bold) off += words_.boldOff;
    if (pen_.blink && !want.blink) off += words_.blinkOff;
    if (pen_.reverse && !want.reverse) off += words_.reverseOff;
    std::string without = joinAttributeStrings(off + turnOn(pen_));
    if (without.size() <= s.size()) {
      s = std::move(without);
      reset = false;
    }
  }
  if (throughReset) *throughReset = reset;
  return s;
}

void ScreenPainter::setPen(const Pen& want, std::string& out) {
  bool reset = false;
  out += penWords(want, &reset);
  if (reset) resetSent_ = true;
  pen_ = want;
  penKnown_ = true;
}

bool ScreenPainter::blankFits(const Pen& pen, const Pen& want, bool erased) const {
  const bool plain = !want.bold && !want.blink && !want.reverse;
  if (pen == want) return !erased || plain;
  // Another foreground only where both are colours the painter names, and not reversed, which
  // shows the foreground.
  if (pen.fg < 0 || want.fg < 0 || want.bg < 0 || pen.bg != want.bg || pen.reverse ||
      want.reverse) {
    return false;
  }
  // Terminals differ in what of the pen besides its colours an erase gives (the Linux console
  // its blink, some emulators all of it), so the pen has no attributes then.
  if (erased) return plain && !pen.bold && !pen.blink;
  return pen.bold == want.bold && pen.blink == want.blink;
}

Cell ScreenPainter::blankShown(const Cell& cell, const Pen& pen) const {
  uint8_t glyph = 0;
  if (penOf(cell, glyph) == pen) return cell;
  // The foreground back in the cell's colour order; with 8 colours bright is bold.
  const int bright = palette_ == Palette::k16 ? pen.fg & 8 : pen.bold ? 8 : 0;
  Cell shown = cell;
  shown.fg = static_cast<uint8_t>(kAnsi[pen.fg & 7] | bright);
  return shown;
}

ScreenPainter::Pen ScreenPainter::blankPen(const Pen& want, const Pen* hint, bool erased) const {
  if (penKnown_ && blankFits(pen_, want, erased)) return pen_;
  if (hint && blankFits(*hint, want, erased)) return *hint;
  if (!penKnown_) return want;
  // The foreground already set, the background and attributes the blank's.
  Pen kept = pen_;
  kept.bg = want.bg;
  kept.blink = want.blink;
  kept.reverse = want.reverse;
  kept.bold = want.bold;
  if (!blankFits(kept, want, erased) || penWords(kept).size() >= penWords(want).size()) return want;
  return kept;
}

bool ScreenPainter::looksSame(const Cell& a, const Cell& b) const {
  if (a == b) return true;
  if (palette_ != Palette::kMonochrome && a.ch == b.ch) {
    // In colour the pen follows the cell's colours one for one; a blank's foreground is not
    // seen, but for bright in bold with 8 colours.
    if ((a.bg & 7) != (b.bg & 7) || a.blink != b.blink) return false;
    const int seen = !blankGlyph_[a.ch] ? 15 : palette_ == Palette::k8 ? 8 : 0;
    return (a.fg & seen) == (b.fg & seen);
  }
  uint8_t ga = 0, gb = 0;
  Pen pa = penOf(a, ga);
  const Pen pb = penOf(b, gb);
  if (glyphs_[ga] != glyphs_[gb]) return false;
  if (pa == pb) return true;
  if (glyphs_[ga] != " " || pa.reverse || pb.reverse) return false;
  pa.fg = pb.fg;
  return pa == pb;
}

std::string ScreenPainter::moveWords(int row, int col) const {
  if (row_ == row && col_ == col) return {};
  std::string best = words_.moveTo(row, col);
  if (row_ == row) {
    if (words_.moveToColumn) {
      // Along the row the column alone is shorter to give.
      std::string along = words_.moveToColumn(col);
      if (!along.empty() && along.size() < best.size()) best = std::move(along);
    }
    if (col_ >= 0) shortestAlong(row, col_, col, true, {}, best);
  } else if (row_ >= 0 && col_ >= 0 && words_.moveToRow) {
    // Up or down in the cursor's column, then along the row.
    if (const std::string vertical = words_.moveToRow(row); !vertical.empty()) {
      shortestAlong(row, col_, col, true, vertical, best);
    }
  }
  return best;
}

void ScreenPainter::shortestAlong(int row, int from, int to, bool rewrite,
                                  const std::string& prefix, std::string& best) const {
  const auto offer = [&](const std::string& way) {
    if (prefix.size() + way.size() < best.size()) best = prefix + way;
  };
  const auto offerIfAny = [&](const std::string& way) {
    if (!way.empty()) offer(way);
  };
  const auto repeated = [](const std::string& word, int n) {
    std::string s;
    for (int i = 0; i < n && !word.empty(); ++i) s += word;
    return s;
  };
  if (from == to) {
    offer({});
    return;
  }
  if (words_.moveToColumn) offerIfAny(words_.moveToColumn(to));
  if (to == 0) offerIfAny(words_.carriageReturn);
  if (to < from) {
    offerIfAny(repeated(words_.left, from - to));
    if (words_.leftBy) offerIfAny(words_.leftBy(from - to));
    return;
  }
  offerIfAny(repeated(words_.right, to - from));
  if (words_.rightBy) offerIfAny(words_.rightBy(to - from));
  if (rewrite && penKnown_) {
    // A short way forward over cells already right, in the pen already set, is cheaper to
    // write again than to jump.
    std::string over;
    for (int c = from; c < to; ++c) {
      uint8_t glyph = 0;
      if (penOf(shownCell_[row][c], glyph) != pen_) return;
      over += glyphs_[glyph];
    }
    offer(over);
  }
}

void ScreenPainter::move(int row, int col, std::string& out) {
  out += moveWords(row, col);
  row_ = row;
  col_ = col;
}

template <typename NeedsPut>
int ScreenPainter::erasableRun(const CellGrid& cells, int row, int col, int end, const Pen* hint,
                               const NeedsPut& needsPut, std::string& out) {
  if (!words_.eraseChars || !words_.backColourErase) return 0;
  uint8_t glyph = 0;
  const Pen want = penOf(cells[row][col], glyph);
  // An erase, in a pen without attributes, gives blanks in the pen's colours.
  if (glyphs_[glyph] != " " || want.fg < 0 || !blankFits(want, want, true)) return 0;
  const Pen pen = blankPen(want, hint, true);
  int n = 0;
  while (col + n < end) {
    const Cell& cell = cells[row][col + n];
    uint8_t g = 0;
    if (!blankFits(pen, penOf(cell, g), true) || glyphs_[g] != " ") break;
    if (row == underRow_ && col + n == underCol_ && !(blankShown(cell, pen) == cell)) break;
    ++n;
  }
  if (n == 0) return 0;
  // Blanks written leave the cursor after them; an erase leaves it where it was.
  std::string erase = words_.eraseChars(n);
  std::string onFrom;
  if (col + n < kScreenCols && needsPut(row, col + n)) {
    onFrom = words_.moveTo(row, col + n);
    shortestAlong(row, col, col + n, false, {}, onFrom);
  }
  if (erase.size() + onFrom.size() >= static_cast<size_t>(n)) return 0;
  move(row, col, out);
  setPen(pen, out);
  out += erase;
  for (int c = col; c < col + n; ++c) shownCell_[row][c] = blankShown(cells[row][c], pen);
  return n;  // the cursor stays where the erase began
}

size_t ScreenPainter::bytesTo(const FrameEnd& end) const {
  if (end.row < 0) return 0;
  return moveWords(end.row, end.col).size() + (end.penKnown ? penWords(end.pen).size() : 0);
}

template <typename DrawRun>
void ScreenPainter::drawInShortestOrder(const std::vector<Run>& runs, const DrawRun& drawRun,
                                        const FrameEnd& end, std::string& out) {
  if (runs.size() < 2 || runs.size() > kOrderedRuns) {
    for (const Run& run : runs) drawRun(run, out);
    return;
  }
  // Row by row; each time the run nearest in moves and pen changes; and row by row with the
  // run that ends nearest before where the program writes next drawn last, so that the frame
  // ends there in the pen of what stands before it: whichever is shortest with the way to end.
  // The same cells are drawn each way; only where the pen and the cursor end up differs.
  const auto where = [&] { return std::make_tuple(pen_, penKnown_, resetSent_, row_, col_); };
  const auto goBack = [&](const auto& to) {
    std::tie(pen_, penKnown_, resetSent_, row_, col_) = to;
  };
  const auto start = where();
  const CellGrid shownAtStart = shownCell_;
  CellGrid shownAfter{};  // what the terminal shows after the frame, whatever the order
  std::string best;
  auto bestEnd = start;
  size_t bestBytes = std::string::npos;
  // Weighs the frame just drawn against the best so far, then takes the terminal back to
  // where it was before the frame.
  const auto weigh = [&](std::string& drawn) {
    shownAfter = shownCell_;
    const size_t bytes = drawn.size() + bytesTo(end);
    if (bytes < bestBytes) {
      bestBytes = bytes;
      best = std::move(drawn);
      bestEnd = where();
    }
    goBack(start);
    shownCell_ = shownAtStart;
  };
  const auto tryOrder = [&](const std::vector<size_t>& order) {
    std::string drawn;
    for (const size_t i : order) drawRun(runs[i], drawn);
    weigh(drawn);
  };
  std::vector<size_t> order(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) order[i] = i;
  tryOrder(order);
  // Nearest first: chosen as it goes, from where each run before it leaves the terminal.
  std::string nearest;
  std::vector<bool> drawn(runs.size(), false);
  for (size_t left = runs.size(); left > 0; --left) {
    size_t next = 0;
    size_t least = std::string::npos;
    for (size_t i = 0; i < runs.size(); ++i) {
      const Pen pen = runs[i].blanksOnly ? blankPen(runs[i].pen, nullptr, false) : runs[i].pen;
      const size_t cost = drawn[i]
                              ? std::string::npos
                              : moveWords(runs[i].row, runs[i].col).size() + penWords(pen).size();
      if (cost < least) {
        least = cost;
        next = i;
      }
    }
    drawn[next] = true;
    drawRun(runs[next], nearest);
  }
  weigh(nearest);
  if (end.penKnown) {
    // The run of characters that ends nearest before the cursor on its row.
    auto last = order.end();
    for (auto i = order.begin(); i != order.end(); ++i) {
      const Run& run = runs[*i];
      if (run.row == end.row && run.end <= end.col && !run.blanksOnly &&
          (last == order.end() || run.end > runs[*last].end)) {
        last = i;
      }
    }
    if (last != order.end() && last + 1 != order.end()) {
      std::rotate(last, last + 1, order.end());
      tryOrder(order);
    }
  }
  goBack(bestEnd);
  shownCell_ = shownAfter;
  out += best;
}

void ScreenPainter::put(int row, int col, const Cell& cell, const Pen* hint, std::string& out) {
  uint8_t glyph = 0;
  const Pen want = penOf(cell, glyph);
  move(row, col, out);
  const bool blank = glyphs_[glyph] == " " && !(row == underRow_ && col == underCol_);
  setPen(blank ? blankPen(want, hint, false) : want, out);
  out += glyphs_[glyph];
  shownCell_[row][col] = blank ? blankShown(cell, pen_) : cell;
  // After the grid's last column the terminal may wait to wrap: its cursor is not known then.
  col_ = col + 1 < kScreenCols ? col + 1 : -1;
  if (col_ < 0) row_ = -1;
}

void ScreenPainter::paint(const CellGrid& cells, int cursorRow, int cursorCol, bool cursorVisible,
                          std::string& out, const Cell* typing) {
  if (!cursorVisible && cursorShown_ != 0) {
    out += words_.hideCursor;  // hidden before drawing, so that it never flickers over the cells
    cursorShown_ = 0;
  }
  underRow_ = cursorVisible ? cursorRow - 1 : -1;
  underCol_ = std::min(cursorCol, kScreenCols) - 1;
  std::array<std::array<bool, kScreenCols>, kScreenRows> known{};
  if (screenKnown_ && words_.backColourErase && gridFillsTerminal_) {
    // A new screen (most cells look other than they do) is drawn faster from a cleared one.
    int changed = 0;
    for (int r = 0; r < kScreenRows; ++r) {
      if (sameRow(cells[r], drawnCell_[r])) continue;
      for (int c = 0; c < kScreenCols; ++c) {
        changed +=
            cells[r][c] == drawnCell_[r][c] || looksSame(cells[r][c], shownCell_[r][c]) ? 0 : 1;
      }
    }
    if (changed > kScreenRows * kScreenCols / 2) screenKnown_ = false;
  }
  // Where the screen was known the frame before, a cell as it was then still shows right.
  const bool sinceLast = screenKnown_;
  if (screenKnown_) {
    for (auto& row : known) row.fill(true);
  } else {
    // Cleared on the background most blanks without attributes have, in their most common
    // foreground: where clearing fills with the background, those blanks are then right
    // already.
    std::array<std::array<int, 16>, 8> blanks{};
    std::array<int, 8> onBackground{};
    for (const auto& row : cells) {
      for (const Cell& c : row) {
        uint8_t g = 0;
        const Pen p = penOf(c, g);
        if (glyphs_[g] != " " || p.bold || p.blink || p.reverse) continue;
        ++blanks[c.bg & 7][c.fg & 15];
        ++onBackground[c.bg & 7];
      }
    }
    Cell common{' ', 7, 0, false};
    const auto bg = std::max_element(onBackground.begin(), onBackground.end());
    if (*bg > 0) {
      common.bg = static_cast<uint8_t>(bg - onBackground.begin());
      const auto& fgs = blanks[common.bg];
      common.fg = static_cast<uint8_t>(std::max_element(fgs.begin(), fgs.end()) - fgs.begin());
    }
    uint8_t glyph = 0;
    const Pen pen = penOf(common, glyph);
    const bool fill = words_.backColourErase && gridFillsTerminal_;
    setPen(fill ? pen : Pen{}, out);
    out += words_.clear;
    row_ = col_ = 0;
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenCols; ++c) {
        uint8_t g = 0;
        known[r][c] = fill && blankFits(pen, penOf(cells[r][c], g), true) && glyphs_[g] == " ";
        if (known[r][c]) shownCell_[r][c] = blankShown(cells[r][c], pen);
      }
    }
    screenKnown_ = true;
  }
  // A blank whose foreground alone changed shows as it was, except under the cursor.
  const auto needsPut = [&](int r, int c) {
    const Cell& cell = cells[r][c];
    if (!known[r][c]) return true;
    const bool under = r == underRow_ && c == underCol_;
    if ((sinceLast && !under && cell == drawnCell_[r][c]) || cell == shownCell_[r][c]) return false;
    if (!under) return !looksSame(cell, shownCell_[r][c]);
    uint8_t a = 0, b = 0;
    const Pen want = penOf(cell, a);
    return want != penOf(shownCell_[r][c], b) || glyphs_[a] != glyphs_[b];
  };
  // The cells to draw, in runs side by side on a row in one pen.
  std::vector<Run> runs;
  for (int r = 0; r < kScreenRows; ++r) {
    if (sinceLast && r != underRow_ && sameRow(cells[r], drawnCell_[r])) continue;
    for (int c = 0; c < kScreenCols; ++c) {
      if (!needsPut(r, c)) continue;
      uint8_t glyph = 0;
      Run run{r, c, c + 1, penOf(cells[r][c], glyph), glyphs_[glyph] == " "};
      while (run.end < kScreenCols && needsPut(r, run.end)) {
        const Pen next = penOf(cells[r][run.end], glyph);
        if (glyphs_[glyph] == " " ? !blankFits(run.pen, next, false)
            : run.blanksOnly      ? !blankFits(next, run.pen, false)
                                  : next != run.pen) {
          break;
        }
        if (glyphs_[glyph] != " ") {
          run.pen = next;
          run.blanksOnly = false;
        }
        ++run.end;
      }
      runs.push_back(run);
      c = run.end - 1;
    }
  }
  const auto drawRun = [&](const Run& run, std::string& to) {
    const Pen* hint = run.blanksOnly ? nullptr : &run.pen;
    for (int c = run.col; c < run.end; ++c) {
      if (const int n = erasableRun(cells, run.row, c, run.end, hint, needsPut, to); n > 0) {
        c += n - 1;
        continue;
      }
      put(run.row, c, cells[run.row][c], hint, to);
    }
  };
  FrameEnd end;
  if (cursorVisible) {
    end = {underRow_, underCol_, false, {}};
  } else if (typing != nullptr && cursorCol <= kScreenCols) {
    uint8_t glyph = 0;
    end = {cursorRow - 1, cursorCol - 1, true, penOf(*typing, glyph)};
  }
  drawInShortestOrder(runs, drawRun, end, out);
  drawnCell_ = cells;
  if (end.penKnown) {
    move(end.row, end.col, out);
    setPen(end.pen, out);
  }
  if (cursorVisible) {
    move(cursorRow - 1, std::min(cursorCol, kScreenCols) - 1, out);
    if (cursorShown_ != 1) out += words_.showCursor;  // shown once in place
    cursorShown_ = 1;
  }
}

}  // namespace trek
