// The trip log in memory: the table of records, its count and the log file's name.
#pragma once

#include <memory>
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

/// One text column of the table, slots 0 to 2,000. Its texts are made at its
/// first use: a run that never uses the table (the subcommands) starts
/// without making its 10,005 texts.
class TableColumn {
 public:
  constexpr TableColumn() = default;
  std::string& operator[](int slot) {
    if (!texts_) make();
    return texts_[static_cast<size_t>(slot)];
  }

 private:
  void make() { texts_ = std::make_unique<std::string[]>(kTableSlots); }
  std::unique_ptr<std::string[]> texts_;
};

/// Five parallel text columns; record i is slot i of each.
struct TripTable {
  TableColumn destination;
  TableColumn date;
  TableColumn odometer1;
  TableColumn odometer2;
  TableColumn miles;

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
