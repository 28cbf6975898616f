// Loading the log file into the table in one read and saving the table back a run of records at a
// time.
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

/// Sets a slot's field to the field's bytes of a record, reusing the text's room.
template <const Field& f>
void takeField(std::string& slot, const char* record) {
  slot.assign(record + f.offset, f.width);
}

/// Left-aligns text in its field: padded with blanks, or cut to the width.
template <const Field& f>
void putField(char* record, const std::string& text) {
  if (text.size() >= static_cast<size_t>(f.width)) {
    std::memcpy(record + f.offset, text.data(), f.width);  // most often: a field as loaded
    return;
  }
  std::memcpy(record + f.offset, text.data(), text.size());
  std::memset(record + f.offset + text.size(), ' ', f.width - text.size());
}

// The log this copy holds: open, with its lock, from the load (or the save
// that created it) until the next load or the end of the run, so that no
// other copy saves into the same file, whatever names lead to it.
bool held = false;
std::string heldName;  // the name on the disk it was opened by
FileId heldId;
// The open that took the log made it, and its name is not on the disk yet:
// the first save that syncs the file syncs the folder too.
bool heldNameUnsynced = false;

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
  heldNameUnsynced = false;
  // Nothing was written since the last sync: a failing close loses nothing.
  recordFiles().close();
}

void forgetLogFile() {
  held = false;
  heldName.clear();
  heldNameUnsynced = false;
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
  bool created = false;
  if (int error = openRecordFile(name, created)) {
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
  heldNameUnsynced = created;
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

/// The table's records as the file holds them: record n at (n - 1) x 74.
char fileBytes[kMaxRecords * kRecordBytes];

char* recordBytes(int n) { return fileBytes + static_cast<size_t>(n - 1) * kRecordBytes; }

/// Reads or writes records first to last of fileBytes in one call of transfer
/// (first, count, done). When it fails, the record it failed at is reported
/// and each record after it goes on its own, so that every record that could
/// not be read or stored is known: each is reported, and failed(n) is told.
template <typename Transfer, typename Failed>
void transferRun(FileOp op, int first, int last, Transfer transfer, Failed failed) {
  int done = 0;
  const int error = transfer(first, last - first + 1, done);
  if (error == 0) {
    stepSucceeded();
    return;
  }
  done = std::clamp(done, 0, last - first);
  if (done > 0) stepSucceeded();
  reportFileFailure(op, error);
  failed(first + done);
  for (int n = first + done + 1; n <= last; ++n) {
    int one = 0;
    if (int failure = transfer(n, 1, one)) {
      reportFileFailure(op, failure);
      failed(n);
    } else {
      stepSucceeded();
    }
  }
}

/// Reads records first to last into fileBytes; a record that cannot be read
/// shows as blanks.
void readRun(RecordFiles& files, int first, int last) {
  transferRun(
      FileOp::Read, first, last,
      [&](int n, int count, int& done) {
        return files.readRecords(n, count, recordBytes(n), done);
      },
      [](int n) {
        std::memset(recordBytes(n), ' ', kRecordBytes);
        unreadable[n] = true;
      });
}

/// Writes records first to last from fileBytes, each to its own place whether
/// the one before was stored or not.
void writeRun(RecordFiles& files, int first, int last) {
  transferRun(
      FileOp::Write, first, last,
      [&](int n, int count, int& done) {
        return files.writeRecords(n, count, recordBytes(n), done);
      },
      [](int) {});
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
  // 32-bit floating-point bound that is whole only for whole records. The
  // bytes past the end of a partial record read as code 0.
  const float bound = static_cast<float>(bytes) / static_cast<float>(kRecordBytes);
  int count = 0;
  while (static_cast<float>(count) < bound && count < kMaxRecords) ++count;
  unreadable.fill(false);
  if (count > 0) readRun(files, 1, count);
  for (int n = 1; n <= count; ++n) {
    const char* record = recordBytes(n);
    takeField<kDestination>(tripTable.destination[n], record);
    takeField<kDate>(tripTable.date[n], record);
    takeField<kOdometer1>(tripTable.odometer1[n], record);
    takeField<kOdometer2>(tripTable.odometer2[n], record);
    takeField<kMiles>(tripTable.miles[n], record);
  }
  // Records past the table's 2,000 stay in the file; a save never touches them.
  if (static_cast<float>(count) < bound) {
    reportFileError(FileErrorKind::OtherFailure, OtherCause::LogTooLong);
  }
  recordCount = count;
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
  const int count = std::min(recordCount, kMaxRecords);
  // Each run of records between those the save leaves alone goes in one write.
  int first = 0;  // the first record of the run being built, or 0
  for (int n = 1; n <= count + 1; ++n) {
    if (n > count || stillUnread(n)) {
      if (first != 0) writeRun(files, first, n - 1);
      first = 0;
      continue;
    }
    if (first == 0) first = n;
    char* record = recordBytes(n);
    putField<kDestination>(record, tripTable.destination[n]);
    putField<kDate>(record, tripTable.date[n]);
    putField<kOdometer1>(record, tripTable.odometer1[n]);
    putField<kOdometer2>(record, tripTable.odometer2[n]);
    // A miles text of up to 10 characters is its own log-file form.
    const std::string& miles = tripTable.miles[n];
    if (miles.size() <= static_cast<size_t>(kMiles.width)) {
      putField<kMiles>(record, miles);
    } else {
      putField<kMiles>(record, milesForLogFile(miles));
    }
  }
  // A save that has returned is on the disk, and so is the name of a log it
  // made. A failed sync of the folder is tried again at the next save.
  if (int error = files.sync()) {
    reportFileFailure(FileOp::Sync, error);
  } else if (heldNameUnsynced && files.syncFolder() == 0) {
    heldNameUnsynced = false;
  }
  lastSaveFailed = failureReports() != reportsBefore;
}

}  // namespace trek
