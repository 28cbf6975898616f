// Closing out the month's log and reopening a closed month for review.
#include "store/month_files.h"

#include <cerrno>
#include <string>

#include "console/console.h"
#include "console/screen_words.h"
#include "store/file_failures.h"
#include "store/log_file.h"
#include "store/log_in_hand.h"
#include "store/log_names.h"
#include "store/record_files.h"
#include "store/trip_table.h"

namespace trek {

namespace {

const std::string kOpenLog = kOpenLogName;

/// True when the open month's log is there to be closed out. Only a regular file is renamed:
/// a name that leads nowhere (a dangling link) is a missing log, and one that leads to
/// anything else is left alone; either is reported.
bool openLogFound() {
  FileId id;
  const int error = recordFiles().identify(kOpenLog, id);
  if (error != 0) reportFileFailure(error == ENOENT ? FileOp::Rename : FileOp::Open, error);
  return error == 0;
}

/// Opens the open month's log and takes its lock, when it is not the log in hand; false,
/// reported, when another copy of the program holds it or it cannot be opened.
bool lockOpenLog(FileHandle& taken) {
  RecordFiles& files = recordFiles();
  bool created = false;
  if (const int error = files.open(kOpenLog, Access::ReadExisting, created, taken)) {
    reportFileFailure(FileOp::Open, error);
    return false;
  }
  const int locked = files.lock(taken);
  if (locked != 0 && locked != ENOLCK && locked != EOPNOTSUPP) {
    files.close(taken);
    reportFileFailure(FileOp::Lock, locked);
    return false;
  }
  return true;
}

/// After the rename: the close-out stays done after a power cut, and the new month starts.
void startNewMonth() {
  // The rename has been made either way: a folder that cannot be synced is not reported.
  recordFiles().syncFolder(".");
  // The new month starts empty; otherwise the next save would write the
  // closed month's trips again into the new log.
  if (logFileName == kOpenLog) {
    recordCount = 0;
    logInHand().tripsOnDisk = 0;
  }
}

}  // namespace

void closeOutMonth() {
  // Trips not yet in the log go there first, or nothing is closed out.
  if (!saveUnsavedTrips()) return;
  const std::string closedName = monthLogName(systemDate().substr(0, 2));
  if (!openLogFound()) return;
  // The log is renamed under its lock, so that one another copy is working
  // on stays where it is. The log in hand is let go of only when it is the
  // file renamed; any other (a reviewed month) stays held.
  const bool inHand = holdsLogFile(kOpenLog);
  FileHandle taken = kNoFile;
  if (!inHand && !lockOpenLog(taken)) return;
  showScreenNow();
  const int error = recordFiles().rename(kOpenLog, closedName);
  if (!inHand) {
    recordFiles().close(taken);
  } else if (error == 0) {
    // The closed month is nobody's log now; the next save that makes a new
    // "MILEAGE.TRK" holds that one from its creation.
    releaseLogFile();
  }
  if (error) {
    reportFileFailure(FileOp::Rename, error);
    return;
  }
  startNewMonth();
}

void reviewClosedMonth() {
  // Trips not yet in the log go there first, or no other log is opened.
  if (!saveUnsavedTrips()) return;
  setColor(11, 1);
  printCenteredLine(20, menuTop);
  printCenteredLine(21, menuSide);
  printCenteredLine(22, menuBottom);
  setColor(4, 1);
  printCenteredLine(21, " Month? 1 through 12 ");

  // Every key up to Enter is taken in as it comes, without echo or editing.
  std::string typedMonth;
  std::string lastKey;
  while (lastKey != "\r") {
    lastKey = pollKey();
    typedMonth += lastKey;
  }
  if (!typedMonth.empty() && typedMonth.back() == '\r') typedMonth.pop_back();
  if (typedMonth.size() < 2) typedMonth = "0" + typedMonth;

  logFileName = monthLogName(typedMonth);
  loadTripTable();
}

}  // namespace trek
