// The business share of a period: the miles of its trips over all the miles the odometer ran
// from the first trip's start to the last trip's end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/decimal.h"
#include "export/exported_record.h"

namespace trek {

/// One trip of the period, as the export has its readings.
struct ShareTrip {
  std::string file;
  int64_t record = 0;
  std::string start;  ///< a plain decimal when it is a number, else the reading's text
  bool startIsNumber = false;
  std::string end;
  bool endIsNumber = false;
};

/// The trip of an exported record, for the share.
ShareTrip shareTrip(const std::string& file, int64_t record, const ExportedRecord& r);

struct BusinessShare {
  bool known = false;
  std::string firstStart;  ///< the odometer at the start of the period's first trip
  std::string lastEnd;     ///< and at the end of its last
  Decimal driven;          ///< the miles driven in all: last end minus first start
  Decimal business;        ///< the miles of the trips: each one's end minus its start
  std::string percent;     ///< business over driven, in percent with one decimal
  /// Why the share cannot be worked out; empty when it is known, or there are no trips.
  std::string whyNot;
};

/// The share of the trips of a period, taken in the order they were driven:
/// known when every reading is a number and the odometer never runs
/// backwards, within a trip or from one trip to the next, and has moved. The
/// miles of the trips are worked out exactly from their readings, not from
/// the 32-bit miles texts, so that a log without gaps comes to 100.0%. The
/// percent is rounded half away from zero.
///
/// The walk takes one trip at a time and keeps only the last one's end, so
/// that a summary of any number of trips holds no more than that.
class ShareWalk {
 public:
  /// The next trip; after the first reason the share cannot be worked out the rest are ignored.
  void add(const ShareTrip& trip);
  /// The next trip, as the export has its readings.
  void add(std::string_view file, int64_t record, const ExportedRecord& r);
  /// The share of the trips so far.
  BusinessShare share() const;

 private:
  /// A reading as the walk holds it: its text and, when that has few enough
  /// digits (as every reading of a log has), a whole number of 10^-12.
  struct Reading {
    std::string_view text;
    bool inUnits = false;
    __int128 units = 0;
    Decimal exact() const;
  };
  static Reading readingOf(std::string_view text);
  static bool below(const Reading& a, const Reading& b) {
    if (a.inUnits && b.inUnits) return a.units < b.units;
    return a.exact() < b.exact();
  }

  void add(std::string_view file, int64_t record, bool startIsNumber, const Reading& start,
           bool endIsNumber, const Reading& end);
  void cannot(std::string why);

  int64_t trips_ = 0;
  std::string whyNot_;
  std::string firstStart_;
  ExactSum business_;
  std::string lastEnd_;  ///< the end of the trip before, and where it is
  bool lastEndInUnits_ = false;
  __int128 lastEndUnits_ = 0;
  std::string lastFile_;
  int64_t lastRecord_ = 0;
};

/// The share of a list of trips, walked in their order.
BusinessShare businessShare(const std::vector<ShareTrip>& trips);

/// The lines the text summary ends with: a blank line, then the odometer's
/// first start and last end, the miles driven and the share, or the one line
/// that says why the share cannot be worked out. Empty for no trips.
std::string shareText(const BusinessShare& share);

/// The rows the CSV summary ends with (group share: odometer_start,
/// odometer_end, miles_driven, business_percent, the figures in the miles
/// column; or one row whose key says why the share cannot be worked out).
/// Empty for no trips.
std::string shareCsv(const BusinessShare& share);

}  // namespace trek
