// The business share: the readings walked in order, exact sums, one division at the end.
#include "export/business_share.h"

#include <algorithm>

#include "export/text_formats.h"

namespace trek {
namespace {

using Wide = unsigned __int128;

/// A value that is not negative, from its text, as a whole number of units
/// of 10^-scale.
Wide scaled(const std::string& text, int scale) {
  // Expects digits with at most one point, since each other character goes through c - '0'. "24.7"
  // at scale 2 gives 247 with one digit behind the point, and the last loop adds one more zero for
  // 2470.
  Wide value = 0;
  int behind = -1;  // digits behind the point so far, -1 before it
  for (char c : text) {
    if (c == '.') {
      behind = 0;
      continue;
    }
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (behind >= 0) ++behind;
  }
  for (int i = std::max(behind, 0); i < scale; ++i) value *= 10;
  return value;
}

// A text without a point has 0 digits behind it. "0.5" has its point at index 1 of 3 characters,
// which gives 1.
int digitsBehindPoint(const std::string& text) {
  const size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

/// business / driven in percent, one decimal, rounded half away from zero; both positive.
std::string percentOf(const Decimal& business, const Decimal& driven) {
  const std::string b = business.text(), d = driven.text();
  // Both values are brought to the longer of the two fractions, so the power of ten cancels in the
  // division and no digit is lost.
  const int scale = std::max(digitsBehindPoint(b), digitsBehindPoint(d));
  // For 24.7 of 200 the scale is 1, top is 247 and bottom 2000: (494000 + 2000) / 4000 is 124
  // tenths, so "12.4". The bottom must not be zero, which businessShare makes sure of before it
  // calls.
  const Wide top = scaled(b, scale), bottom = scaled(d, scale);
  // Tenths of a percent: top x 1,000 / bottom, a half rounded up.
  const Wide tenths = (top * 2000 + bottom) / (bottom * 2);
  std::string whole;
  // The digits are taken by hand because std::to_string has no overload for 128 bits. The
  // whole.empty() test lets the loop run once for zero, so a share below one percent still gets
  // its "0" before the point.
  for (Wide w = tenths / 10; whole.empty() || w > 0; w /= 10) {
    whole.insert(whole.begin(), static_cast<char>('0' + static_cast<int>(w % 10)));
  }
  return whole + "." + static_cast<char>('0' + static_cast<int>(tenths % 10));
}

std::string place(const ShareTrip& trip) { return trip.file + ":" + std::to_string(trip.record); }

}  // namespace

ShareTrip shareTrip(const std::string& file, int64_t record, const ExportedRecord& r) {
  return {file,
          record,
          std::string(r.odometerStart()),
          r.odometerStartIsNumber,
          std::string(r.odometerEnd()),
          r.odometerEndIsNumber};
}

BusinessShare businessShare(const std::vector<ShareTrip>& trips) {
  BusinessShare share;
  // Not known and with no reason given: shareText and shareCsv take this pair as nothing to write.
  if (trips.empty()) return share;
  // Each refusal leaves known false. Figures added up before it may remain in the share, so
  // readers have to look at known first.
  const auto cannot = [&](std::string why) {
    share.whyNot = std::move(why);
    return share;
  };
  for (size_t i = 0; i < trips.size(); ++i) {
    const ShareTrip& t = trips[i];
    // This comes before decimalValue, which gets only readings marked as numbers. When neither
    // reading is one, the start is the one quoted.
    if (!t.startIsNumber || !t.endIsNumber) {
      return cannot("the odometer reading \"" + (t.startIsNumber ? t.end : t.start) + "\" of " +
                    place(t) + " is not a number");
    }
    const Decimal start = decimalValue(t.start), end = decimalValue(t.end);
    // Equal readings pass, as a trip of zero miles.
    if (end < start) {
      return cannot("the odometer runs backwards in " + place(t) + ": it ends at " + t.end +
                    ", below its start " + t.start);
    }
    // The previous end was found to be a number in the pass before. A start equal to it is a log
    // without a gap; a higher one adds to the driven miles only.
    if (i > 0 && start < decimalValue(trips[i - 1].end)) {
      return cannot("the odometer runs backwards at " + place(t) + ": its start " + t.start +
                    " is below " + trips[i - 1].end + ", the end of " + place(trips[i - 1]));
    }
    share.business += decimalDifference(end, start);
  }
  share.firstStart = trips.front().start;
  share.lastEnd = trips.back().end;
  share.driven = decimalDifference(decimalValue(share.lastEnd), decimalValue(share.firstStart));
  // The walk has shown that the readings never fall, so driven is zero only when they are all
  // equal. Returning here also keeps a zero out of the division in percentOf.
  if (share.driven == Decimal()) {
    return cannot("the odometer stayed at " + share.firstStart + " all through the period");
  }
  share.percent = percentOf(share.business, share.driven);
  share.known = true;
  return share;
}

std::string shareText(const BusinessShare& share) {
  if (!share.known) {
    return share.whyNot.empty() ? ""
                                : "\nBusiness share cannot be worked out: " + share.whyNot + "\n";
  }
  const std::pair<const char*, std::string> rows[] = {
      {"Odometer start", share.firstStart},
      {"Odometer end", share.lastEnd},
      {"Miles driven", share.driven.rounded(1)},
      {"Business share", share.percent + "%"},
  };
  size_t width = 0;
  for (const auto& [label, value] : rows) width = std::max(width, value.size());
  std::string text = "\n";
  for (const auto& [label, value] : rows) {
    std::string line = label;
    // Values end in one column: "Miles driven" (12) with "166.9" (5) and a width of 7 gets 16 - 12
    // + 7 - 5 = 6 blanks. Labels must stay shorter than 16 characters for a blank to be left after
    // the longest value.
    line.append(16 - line.size() + width - value.size(), ' ');
    text += line + value + "\n";
  }
  return text;
}

std::string shareCsv(const BusinessShare& share) {
  if (!share.known) {
    // The reason can hold commas and quotes, so it goes through csvField. This row has five
    // fields, like the four rows of a known share.
    return share.whyNot.empty()
               ? ""
               : "share," + csvField("cannot be worked out: " + share.whyNot) + ",,,\r\n";
  }
  return "share,odometer_start,," + share.firstStart + ",\r\n" + "share,odometer_end,," +
         share.lastEnd + ",\r\n" + "share,miles_driven,," + share.driven.text() + ",\r\n" +
         "share,business_percent,," + share.percent + ",\r\n";
}

}  // namespace trek
