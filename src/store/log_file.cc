// Loading the log file into the table in one read and saving the table back a run of records at a
// time.
#include "store/log_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "console/distance_writer.h"
#include "console/file_errors.h"
#include "store/file_failures.h"
#include "store/log_in_hand.h"
#include "store/log_record.h"
#include "store/record_files.h"
#include "store/trip_table.h"

namespace trek {

namespace {

/// The log file's name on the disk; false, reported, for a name the disk
/// cannot take.
bool logNameOnDisk(std::string& name) {
  if (diskFileName(logFileName, name)) return true;
  reportFileError(FileErrorKind::OtherFailure, OtherCause::BadFileName);
  return false;
}

const std::string kBlankRecord(kRecordBytes, ' ');

bool stillUnread(int n) {
  return logInHand().unreadable[n] && tripTable.destination[n] + tripTable.date[n] +
                                              tripTable.odometer1[n] + tripTable.odometer2[n] +
                                              tripTable.miles[n] ==
                                          kBlankRecord;
}

/// The table's records as the file holds them: record n at (n - 1) x 74.
char fileBytes[kMaxRecords * kRecordBytes];

char* recordBytes(int n) { return fileBytes + static_cast<size_t>(n - 1) * kRecordBytes; }

/// Reads or writes records first to last of fileBytes in one call of transfer
/// (first, count, done); returns the number of the record it failed at, or 0.
/// When it fails, the record it failed at is reported and failed(n) is told;
/// with goOn each record after it goes on its own, so that every record that
/// could not be read or stored is known: each is reported, and failed(n) is told.
template <typename Transfer, typename Failed>
int transferRun(FileOp op, int first, int last, bool goOn, Transfer transfer, Failed failed) {
  int done = 0;
  const int error = transfer(first, last - first + 1, done);
  if (error == 0) {
    stepSucceeded();
    return 0;
  }
  done = std::clamp(done, 0, last - first);
  if (done > 0) stepSucceeded();
  reportFileFailure(op, error);
  failed(first + done);
  if (!goOn) return first + done;
  for (int n = first + done + 1; n <= last; ++n) {
    int one = 0;
    if (int failure = transfer(n, 1, one)) {
      reportFileFailure(op, failure);
      failed(n);
    } else {
      stepSucceeded();
    }
  }
  return first + done;
}

/// Reads records first to last into fileBytes; a record that cannot be read
/// shows as blanks.
void readRun(RecordFiles& files, FileHandle file, int first, int last) {
  transferRun(
      FileOp::Read, first, last, true,
      [&](int n, int count, int& done) {
        return files.readRecords(file, n, count, recordBytes(n), done);
      },
      [](int n) {
        std::memset(recordBytes(n), ' ', kRecordBytes);
        logInHand().unreadable[n] = true;
      });
}

/// Writes records first to last from fileBytes; returns the first that could
/// not be stored, or 0. Records within the file's length go each to its own
/// place whether the one before was stored or not; records past it (within
/// false) stop at the first that fails, since any after it would leave a gap.
int writeRun(RecordFiles& files, FileHandle file, int first, int last, bool within) {
  return transferRun(
      FileOp::Write, first, last, within,
      [&](int n, int count, int& done) {
        return files.writeRecords(file, n, count, recordBytes(n), done);
      },
      [](int) {});
}

/// Takes the log file named logFileName for a load; false, reported, when the disk cannot
/// take its name, it cannot be opened, or another copy of the program holds it (whose
/// trips a save must then not write over).
bool takeLogForLoad() {
  LogInHand& hand = logInHand();
  std::string name;
  if (!logNameOnDisk(name)) {
    releaseLogFile();
    return false;
  }
  hand.refusedName.clear();
  if (takeLogFile(name)) return true;
  if (hand.refusedInUse) hand.refusedName = name;
  return false;
}

/// Reads the log in hand into slots 1 to n of the table and returns n: its whole records and
/// a partial last one, whose bytes past the end read as code 0, up to the table's 2,000.
int readLogIntoTable() {
  LogInHand& hand = logInHand();
  RecordFiles& files = recordFiles();
  int64_t bytes = 0;
  if (int error = files.length(hand.file, bytes)) reportFileFailure(FileOp::Length, error);
  hand.bytesOnDisk = bytes;
  const int64_t records = recordsIn(bytes);
  const int count = static_cast<int>(std::min<int64_t>(records, kMaxRecords));
  if (count > 0) readRun(files, hand.file, 1, count);
  for (int n = 1; n <= count; ++n) {
    const RecordFields fields = decodeRecord(recordBytes(n));
    tripTable.destination[n].assign(fields.destination);
    tripTable.date[n].assign(fields.date);
    tripTable.odometer1[n].assign(fields.odometer1);
    tripTable.odometer2[n].assign(fields.odometer2);
    tripTable.miles[n].assign(fields.miles);
  }
  // Records past the table's 2,000 stay in the file; a save never touches them.
  if (records > kMaxRecords) reportFileError(FileErrorKind::OtherFailure, OtherCause::LogTooLong);
  return count;
}

}  // namespace

void loadTripTable() {
  showScreenNow();
  FailureRun run;
  LogInHand& hand = logInHand();
  // Whatever happens, the table holds the log's trips or none: nothing in it
  // is unsaved. The table of a file that cannot be opened is empty, so that no
  // later save writes one month's trips into another month's file.
  hand.tripsOnDisk = 0;
  hand.unreadable.fill(false);
  recordCount = takeLogForLoad() ? readLogIntoTable() : 0;
  hand.tripsOnDisk = recordCount;
}

namespace {

/// Fills record n of fileBytes from slot n of the table.
void fillRecord(int n) {
  char* record = recordBytes(n);
  encodeField(record, kDestinationField, tripTable.destination[n]);
  encodeField(record, kDateField, tripTable.date[n]);
  encodeField(record, kOdometer1Field, tripTable.odometer1[n]);
  encodeField(record, kOdometer2Field, tripTable.odometer2[n]);
  // A miles text of up to 10 characters is its own log-file form.
  const std::string& miles = tripTable.miles[n];
  if (miles.size() <= static_cast<size_t>(kMilesField.width)) {
    encodeField(record, kMilesField, miles);
  } else {
    encodeField(record, kMilesField, milesForLogFile(miles));
  }
}

/// Writes records 1 to count into the log in hand, whose length was before.
/// The file ends in whole records afterwards: a record past its old length
/// that was stored only in part is cut off again.
void writeTable(int count, int64_t before) {
  LogInHand& hand = logInHand();
  RecordFiles& files = recordFiles();
  // Records that lie wholly within the old length; the rest make the file longer.
  const int within = static_cast<int>(std::min<int64_t>(wholeRecordsIn(before), count));
  int stoppedAt = 0;  // the first record past the old length not stored
  // Each run of records between those the save leaves alone goes in one write.
  int first = 0;  // the first record of the run being built, or 0
  for (int n = 1; n <= count + 1 && stoppedAt == 0; ++n) {
    const bool runEnds = n > count || stillUnread(n) || n == within + 1;
    if (runEnds && first != 0) {
      const bool old = n - 1 <= within;
      const int failed = writeRun(files, hand.file, first, n - 1, old);
      if (!old) stoppedAt = failed;
      first = 0;
    }
    if (n > count || stillUnread(n) || stoppedAt != 0) continue;
    if (first == 0) first = n;
    fillRecord(n);
  }
  if (stoppedAt != 0) {
    // The records before the failed one are whole; the failed one may have
    // been stored in part, and no record may end the file half written. A
    // file that was longer keeps its length.
    const int64_t whole = std::max<int64_t>(before, int64_t{stoppedAt - 1} * kRecordBytes);
    if (int error = files.cutTo(hand.file, whole)) reportFileFailure(FileOp::Cut, error);
    hand.bytesOnDisk = whole;
  } else {
    hand.bytesOnDisk = std::max<int64_t>(before, int64_t{count} * kRecordBytes);
  }
}

/// Holds the log a save writes into, its length known; false, reported, when there is none
/// it may write.
bool takeLogForSave() {
  LogInHand& hand = logInHand();
  std::string name;
  if (!logNameOnDisk(name)) return false;
  if (name == hand.refusedName) {
    // Another copy had this log when it was to be loaded: its trips are not
    // in the table, and writing the table there would write over them.
    reportFileError(FileErrorKind::PermissionDenied);
    return false;
  }
  // The log held since the load, as long as its name still leads to it;
  // otherwise whatever the name leads to now, locked afresh, which holds
  // none of the table's trips as far as anyone knows.
  if (holdsLogFile(name)) return true;
  hand.tripsOnDisk = 0;
  if (!takeLogFile(name)) return false;
  int64_t bytes = 0;
  if (int error = recordFiles().length(hand.file, bytes)) {
    reportFileFailure(FileOp::Length, error);
    return false;
  }
  hand.bytesOnDisk = bytes;
  return true;
}

/// A save that has returned is on the disk, and so is the name of a log it made. A failed
/// sync of the folder is tried again at the next save.
void syncSavedLog() {
  LogInHand& hand = logInHand();
  RecordFiles& files = recordFiles();
  if (int error = files.sync(hand.file)) {
    reportFileFailure(FileOp::Sync, error);
  } else if (hand.nameUnsynced && files.syncFolder(".") == 0) {
    hand.nameUnsynced = false;
  }
}

}  // namespace

void saveTripTable() {
  showScreenNow();
  FailureRun run;
  LogInHand& hand = logInHand();
  const int reportsBefore = failureReports();
  // The trips after those already in the log stay unsaved until a save has
  // stored every record; a save that fails says why.
  if (takeLogForSave()) {
    const int count = std::min(recordCount, kMaxRecords);
    writeTable(count, hand.bytesOnDisk);
    syncSavedLog();
    if (failureReports() == reportsBefore) {
      hand.tripsOnDisk = count;
      hand.whyUnsaved.clear();
      return;
    }
  }
  hand.whyUnsaved = lastFailureMessage();
}

bool saveUnsavedTrips() {
  if (hasUnsavedTrips()) saveTripTable();
  return !hasUnsavedTrips();
}

int writeWholeTable(RecordFiles& files, FileHandle file) {
  const int count = std::min(recordCount, kMaxRecords);
  for (int n = 1; n <= count; ++n) fillRecord(n);
  int done = 0;
  return count == 0 ? 0 : files.writeRecords(file, 1, count, recordBytes(1), done);
}

}  // namespace trek
