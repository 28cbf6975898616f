// A hang-up or shutdown in the middle of entering trips saves the trips already finished.
#include "app/app.h"
#include "console/console.h"
#include "console/file_errors.h"
#include "console/stop.h"
#include "entry/entry.h"
#include "store/log_file.h"
#include "store/trip_table.h"

namespace trek {

void saveFinishedTrips(int /*signal*/) {
  if (!entryUnsaved) return;
  entryUnsaved = false;
  // The trip still being typed is not a trip yet; every one before it is.
  if (recordUnfinished) {
    tripTable.setRecord(recordCount, TripRecord{});
    --recordCount;
    recordUnfinished = false;
  }
  endPauses();
  // The trips go to the disk before anything more is sent to the terminal,
  // which may take nothing at all.
  holdFailureReports();
  saveTripTable();
  showHeldReports();
}

void saveFinishedTripsOnStop() { setStopHook(saveFinishedTrips); }

}  // namespace trek
