// The Print Mileage Report command: every trip on the printer, with the total distance.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "console/console.h"
#include "console/distance_reader.h"
#include "console/distance_writer.h"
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

/// A column's text as the report prints it: its characters, and the ".0" a cut
/// distance without a point gets after them (never blanks).
struct Piece {
  std::string_view head;
  std::string_view tail;
  size_t size() const { return head.size() + tail.size(); }
};

/// A distance text in plain notation as the report prints it: cut (not rounded) after the
/// first digit behind its point, without copying it; a text without a point loses its
/// trailing blanks and gets ".0".
Piece cutAfterOneDecimal(std::string_view v) {
  size_t p = 0;
  while (p < v.size() && v[p] != '.') ++p;
  if (p == v.size()) {
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return {v, ".0"};
  }
  return {v.substr(0, std::min(v.size(), p + 2)), {}};
}

/// The distance text as the report prints it: a text in exponent notation prints as its
/// value in plain notation, held in scratch.
[[gnu::noinline]] Piece exponentPiece(float miles, std::string& scratch) {
  scratch = formatMilesPlain(miles);
  return cutAfterOneDecimal(scratch);
}

Piece printedPiece(const std::string& text, float miles, bool exponentForm, std::string& scratch) {
  return exponentForm ? exponentPiece(miles, scratch) : cutAfterOneDecimal(text);
}

bool printsAsBlank(unsigned char c) { return c <= ' ' || c == 127; }

/// Sixteen characters at once, and as two words of eight, as the compiler's vector types.
typedef unsigned char Sixteen __attribute__((vector_size(16)));
typedef uint64_t Halves __attribute__((vector_size(16)));

/// Where the sixteen characters of v hold a control code (below 32, or 127): nonzero there.
Sixteen controlCodesIn(Sixteen v) { return reinterpret_cast<Sixteen>((v < 32) | (v == 127)); }

bool anyOf(Sixteen v) {
  const Halves halves = reinterpret_cast<Halves>(v);
  return (halves[0] | halves[1]) != 0;
}

/// Two words of eight characters as the two halves of sixteen, put together in registers.
Sixteen sixteenOf(uint64_t low, uint64_t high) {
  return reinterpret_cast<Sixteen>(Halves{low, high});
}

bool isControlCode(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < ' ' || code == 127;
}

/// Turns the control codes of a line, from c to end, into blanks.
void blankControlCodes(char* c, char* const end) {
  for (; c != end; ++c) {
    if (isControlCode(*c)) *c = ' ';
  }
}

/// Copies n characters in moves of sixteen, eight or four that overlap where they must, and
/// notes in found where they hold control codes: a line's short texts are each copied and
/// looked at as they are read, without a call of their own.
[[gnu::always_inline]] inline void copyLookingForControlCodes(char* to, const char* from, size_t n,
                                                              Sixteen& found) {
  if (n >= 16) {
    auto move = [&](size_t at) {
      Sixteen v;
      std::memcpy(&v, from + at, sizeof v);
      std::memcpy(to + at, &v, sizeof v);
      found |= controlCodesIn(v);
    };
    for (size_t at = 0; at + 16 < n; at += 16) move(at);
    move(n - 16);
  } else if (n >= 4) {
    // The first and the last eight characters, or four, looked at as one sixteen.
    const size_t half = n >= 8 ? 8 : 4;
    uint64_t first = 0, last = 0;
    std::memcpy(&first, from, half);
    std::memcpy(&last, from + n - half, half);
    std::memcpy(to, &first, half);
    std::memcpy(to + n - half, &last, half);
    found |= controlCodesIn(half == 8 ? sixteenOf(first, last)
                                      : sixteenOf(first | last << 32, 0x2020202020202020u));
  } else {
    for (size_t i = 0; i < n; ++i) {
      to[i] = from[i];
      if (isControlCode(from[i])) found[0] = 1;
    }
  }
}

constexpr size_t kColumns = 5;
constexpr size_t kColumnWidth[kColumns] = {34, 12, 12, 12, 7};
/// A record line set out in its columns: 34 + 36 + 7 characters.
constexpr size_t kRecordLineWidth = 77;

/// A record's texts as its line prints them, column by column.
struct RecordTexts {
  std::string_view destination, date, odometer1, odometer2;
  Piece miles;
};

/// Copies a text so that it ends at end, noting its control codes in found; the sizes texts
/// loaded from the log have go in moves of a fixed size.
[[gnu::always_inline]] inline void putRightAligned(char* end, std::string_view text,
                                                   Sixteen& found) {
  if (text.size() == 34) {
    copyLookingForControlCodes(end - 34, text.data(), 34, found);
  } else if (text.size() == 10) {
    copyLookingForControlCodes(end - 10, text.data(), 10, found);
  } else {
    copyLookingForControlCodes(end - text.size(), text.data(), text.size(), found);
  }
}

/// Writes a record line at out, kRecordLineWidth characters, when its texts stand in their
/// columns: each right-aligned in its width, a blank at least in front of every one but the
/// first, control codes as blanks. False, and nothing written, for texts that do not.
[[gnu::always_inline]] inline bool setOutInColumns(char* out, const RecordTexts& t) {
  if (t.destination.size() > kColumnWidth[0] || t.date.size() >= kColumnWidth[1] ||
      t.odometer1.size() >= kColumnWidth[2] || t.odometer2.size() >= kColumnWidth[3] ||
      t.miles.size() >= kColumnWidth[4]) {
    return false;
  }
  std::memset(out, ' ', kRecordLineWidth);
  Sixteen found{};
  char* columnEnd = out + kColumnWidth[0];
  putRightAligned(columnEnd, t.destination, found);
  putRightAligned(columnEnd += kColumnWidth[1], t.date, found);
  putRightAligned(columnEnd += kColumnWidth[2], t.odometer1, found);
  putRightAligned(columnEnd += kColumnWidth[3], t.odometer2, found);
  char* tail = (columnEnd += kColumnWidth[4]) - t.miles.tail.size();
  putRightAligned(tail, t.miles.head, found);
  if (!t.miles.tail.empty()) std::memcpy(tail, t.miles.tail.data(), t.miles.tail.size());
  if (anyOf(found)) blankControlCodes(out, out + kRecordLineWidth);
  return true;
}

/// Where a column's characters stand in a line that had to be set out anew: the blanks
/// before them (gap, at least one between two columns), and the blanks of the text that
/// lead them (lead) and trail them (trail), which the gaps take up.
struct Spans {
  size_t lead[kColumns], core[kColumns], trail[kColumns], gap[kColumns];
  size_t length = 0;
};

/// The spans of count columns, column i after pad[i] blanks; moved is set when two figures
/// would have run together.
Spans spansOf(const Piece* text, const size_t* pad, size_t count, bool& moved) {
  // Eight blanks at a time, for the padding of a loaded field.
  auto eightBlanksBefore = [](const char* end) {
    uint64_t w;
    std::memcpy(&w, end - 8, sizeof w);
    return w == 0x2020202020202020u;
  };
  Spans s;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view head = text[i].head;
    size_t b = 0;
    while (b < head.size() && printsAsBlank(head[b])) ++b;
    size_t e = head.size();
    if (text[i].tail.empty()) {
      while (e - b >= 8 && eightBlanksBefore(head.data() + e)) e -= 8;
      while (e > b && printsAsBlank(head[e - 1])) --e;
    }
    s.lead[i] = b;
    s.core[i] = e - b + text[i].tail.size();
    s.trail[i] = head.size() - e;
    s.gap[i] = pad[i] + s.lead[i] + (i > 0 ? s.trail[i - 1] : 0);
    if (i > 0 && s.gap[i] == 0) {
      s.gap[i] = 1;  // two figures never run together
      moved = true;
    }
    s.length += s.gap[i] + s.core[i];
  }
  s.length += s.trail[count - 1];
  return s;
}

/// Closes up a line longer than the printer's width: the blanks before the first column go
/// first, then the first column's trailing blanks, then the blanks between the columns, from
/// the right, down to one each.
void closeUp(Spans& s, size_t count) {
  size_t excess = s.length - kLineWidth;
  auto take = [&](size_t& blanks, size_t most) {
    const size_t t = std::min(excess, most);
    blanks -= t;
    excess -= t;
  };
  take(s.gap[0], s.gap[0]);
  if (count > 1) take(s.gap[1], std::min(s.trail[0], s.gap[1] - 1));
  for (size_t i = count - 1; i > 0; --i) take(s.gap[i], s.gap[i] - 1);
}

/// Appends a line of count columns to out. Column i is its text after pad[i]
/// blanks; control codes print as blanks. Any two columns with characters
/// stand at least one blank apart. A line longer than the printer's width is
/// closed up (closeUp); a line that is still too long is sent whole.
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
    // Blanks before every column but the first and room enough: each text where its pad puts it.
    for (size_t i = 0; i < count; ++i) {
      out.append(pad[i], ' ');
      out.append(text[i].head);
      out.append(text[i].tail);
    }
  } else {
    Spans s = spansOf(text, pad, count, moved);
    if (s.length > kLineWidth) {
      moved = true;
      closeUp(s, count);
    }
    for (size_t i = 0; i < count; ++i) {
      out.append(s.gap[i], ' ');
      out.append(text[i].head.substr(s.lead[i], s.core[i] - text[i].tail.size()));
      out.append(text[i].tail);
    }
    out.append(s.trail[count - 1], ' ');
  }
  blankControlCodes(out.data() + start, out.data() + out.size());
}

/// Prints the line of record n, whose miles text reads as miles: five columns, each text
/// right-aligned in its width, set out in place among the report's lines. moved is set for a
/// text wider than its column or columns that had to move.
void printRecordLine(int n, float miles, bool exponentForm, std::string& scratch, std::string& line,
                     bool& moved) {
  const RecordTexts texts{tripTable.destination[n], tripTable.date[n], tripTable.odometer1[n],
                          tripTable.odometer2[n],
                          printedPiece(tripTable.miles[n], miles, exponentForm, scratch)};
  char* room = printedLineRoom(kRecordLineWidth);
  if (setOutInColumns(room, texts)) {
    endPrintedLine(room + kRecordLineWidth);
    return;
  }
  // A text too wide for its column, or one that fills its column with no blank before it.
  const Piece text[kColumns] = {{texts.destination, {}},
                                {texts.date, {}},
                                {texts.odometer1, {}},
                                {texts.odometer2, {}},
                                texts.miles};
  size_t pad[kColumns];
  for (size_t i = 0; i < kColumns; ++i) {
    const size_t width = text[i].size();
    if (width > kColumnWidth[i]) moved = true;
    pad[i] = width < kColumnWidth[i] ? kColumnWidth[i] - width : 0;
  }
  line.clear();
  layOut(line, text, pad, kColumns, moved);
  printLine(line);
}

/// Prints every record's line; returns the total of their distances.
float printRecordLines(bool& moved) {
  std::string scratch, line;
  float total = 0.0f;
  for (int n = 1; n <= recordCount; ++n) {
    // The miles text is read once, for its printed figure and for the total.
    bool exponentForm = false;
    const float miles = parseMiles(tripTable.miles[n], exponentForm);
    printRecordLine(n, miles, exponentForm, scratch, line, moved);
    total += miles;
    // A sum smaller than the smallest normal 32-bit value counts as none.
    if (std::fabs(total) < std::numeric_limits<float>::min()) total = 0.0f;
  }
  // A sum past the 32-bit range prints as the largest value there is.
  if (std::isinf(total)) {
    total = std::copysign(std::numeric_limits<float>::max(), total);
    moved = true;
  }
  return total;
}

/// Prints the total line: the label after 26 blanks, then a blank and the
/// total as a distance prints.
void printTotalLine(float total, bool& moved) {
  const std::string text = formatMiles(total);
  std::string scratch, line;
  const Piece pieces[] = {{"Total Mileage:", {}},
                          printedPiece(text, total, text.find('E') != std::string::npos, scratch)};
  const size_t pad[] = {26, 1};
  layOut(line, pieces, pad, 2, moved);
  printLine(line);
}

/// The notice box on rows 9 to 11, in the colours set.
void drawPrintBox() {
  printCenteredLine(9, printBoxTop);
  printCenteredLine(10, printBoxSide);
  printCenteredLine(11, printBoxBottom);
}

}  // namespace

void printReport() {
  setColor(7, 4);
  drawPrintBox();
  setColor(14);
  printCenteredLine(10, "   Printing, Please Wait...  ");
  showScreenNow();  // the box stays in sight while a slow printer takes the lines

  FailureRun run;  // a printer that fails every line is reported once
  printLine("                     Mileage Report for Period Ending: " + systemDate());
  printLine(std::string(80, '-'));
  printLine("     Destination                       Date       Start       End        Total");
  printLine("");
  bool moved = false;
  const float total = printRecordLines(moved);
  printLine(std::string(80, '-'));
  printTotalLine(total, moved);
  finishPrinting();
  // However many lines were set out of their columns, the report says so once.
  if (moved) reportFileError(FileErrorKind::OtherFailure, OtherCause::ReportLayout);

  setColor(0, 0);
  drawPrintBox();
}

}  // namespace trek
