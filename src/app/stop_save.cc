// A hang-up or shutdown saves the trips already finished, or puts them in a rescue log.
#include <cstdio>

#include "app/app.h"
#include "console/console.h"
#include "console/file_errors.h"
#include "entry/entry.h"
#include "store/log_file.h"
#include "store/log_in_hand.h"
#include "store/rescue_log.h"
#include "store/trip_table.h"
#include "system/stop.h"

namespace trek {

int saveFinishedTrips(int signal) {
  // The trip still being typed is not a trip yet; every one before it is.
  if (recordUnfinished) {
    tripTable.setRecord(recordCount, TripRecord{});
    --recordCount;
    recordUnfinished = false;
  }
  if (!hasUnsavedTrips()) return 128 + signal;
  endPauses();
  // The trips go to the disk before anything more is sent to the terminal,
  // which may take nothing at all.
  holdFailureReports();
  const bool saved = saveUnsavedTrips();
  if (!saved) rescueUnsavedTrips(homeFolder());
  showHeldReports();
  if (saved) return 128 + signal;
  giveTerminalBack();
  const std::string notice = unsavedTripsNotice();
  std::fputs(notice.c_str(), stderr);
  return kExitTripsUnsaved;
}

void saveFinishedTripsOnStop() { setStopHook(saveFinishedTrips); }

}  // namespace trek
