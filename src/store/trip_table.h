// The trip log in memory: the table of records, its count and the log file's name.
#pragma once

#include <array>
#include <string>

#include "store/log_record.h"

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

extern TripTable tripTable;
/// Records 1 to recordCount are in use.
extern int recordCount;
/// The file the table is loaded from and saved to.
extern std::string logFileName;

/// Empties every slot, sets recordCount to 0 and lets the log in hand go
/// (start of a run, tests).
void resetTripTable();

}  // namespace trek
