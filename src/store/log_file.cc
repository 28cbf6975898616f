// Loading the log file into the table and saving the table back, record by record.
#include "store/log_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "console/distance_text.h"
#include "console/file_errors.h"
#include "store/record_files.h"
#include "store/trip_table.h"

namespace trek {

bool lastSaveFailed = false;
bool takeRefusedInUse = false;

namespace {

struct Field {
  int offset;
  int width;
};
constexpr Field kDestination{0, 34};
constexpr Field kDate{34, 10};
constexpr Field kOdometer1{44, 10};
constexpr Field kOdometer2{54, 10};
constexpr Field kMiles{64, 10};

std::string takeField(const char* record, Field f) {
  return std::string(record + f.offset, f.width);
}

/// Left-aligns text in its field: padded with blanks, or cut to the width.
void putField(char* record, Field f, const std::string& text) {
  const size_t kept = std::min(text.size(), static_cast<size_t>(f.width));
  std::memcpy(record + f.offset, text.data(), kept);
  std::memset(record + f.offset + kept, ' ', f.width - kept);
}

// The log this copy holds: open, with its lock, from the load (or the save
// that created it) until the next load or the end of the run, so that no
// other copy saves into the same file, whatever names lead to it.
bool held = false;
std::string heldName;  // the name on the disk it was opened by
FileId heldId;

// The log whose load was refused because another copy held it: the table
// does not hold its records, so a save must not write over them.
std::string refusedName;

/// The log file's name on the disk; false, reported, for a name the disk
/// cannot take.
bool logNameOnDisk(std::string& name) {
  if (diskFileName(logFileName, name)) return true;
  reportFileError(FileErrorKind::OtherFailure, OtherCause::BadFileName);
  return false;
}

}  // namespace

void releaseLogFile() {
  if (!held) return;
  held = false;
  heldName.clear();
  // Nothing was written since the last sync: a failing close loses nothing.
  recordFiles().close();
}

void forgetLogFile() {
  held = false;
  heldName.clear();
}

bool holdsLogFile(const std::string& name) {
  if (!held || name != heldName) return false;
  FileId now;
  return recordFiles().identify(name, now) == 0 && now == heldId;
}

bool takeLogFile(const std::string& name) {
  takeRefusedInUse = false;
  releaseLogFile();
  RecordFiles& files = recordFiles();
  if (int error = openRecordFile(name)) {
    reportFileFailure(FileOp::Open, error);
    return false;
  }
  // A file system without locks leaves the copy on its own, as it would be
  // anyway; any other lock that cannot be had means another copy has it.
  const int error = files.lock();
  if (error != 0 && error != ENOLCK && error != EOPNOTSUPP) {
    reportFileFailure(FileOp::Lock, error);
    files.close();
    takeRefusedInUse = true;
    return false;
  }
  if (files.identifyOpen(heldId) != 0) heldId = {};
  held = true;
  heldName = name;
  return true;
}

namespace {

/// Slots whose record could not be read at the last load. They hold blanks
/// in its place, and a save leaves the record on the disk alone while the
/// slot still holds those blanks, so a passing read error loses no trip.
std::array<bool, kTableSlots> unreadable{};

const std::string kBlankRecord(kRecordBytes, ' ');

bool stillUnread(int n) {
  return unreadable[n] && tripTable.destination[n] + tripTable.date[n] + tripTable.odometer1[n] +
                                  tripTable.odometer2[n] + tripTable.miles[n] ==
                              kBlankRecord;
}

}  // namespace

void loadTripTable() {
  showScreenNow();
  FailureRun run;
  // The table of a file that cannot be opened is empty, so that no later save
  // writes one month's trips into another month's file.
  std::string name;
  if (!logNameOnDisk(name)) {
    releaseLogFile();
    recordCount = 0;
    return;
  }
  refusedName.clear();
  if (!takeLogFile(name)) {
    if (takeRefusedInUse) refusedName = name;
    recordCount = 0;
    return;
  }
  RecordFiles& files = recordFiles();
  int64_t bytes = 0;
  if (int error = files.length(bytes)) reportFileFailure(FileOp::Length, error);

  // Whole records and a partial last one: n goes on while n < L / 74, a
  // 32-bit floating-point bound that is whole only for whole records.
  const float bound = static_cast<float>(bytes) / static_cast<float>(kRecordBytes);
  int n = 0;
  char record[kRecordBytes];
  unreadable.fill(false);
  while (static_cast<float>(n) < bound && n < kMaxRecords) {
    ++n;
    if (int error = files.readRecord(n, record)) {
      reportFileFailure(FileOp::Read, error);
      std::memset(record, ' ', kRecordBytes);  // an unreadable record shows as blanks
      unreadable[n] = true;
    } else {
      stepSucceeded();
    }
    tripTable.destination[n] = takeField(record, kDestination);
    tripTable.date[n] = takeField(record, kDate);
    tripTable.odometer1[n] = takeField(record, kOdometer1);
    tripTable.odometer2[n] = takeField(record, kOdometer2);
    tripTable.miles[n] = takeField(record, kMiles);
  }
  // Records past the table's 2,000 stay in the file; a save never touches them.
  if (static_cast<float>(n) < bound) {
    reportFileError(FileErrorKind::OtherFailure, OtherCause::LogTooLong);
  }
  recordCount = n;
}

void saveTripTable() {
  showScreenNow();
  FailureRun run;
  const int reportsBefore = failureReports();
  lastSaveFailed = true;
  std::string name;
  if (!logNameOnDisk(name)) return;
  if (name == refusedName) {
    // Another copy had this log when it was to be loaded: its trips are not
    // in the table, and writing the table there would write over them.
    reportFileError(FileErrorKind::PermissionDenied);
    return;
  }
  // The log held since the load, as long as its name still leads to it;
  // otherwise whatever the name leads to now, locked afresh.
  if (!holdsLogFile(name) && !takeLogFile(name)) return;
  RecordFiles& files = recordFiles();
  char record[kRecordBytes];
  const int count = std::min(recordCount, kMaxRecords);
  for (int n = 1; n <= count; ++n) {
    if (stillUnread(n)) continue;
    putField(record, kDestination, tripTable.destination[n]);
    putField(record, kDate, tripTable.date[n]);
    putField(record, kOdometer1, tripTable.odometer1[n]);
    putField(record, kOdometer2, tripTable.odometer2[n]);
    putField(record, kMiles, milesForLogFile(tripTable.miles[n]));
    // Each record goes to its own place, whether the one before was stored or not.
    if (int error = files.writeRecord(n, record)) {
      reportFileFailure(FileOp::Write, error);
    } else {
      stepSucceeded();
    }
  }
  // A save that has returned is on the disk.
  if (int error = files.sync()) reportFileFailure(FileOp::Sync, error);
  lastSaveFailed = failureReports() != reportsBefore;
}

}  // namespace trek
