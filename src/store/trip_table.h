// The trip log in memory: the table of records, its count and the log file's name.
#pragma once

#include <array>
#include <string>

namespace trek {

/// Slots 0 to 2,000; slot 0 is never used.
constexpr int kTableSlots = 2001;
constexpr int kMaxRecords = 2000;

/// One trip; every field is text.
struct TripRecord {
  std::string destination;  ///< 1 to 34 characters
  std::string date;         ///< "MM-DD-YYYY" as typed
  std::string odometer1;    ///< eight characters, ".", one character
  std::string odometer2;
  std::string miles;  ///< the distance as decimal text
};

/// Five parallel text columns; record i is slot i of each.
struct TripTable {
  std::array<std::string, kTableSlots> destination;
  std::array<std::string, kTableSlots> date;
  std::array<std::string, kTableSlots> odometer1;
  std::array<std::string, kTableSlots> odometer2;
  std::array<std::string, kTableSlots> miles;

  void setRecord(int slot, const TripRecord& r);
};

/// One record of the log file: 74 bytes, fields left-aligned, blank-padded.
struct LogRecord {
  char destination[34];
  char date[10];
  char odometer1[10];
  char odometer2[10];
  char miles[10];
};
static_assert(sizeof(LogRecord) == 74);
constexpr int kRecordBytes = 74;

extern TripTable tripTable;
/// Records 1 to recordCount are in use.
extern int recordCount;
/// The file the table is loaded from and saved to.
extern std::string logFileName;

/// Empties every slot, sets recordCount to 0 and lets the log in hand go
/// (start of a run, tests).
void resetTripTable();

}  // namespace trek
