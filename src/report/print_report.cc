// The Print Mileage Report command: every trip on the printer, with the total distance.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "console/console.h"
#include "console/distance_text.h"
#include "console/file_errors.h"
#include "console/screen_words.h"
#include "printer/printer.h"
#include "report/report.h"
#include "store/trip_table.h"

namespace trek {

const std::string printBoxTop = boxTop(30);
const std::string printBoxSide = boxSide(30);
const std::string printBoxBottom = boxBottom(30);

namespace {

constexpr size_t kLineWidth = 80;  ///< the printer's width

bool printsAsBlank(unsigned char c) { return c <= ' ' || c == 127; }

// Eight characters at a time, for the blanks that pad loaded fields and the control codes
// that are seldom there.
constexpr uint64_t kEachByte = 0x0101010101010101u;
uint64_t eightAt(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
/// Whether one of the eight characters of w is a control code: below 32, or 127.
bool holdsControlCode(uint64_t w) {
  const uint64_t below32 = (w - kEachByte * 32) & ~w & (kEachByte * 128);
  const uint64_t x = w ^ (kEachByte * 127);
  const uint64_t is127 = (x - kEachByte) & ~x & (kEachByte * 128);
  return (below32 | is127) != 0;
}

/// A column's text as the report prints it: its characters, and the ".0" a cut
/// distance without a point gets after them (never blanks).
struct Piece {
  std::string_view head;
  std::string_view tail;
  size_t size() const { return head.size() + tail.size(); }
};

/// The distance text as the report prints it, cut (not rounded) to one
/// decimal, without copying it: a text in exponent notation prints as its
/// value in plain notation, held in scratch.
Piece printedPiece(const std::string& text, float miles, bool exponentForm, std::string& scratch) {
  std::string_view v = text;
  if (exponentForm) {
    scratch = formatMilesPlain(miles);
    v = scratch;
  }
  const size_t p = v.find('.');
  if (p == std::string_view::npos) {
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return {v, ".0"};
  }
  return {v.substr(0, std::min(v.size(), p + 2)), {}};
}

constexpr size_t kMaxColumns = 5;

/// Turns the control codes from c to end into blanks.
void blankControlCodes(char* c, char* const end) {
  auto blank = [](char* from, char* to) {
    for (; from != to; ++from) {
      if (printsAsBlank(*from)) *from = ' ';
    }
  };
  for (; end - c >= 8; c += 8) {
    if (holdsControlCode(eightAt(c))) blank(c, c + 8);
  }
  blank(c, end);
}

/// Sixteen characters at once, as the compiler's vector type.
typedef unsigned char Sixteen __attribute__((vector_size(16)));

/// Whether one of the sixteen characters at p is a control code.
bool sixteenHoldControlCode(const char* p) {
  Sixteen v;
  std::memcpy(&v, p, sizeof v);
  const Sixteen control = reinterpret_cast<Sixteen>((v < 32) | (v == 127));
  uint64_t halves[2];
  std::memcpy(halves, &control, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

/// Whether a text holds a control code: sixteen or eight characters at a time, the last ones
/// overlapping those before. Looked at where the text lies, before it is copied into a line.
bool holdsControlCode(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  if (n >= 16) {
    bool any = false;
    for (size_t i = 0; i + 16 <= n; i += 16) any = any || sixteenHoldControlCode(p + i);
    return any || sixteenHoldControlCode(p + n - 16);
  }
  if (n >= 8) return holdsControlCode(eightAt(p)) || holdsControlCode(eightAt(p + n - 8));
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < ' ' || c == 127) return true;
  }
  return false;
}

/// Appends a line of count columns to out. Column i is its text after pad[i]
/// blanks; control codes print as blanks. Any two columns with characters
/// stand at least one blank apart. A line longer than the printer's width is
/// closed up: the blanks before the first column go first, then the first
/// column's trailing blanks, then the blanks between the columns, from the
/// right, down to one each; a line that is still too long is sent whole.
/// moved is set when the columns could not stand as the pads put them.
void layOut(std::string& out, const Piece* text, const size_t* pad, size_t count, bool& moved) {
  const size_t start = out.size();
  size_t length = 0;
  bool apart = true;
  for (size_t i = 0; i < count; ++i) {
    length += pad[i] + text[i].size();
    apart = apart && (i == 0 || pad[i] > 0);
  }
  if (apart && length <= kLineWidth) {
    // Blanks before every column but the first and room enough: each text where its pad puts
    // it, and a control code in a text a blank.
    out.append(length, ' ');
    char* p = out.data() + start;
    bool controlCodes = false;
    for (size_t i = 0; i < count; ++i) {
      controlCodes = controlCodes || holdsControlCode(text[i].head);
      p += pad[i];
      if (!text[i].head.empty()) std::memcpy(p, text[i].head.data(), text[i].head.size());
      p += text[i].head.size();
      if (!text[i].tail.empty()) std::memcpy(p, text[i].tail.data(), text[i].tail.size());
      p += text[i].tail.size();
    }
    if (controlCodes) blankControlCodes(out.data() + start, out.data() + out.size());
    return;
  }
  size_t lead[kMaxColumns], core[kMaxColumns], trail[kMaxColumns], gap[kMaxColumns];
  length = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view head = text[i].head;
    size_t b = 0;
    while (b < head.size() && printsAsBlank(head[b])) ++b;
    size_t e = head.size();
    if (text[i].tail.empty()) {
      while (e - b >= 8 && eightAt(head.data() + e - 8) == kEachByte * ' ') e -= 8;
      while (e > b && printsAsBlank(head[e - 1])) --e;
    }
    lead[i] = b;
    core[i] = e - b + text[i].tail.size();
    trail[i] = head.size() - e;
    gap[i] = pad[i] + lead[i] + (i > 0 ? trail[i - 1] : 0);
    if (i > 0 && gap[i] == 0) {
      gap[i] = 1;  // two figures never run together
      moved = true;
    }
    length += gap[i] + core[i];
  }
  length += trail[count - 1];
  if (length > kLineWidth) {
    moved = true;
    size_t excess = length - kLineWidth;
    auto take = [&](size_t& blanks, size_t most) {
      const size_t t = std::min(excess, most);
      blanks -= t;
      excess -= t;
    };
    take(gap[0], gap[0]);
    if (count > 1) take(gap[1], std::min(trail[0], gap[1] - 1));
    for (size_t i = count - 1; i > 0; --i) take(gap[i], gap[i] - 1);
  }
  for (size_t i = 0; i < count; ++i) {
    out.append(gap[i], ' ');
    out.append(text[i].head.substr(lead[i], core[i] - text[i].tail.size()));
    out.append(text[i].tail);
  }
  out.append(trail[count - 1], ' ');
  blankControlCodes(out.data() + start, out.data() + out.size());
}

constexpr size_t kColumnWidth[] = {34, 12, 12, 12, 7};

/// Appends the printed line of record n, whose miles text reads as miles: five
/// columns, each text right-aligned in its width. moved is set for a text
/// wider than its column or columns that had to move.
void appendRecordLine(std::string& out, int n, float miles, bool exponentForm, std::string& scratch,
                      bool& moved) {
  const Piece text[] = {{tripTable.destination[n], {}},
                        {tripTable.date[n], {}},
                        {tripTable.odometer1[n], {}},
                        {tripTable.odometer2[n], {}},
                        printedPiece(tripTable.miles[n], miles, exponentForm, scratch)};
  size_t pad[kMaxColumns];
  for (size_t i = 0; i < kMaxColumns; ++i) {
    const size_t width = text[i].size();
    if (width > kColumnWidth[i]) moved = true;
    pad[i] = width < kColumnWidth[i] ? kColumnWidth[i] - width : 0;
  }
  layOut(out, text, pad, kMaxColumns, moved);
}

/// Appends the total line: the label after 26 blanks, then a blank and the
/// total as a distance prints.
void appendTotalLine(std::string& out, float total, bool& moved) {
  const std::string text = formatMiles(total);
  std::string scratch;
  const Piece pieces[] = {{"Total Mileage:", {}},
                          printedPiece(text, total, text.find('E') != std::string::npos, scratch)};
  const size_t pad[] = {26, 1};
  layOut(out, pieces, pad, 2, moved);
}

}  // namespace

void printReport() {
  setColor(7, 4);
  printCenteredLine(9, printBoxTop);
  printCenteredLine(10, printBoxSide);
  printCenteredLine(11, printBoxBottom);
  setColor(14);
  printCenteredLine(10, "   Printing, Please Wait...  ");
  showScreenNow();  // the box stays in sight while a slow printer takes the lines

  FailureRun run;  // a printer that fails every line is reported once
  printLine("                     Mileage Report for Period Ending: " + systemDate());
  printLine(std::string(80, '-'));
  printLine("     Destination                       Date       Start       End        Total");
  printLine("");
  bool moved = false;
  std::string line, scratch;
  float total = 0.0f;
  for (int n = 1; n <= recordCount; ++n) {
    // The miles text is read once, for its printed figure and for the total.
    bool exponentForm = false;
    const float miles = parseMiles(tripTable.miles[n], exponentForm);
    line.clear();
    appendRecordLine(line, n, miles, exponentForm, scratch, moved);
    printLine(line);
    total += miles;
    // A sum smaller than the smallest normal 32-bit value counts as none.
    if (std::fabs(total) < std::numeric_limits<float>::min()) total = 0.0f;
  }
  // A sum past the 32-bit range prints as the largest value there is.
  if (std::isinf(total)) {
    total = std::copysign(std::numeric_limits<float>::max(), total);
    moved = true;
  }
  printLine(std::string(80, '-'));
  line.clear();
  appendTotalLine(line, total, moved);
  printLine(line);
  finishPrinting();
  // However many lines were set out of their columns, the report says so once.
  if (moved) reportFileError(FileErrorKind::OtherFailure, OtherCause::ReportLayout);

  setColor(0, 0);
  printCenteredLine(9, printBoxTop);
  printCenteredLine(10, printBoxSide);
  printCenteredLine(11, printBoxBottom);
}

}  // namespace trek
