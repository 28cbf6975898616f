// The business share: the readings walked in order, exact sums, one division at the end.
#include "export/business_share.h"

#include <algorithm>

#include "export/short_copy.h"
#include "export/text_formats.h"

namespace trek {
namespace {

using Wide = unsigned __int128;

/// A value that is not negative, from its text, as a whole number of units
/// of 10^-scale.
Wide scaled(const std::string& text, int scale) {
  // Expects only digits and at most one point. With scale 2, "12.5" is read as 125 with one digit
  // behind the point, then multiplied by 10 once more to give 1250.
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
  // Text without a point leaves behind at -1, which counts as no decimals, so a whole number gets
  // all of the scale's zeros.
  for (int i = std::max(behind, 0); i < scale; ++i) value *= 10;
  return value;
}

int digitsBehindPoint(const std::string& text) {
  const size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

/// business / driven in percent, one decimal, rounded half away from zero; both positive.
std::string percentOf(const Decimal& business, const Decimal& driven) {
  const std::string b = business.text(), d = driven.text();
  // Both values are brought to the larger number of decimals, so that the unit cancels out in the
  // division.
  const int scale = std::max(digitsBehindPoint(b), digitsBehindPoint(d));
  const Wide top = scaled(b, scale), bottom = scaled(d, scale);
  // Tenths of a percent: top x 1,000 / bottom, a half rounded up.
  const Wide tenths = (top * 2000 + bottom) / (bottom * 2);
  std::string whole;
  // The test for an empty string makes the loop run at least once, so 5 tenths come out as "0.5"
  // and not ".5".
  for (Wide w = tenths / 10; whole.empty() || w > 0; w /= 10) {
    whole.insert(whole.begin(), static_cast<char>('0' + static_cast<int>(w % 10)));
  }
  return whole + "." + static_cast<char>('0' + static_cast<int>(tenths % 10));
}

std::string place(std::string_view file, int64_t record) {
  std::string text(file);
  text += ':';
  text += std::to_string(record);
  return text;
}

}  // namespace

ShareTrip shareTrip(const std::string& file, int64_t record, const ExportedRecord& r) {
  return {file,
          record,
          std::string(r.odometerStart()),
          r.odometerStartIsNumber,
          std::string(r.odometerEnd()),
          r.odometerEndIsNumber};
}

void ShareWalk::add(const ShareTrip& t) {
  // Works out the units from the text here, while the overload for an ExportedRecord takes those
  // the record already carries. Both end in the same checks.
  add(t.file, t.record, t.startIsNumber, readingOf(t.start), t.endIsNumber, readingOf(t.end));
}

void ShareWalk::add(std::string_view file, int64_t record, const ExportedRecord& r) {
  if (!whyNot_.empty()) return;  // the rest of the trips change nothing
  const auto reading = [](std::string_view text, const ExportedRecord::Units& u) {
    return Reading{text, u.known, u.units};
  };
  add(file, record, r.odometerStartIsNumber, reading(r.odometerStart(), r.odometerStartUnits()),
      r.odometerEndIsNumber, reading(r.odometerEnd(), r.odometerEndUnits()));
}

// An empty whyNot_ means that no trip has failed, so a reason must never be empty. The first
// reason stays, because add() returns early once one is set.
void ShareWalk::cannot(std::string why) { whyNot_ = std::move(why); }

ShareWalk::Reading ShareWalk::readingOf(std::string_view text) {
  Reading r{text};
  r.inUnits = decimalUnits(text, r.units);
  return r;
}

// Falls back to parsing the text when the reading has no value in units.
Decimal ShareWalk::Reading::exact() const {
  return inUnits ? unitsValue(units) : decimalValue(std::string(text));
}

void ShareWalk::add(std::string_view file, int64_t record, bool startIsNumber,
                    const Reading& startValue, bool endIsNumber, const Reading& endValue) {
  const std::string_view start = startValue.text, end = endValue.text;
  if (!whyNot_.empty()) return;
  // This check comes before the comparisons, which need numbers. When both readings are bad, the
  // start is the one named.
  if (!startIsNumber || !endIsNumber) {
    return cannot("the odometer reading \"" + std::string(startIsNumber ? end : start) + "\" of " +
                  place(file, record) + " is not a number");
  }
  if (below(endValue, startValue)) {
    return cannot("the odometer runs backwards in " + place(file, record) + ": it ends at " +
                  std::string(end) + ", below its start " + std::string(start));
  }
  // A start equal to the last end or above it is accepted; a gap between trips is distance driven
  // but not business.
  if (trips_ > 0 && below(startValue, {lastEnd_, lastEndInUnits_, lastEndUnits_})) {
    return cannot("the odometer runs backwards at " + place(file, record) + ": its start " +
                  std::string(start) + " is below " + lastEnd_ + ", the end of " +
                  place(lastFile_, lastRecord_));
  }
  // The readings never run backwards, so that the sum of the trips' miles is never more than
  // the last end, and whole numbers of 10^-12 hold it.
  if (startValue.inUnits && endValue.inUnits) {
    business_.addUnits(endValue.units - startValue.units);
  } else {
    business_.add(decimalDifference(endValue.exact(), startValue.exact()));
  }
  if (trips_++ == 0) firstStart_.assign(start);
  // Most often the readings of one trip and the next are of one length.
  if (lastEnd_.size() == end.size()) {
    copyText(lastEnd_.data(), end);
  } else {
    lastEnd_.assign(end);
  }
  // The text, the units and the flag of the last end must change together, since the next trip is
  // compared with all three as one reading.
  lastEndUnits_ = endValue.units;
  lastEndInUnits_ = endValue.inUnits;
  if (!sameText(lastFile_, file)) lastFile_.assign(file);
  lastRecord_ = record;
}

BusinessShare ShareWalk::share() const {
  BusinessShare share;
  if (!whyNot_.empty()) {
    share.whyNot = whyNot_;
    return share;
  }
  // Without trips whyNot stays empty too, and shareText() and shareCsv() then return nothing.
  if (trips_ == 0) return share;
  share.firstStart = firstStart_;
  share.lastEnd = lastEnd_;
  share.business = business_.value();
  // Runs from the first start to the last end, gaps included. Trips 100 to 150 and 170 to 200 give
  // 80 business miles of 100 driven, so 80.0%.
  share.driven = decimalDifference(decimalValue(lastEnd_), decimalValue(firstStart_));
  if (share.driven == Decimal()) {
    share.whyNot = "the odometer stayed at " + firstStart_ + " all through the period";
    return share;
  }
  share.percent = percentOf(share.business, share.driven);
  share.known = true;
  return share;
}

// The trips must come in odometer order, as each is checked against the one before.
BusinessShare businessShare(const std::vector<ShareTrip>& trips) {
  ShareWalk walk;
  for (const ShareTrip& t : trips) walk.add(t);
  return walk.share();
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
    // Values are right-aligned behind a 16-character label column. With a width of 8, "Miles
    // driven" and "100.0" get 16 - 12 + 8 - 5 = 7 blanks. A label longer than 16 characters could
    // wrap this unsigned count.
    line.append(16 - line.size() + width - value.size(), ' ');
    text += line + value + "\n";
  }
  return text;
}

std::string shareCsv(const BusinessShare& share) {
  // Each row has five fields, the failure row included. The reason goes through csvField() because
  // it can hold commas and quotes.
  if (!share.known) {
    return share.whyNot.empty()
               ? ""
               : "share," + csvField("cannot be worked out: " + share.whyNot) + ",,,\r\n";
  }
  return "share,odometer_start,," + share.firstStart + ",\r\n" + "share,odometer_end,," +
         share.lastEnd + ",\r\n" + "share,miles_driven,," + share.driven.text() + ",\r\n" +
         "share,business_percent,," + share.percent + ",\r\n";
}

}  // namespace trek
