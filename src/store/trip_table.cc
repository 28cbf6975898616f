// The trip log in memory.
#include "store/trip_table.h"

#include "store/log_in_hand.h"

namespace trek {

// Defines the one table, count and log file name that the store shares; a reset puts all three
// back along with the log in hand.
TripTable tripTable;
int recordCount = 0;
std::string logFileName = "MILEAGE.TRK";

// Leaves recordCount to the caller and checks no bounds: slot must be 0 to 2,000.
void TripTable::setRecord(int slot, const TripRecord& r) {
  destination[slot] = r.destination;
  date[slot] = r.date;
  odometer1[slot] = r.odometer1;
  odometer2[slot] = r.odometer2;
  miles[slot] = r.miles;
}

void resetTripTable() {
  for (int i = 0; i < kTableSlots; ++i) tripTable.setRecord(i, TripRecord{});
  recordCount = 0;
  logFileName = "MILEAGE.TRK";
  resetLogInHand();
}

}  // namespace trek
