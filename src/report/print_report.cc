// The Print Mileage Report command: every trip on the printer, with the total distance.
#include <algorithm>
#include <cmath>
#include <limits>

#include "console/console.h"
#include "console/distance_text.h"
#include "console/printer.h"
#include "console/screen_words.h"
#include "report/report.h"
#include "store/trip_table.h"

namespace trek {

const std::string printBoxTop = boxTop(30);
const std::string printBoxSide = boxSide(30);
const std::string printBoxBottom = boxBottom(30);

namespace {

constexpr size_t kLineWidth = 80;

bool isSkippedBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Whether the number at the start of text, read as parseMiles reads it, is
/// written with an exponent.
bool hasExponent(const std::string& text) {
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && isSkippedBlank(text[i])) ++i;
  };
  skip();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digit = false, point = false;
  for (skip(); i < text.size(); ++i, skip()) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (i >= text.size() || !digit) return false;
  char c = text[i];
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

/// text with blanks in front to fill width; a longer text as it is.
std::string rightAligned(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

/// Takes excess blanks out of the first end characters of line so that a wide
/// distance keeps the line within the printer's width: first the blanks the
/// line starts with, then, from the right, every run of blanks but one blank.
void closeUp(std::string& line, size_t end, size_t excess) {
  size_t lead = 0;
  while (lead < end && line[lead] == ' ') ++lead;
  size_t take = std::min(lead, excess);
  line.erase(0, take);
  end -= take;
  excess -= take;
  for (size_t i = end; excess > 0 && i > 0;) {
    if (line[i - 1] != ' ') {
      --i;
      continue;
    }
    const size_t runEnd = i;
    while (i > 0 && line[i - 1] == ' ') --i;
    const size_t keep = i == 0 ? 0 : 1;
    take = std::min(excess, runEnd - i - keep);
    line.erase(runEnd - take, take);
    excess -= take;
  }
}

/// The printed line of record n: five columns, each text right-aligned.
std::string recordLine(int n) {
  std::string line =
      rightAligned(tripTable.destination[n], 34) + rightAligned(tripTable.date[n], 12) +
      rightAligned(tripTable.odometer1[n], 12) + rightAligned(tripTable.odometer2[n], 12);
  const size_t left = line.size();
  line += rightAligned(printedDistance(tripTable.miles[n]), 7);
  if (line.size() > kLineWidth) closeUp(line, left, line.size() - kLineWidth);
  return line;
}

}  // namespace

std::string cutToOneDecimal(const std::string& text) {
  const size_t p = text.find('.');
  if (p == std::string::npos) {
    std::string t = text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t + ".0";
  }
  return text.substr(0, p + 2);
}

std::string printedDistance(const std::string& text) {
  if (!hasExponent(text)) return cutToOneDecimal(text);
  return cutToOneDecimal(formatMilesPlain(parseMiles(text)));
}

void printReport() {
  setColor(7, 4);
  printCenteredLine(9, printBoxTop);
  printCenteredLine(10, printBoxSide);
  printCenteredLine(11, printBoxBottom);
  setColor(14);
  printCenteredLine(10, "   Printing, Please Wait...  ");
  showScreenNow();  // the box stays in sight while a slow printer takes the lines

  printLine("                     Mileage Report for Period Ending: " + systemDate());
  printLine(std::string(80, '-'));
  printLine("     Destination                       Date       Start       End        Total");
  printLine("");
  float total = 0.0f;
  for (int n = 1; n <= recordCount; ++n) {
    printLine(recordLine(n));
    total += parseMiles(tripTable.miles[n]);
    // A sum smaller than the smallest normal 32-bit value counts as none.
    if (std::fabs(total) < std::numeric_limits<float>::min()) total = 0.0f;
  }
  const std::string t = printedDistance(formatMiles(total));
  printLine(std::string(80, '-'));
  printLine("                          Total Mileage: " + t);
  finishPrinting();

  setColor(0, 0);
  printCenteredLine(9, printBoxTop);
  printCenteredLine(10, printBoxSide);
  printCenteredLine(11, printBoxBottom);
}

}  // namespace trek
