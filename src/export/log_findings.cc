// The checks of a log's records, one record at a time, against the trip before it in the file.
#include "export/log_findings.h"

#include <cstring>

#include "console/distance_writer.h"
#include "entry/trip_distance.h"
#include "export/exported_record.h"
#include "store/log_record.h"
#include "store/trip_table.h"

namespace trek {
namespace {

// Runs every record of the logs through a row of checks and hands each finding to the callback as
// soon as it is made. startFile() must come before a file's first record(), since it sets the name
// and count that the findings quote. record() turns the bytes into texts and passes them to the
// checks of date, readings, miles and duplicates, which all report through find(). Date order and
// odometer readings are compared within one file, while the trips seen and the totals carry on
// from file to file.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

/// The text of a field as it shows: control codes as blanks, trailing blanks dropped, leading
/// ones kept.
std::string shown(std::string_view bytes) { return quoted(exportedText(bytes)); }

}  // namespace

// previousEnd_ and lastDateRecord_ keep their old values, which are not read while the flag is
// false and lastDate_ is empty.
void LogFindings::startFile(const std::string& name, int64_t records) {
  file_ = name;
  fileRecords_ = records;
  record_ = 0;
  previousEndIsNumber_ = false;
  lastDate_.clear();
  ++files_;
}

// Stamps the finding with the current file_ and record_, so record_ must already be advanced when
// a check calls this.
void LogFindings::find(const char* kind, std::string detail, bool fault) {
  if (fault) ++faults_;
  found_({file_, record_, kind, std::move(detail), fault});
}

std::string LogFindings::recordName(const std::string& file, int64_t record) const {
  return file == file_ ? "record " + std::to_string(record) : file + ":" + std::to_string(record);
}

/// A record's texts as the findings quote them.
struct LogFindings::Texts {
  bool dated, odometerStartIsNumber, odometerEndIsNumber;
  std::string date, destination, odometerStart, odometerEnd;
};

void LogFindings::record(std::string_view bytes) {
  ++record_;
  ++records_;
  // Equality, not "greater than", makes this one finding per file. With 2,500 records it is made
  // at record 2001 and names 2001 to 2500, the end coming from startFile(). The records past the
  // limit are still checked.
  if (record_ == kMaxRecords + 1) {
    find("past-2000", record_ == fileRecords_
                          ? "record 2001 is past the 2,000 that the program loads"
                          : "records 2001 to " + std::to_string(fileRecords_) +
                                " are past the 2,000 that the program loads");
  }
  if (bytes.size() < static_cast<size_t>(kRecordBytes)) {
    // Not a trip: nothing more is looked at, and the next trip has none before it.
    find("partial-record", "partial record: " + std::to_string(bytes.size()) + " of " +
                               std::to_string(kRecordBytes) + " bytes");
    // lastDate_ stays, so date order is still checked across a partial record.
    previousEndIsNumber_ = false;
    return;
  }
  const ExportedRecord exported = exportRecord(bytes);
  const Texts r{exported.dated,
                exported.odometerStartIsNumber,
                exported.odometerEndIsNumber,
                std::string(exported.date()),
                std::string(exported.destination()),
                std::string(exported.odometerStart()),
                std::string(exported.odometerEnd())};
  findInDate(r);
  findInReadings(r);
  // Decoding takes no length, so it relies on the size check above. The miles are compared as raw
  // bytes, not as exported texts.
  findInMiles(decodeRecord(bytes.data()));
  findDuplicate(r);
}

void LogFindings::findInDate(const Texts& r) {
  if (r.dated) {
    // This compares texts, so it holds only while exported dates sort as text in calendar order.
    if (!lastDate_.empty() && r.date < lastDate_) {
      find("date-order", "date " + r.date + " is before " + lastDate_ + ", the date of " +
                             recordName(file_, lastDateRecord_));
    }
    // Moves on even after a date out of order: with days 5, 1 and 3 only the second is reported,
    // as 3 is compared with 1. Records without a calendar date leave it alone, so the date may
    // belong to a record further back than the last.
    lastDate_ = r.date;
    lastDateRecord_ = record_;
  } else if (r.date.find_first_not_of(' ') == std::string::npos) {
    find("blank-date", "the date is blank");
  } else {
    find("not-a-date", "date " + quoted(r.date) + " is not a calendar date");
  }
}

void LogFindings::findInReadings(const Texts& r) {
  if (!r.odometerStartIsNumber) {
    find("not-a-number", "odometer_start " + quoted(r.odometerStart) + " is not a number");
  }
  if (!r.odometerEndIsNumber) {
    find("not-a-number", "odometer_end " + quoted(r.odometerEnd) + " is not a number");
  }
  // decimalValue() is called only on texts known to be numbers. Equal readings pass.
  if (r.odometerStartIsNumber && r.odometerEndIsNumber &&
      decimalValue(r.odometerEnd) < decimalValue(r.odometerStart)) {
    find("negative-distance",
         "the end reading " + r.odometerEnd + " is below the start reading " + r.odometerStart);
  }
  // Must run before the two lines below overwrite the reading of the trip before.
  if (r.odometerStartIsNumber && previousEndIsNumber_) findFromTripBefore(r.odometerStart);
  previousEndIsNumber_ = r.odometerEndIsNumber;
  previousEnd_ = r.odometerEnd;
}

// After an end of 110.0, a start of 108.0 is a fault, 112.5 is a gap of 2.5 miles added to
// gapMiles_, and 110.0 gives nothing. The reading is always from record_ - 1, because a partial
// record or an end that is not a number clears the flag.
void LogFindings::findFromTripBefore(const std::string& startReading) {
  const Decimal start = decimalValue(startReading), before = decimalValue(previousEnd_);
  const std::string previous =
      previousEnd_ + ", the end reading of " + recordName(file_, record_ - 1);
  if (start < before) {
    find("odometer-backwards", "the start reading " + startReading + " is below " + previous);
  } else if (before < start) {
    const Decimal gap = decimalDifference(start, before);
    ++gaps_;
    gapMiles_ += gap;
    find("gap",
         "the start reading " + startReading + " is " + gap.text() + " miles above " + previous,
         false);
  }
}

void LogFindings::findInMiles(const RecordFields& raw) {
  // The miles text Add Records gives these readings, as a save writes it into the log.
  std::string expected =
      milesForLogFile(tripDistance(std::string(raw.odometer1), std::string(raw.odometer2)).miles);
  // Pads with blanks to the width of the field, since the comparison below covers all its bytes.
  expected.resize(raw.miles.size(), ' ');
  if (raw.miles != expected) {
    find("miles", "miles " + shown(raw.miles) + " are not " + shown(expected) +
                      ", what Add Records works out from the readings");
  }
}

void LogFindings::findDuplicate(const Texts& r) {
  // The code 0 between the parts keeps "AB" + "C" apart from "A" + "BC". Miles are not in the key,
  // so trips differing only there count as the same.
  const std::string key =
      r.date + '\0' + r.destination + '\0' + r.odometerStart + '\0' + r.odometerEnd;
  // try_emplace keeps the entry already there, so a third copy is also reported against the first
  // one.
  const auto [first, fresh] = trips_.try_emplace(key, file_, record_);
  if (!fresh) {
    find("duplicate", "the same trip (date, destination and readings) as " +
                          recordName(first->second.first, first->second.second));
  }
}

}  // namespace trek
