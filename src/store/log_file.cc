// Loading the log file into the table and saving the table back, record by record.
#include "store/log_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "console/distance_text.h"
#include "console/file_errors.h"
#include "store/folder_lock.h"
#include "store/record_files.h"
#include "store/trip_table.h"

namespace trek {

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

/// The log file's name on the disk and the open with its fallbacks; false,
/// reported, when the file could not be opened.
bool openLogFile() {
  if (refusedForFolderInUse()) return false;
  std::string name;
  if (!diskFileName(logFileName, name)) {
    reportFileError(FileErrorKind::OtherFailure, OtherCause::BadFileName);
    return false;
  }
  if (int error = openRecordFile(name)) {
    reportFileFailure(FileOp::Open, error);
    return false;
  }
  return true;
}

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
  // The table of a file that cannot be opened is empty, so that no later save
  // writes one month's trips into another month's file.
  if (!openLogFile()) {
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
  if (int error = files.close()) reportFileFailure(FileOp::Close, error);
  recordCount = n;
}

void saveTripTable() {
  if (!openLogFile()) return;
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
    if (int error = files.writeRecord(n, record)) reportFileFailure(FileOp::Write, error);
  }
  // A save that has returned is on the disk.
  if (int error = files.sync()) reportFileFailure(FileOp::Sync, error);
  if (int error = files.close()) reportFileFailure(FileOp::Close, error);
}

}  // namespace trek
