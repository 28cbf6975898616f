// What the check finds in a log's records: the faults a tax reviewer looks for first, and the
// gaps between one trip and the next.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "export/decimal.h"

namespace trek {

struct RecordFields;

struct Finding {
  std::string file;
  int64_t record = 0;  ///< counted from 1
  std::string kind;    ///< a short name: "negative-distance", "gap", ...
  std::string detail;  ///< what was found, in words
  bool fault = true;   ///< false for a gap: miles not in the log, which is no fault
};

/// Looks at the records of one log file after another, as they are read,
/// and tells each finding as it is made.
class LogFindings {
 public:
  explicit LogFindings(std::function<void(const Finding&)> found) : found_(std::move(found)) {}

  /// The next file, of this many records (a partial last one included).
  void startFile(const std::string& name, int64_t records);
  /// The next record of the file: its 74 bytes, fewer for a partial last one.
  void record(std::string_view bytes);

  int64_t files() const { return files_; }
  int64_t records() const { return records_; }
  int64_t faults() const { return faults_; }
  int64_t gaps() const { return gaps_; }
  /// The miles of all the gaps: between the end reading of a trip and a higher start reading
  /// of the next trip in the same file.
  const Decimal& gapMiles() const { return gapMiles_; }

 private:
  struct Texts;
  /// The findings in a record's date, its readings (against each other and the trip before),
  /// its miles and among the trips seen before.
  void findInDate(const Texts& r);
  void findInReadings(const Texts& r);
  void findFromTripBefore(const std::string& startReading);
  void findInMiles(const RecordFields& raw);
  void findDuplicate(const Texts& r);
  void find(const char* kind, std::string detail, bool fault = true);
  /// "record 3" in the same file, "MILEAGE.003:3" in another.
  std::string recordName(const std::string& file, int64_t record) const;

  std::function<void(const Finding&)> found_;
  std::string file_;
  int64_t fileRecords_ = 0;
  int64_t record_ = 0;  ///< the record being looked at, in the file
  // The trip before in the same file: its end reading, when a number, and the last calendar
  // date before this record, with the record it belongs to.
  bool previousEndIsNumber_ = false;
  std::string previousEnd_;
  std::string lastDate_;
  int64_t lastDateRecord_ = 0;
  /// Each trip seen, by date, destination and readings: where it was first.
  std::map<std::string, std::pair<std::string, int64_t>> trips_;

  int64_t files_ = 0;
  int64_t records_ = 0;
  int64_t faults_ = 0;
  int64_t gaps_ = 0;
  Decimal gapMiles_;
};

}  // namespace trek
