// Closing out the month's log and reopening a closed month for review.
#include "store/month_files.h"

#include <string>

#include "console/console.h"
#include "console/screen_words.h"
#include "store/log_file.h"
#include "store/record_files.h"
#include "store/trip_table.h"

namespace trek {

namespace {

const std::string kOpenLog = "MILEAGE.TRK";

/// "01" to "12" become "001" to "012"; any other text stays as it is.
std::string monthCode(const std::string& month) {
  static const char* const kMonths[] = {"01", "02", "03", "04", "05", "06",
                                        "07", "08", "09", "10", "11", "12"};
  for (const char* m : kMonths) {
    if (month == m) return "0" + month;
  }
  return month;
}

}  // namespace

void closeOutMonth() {
  const std::string closedName = "MILEAGE." + monthCode(systemDate().substr(0, 2));
  // Only a log this copy holds is renamed: one that another copy is working
  // on stays where it is, and a name that leads to anything but a regular
  // file is left alone. A missing log is reported by the rename.
  bool takenForTheRename = false;
  if (!holdsLogFile(kOpenLog)) {
    FileId id;
    const int error = recordFiles().identify(kOpenLog, id);
    if (error == kNotRegularFile) {
      reportFileFailure(FileOp::Open, error);
      return;
    }
    if (error == 0) {
      if (!takeLogFile(kOpenLog)) return;
      takenForTheRename = true;
    }
  }
  showScreenNow();
  const int error = recordFiles().rename(kOpenLog, closedName);
  // The closed month is nobody's log now; the next save that makes a new
  // "MILEAGE.TRK" holds that one from its creation.
  if (error == 0 || takenForTheRename) releaseLogFile();
  if (error) {
    reportFileFailure(FileOp::Rename, error);
    return;
  }
  // A close-out that returned stays done after a power cut. The rename has
  // been made either way: a folder that cannot be synced is not reported.
  recordFiles().syncFolder();
  // The new month starts empty; otherwise the next save would write the
  // closed month's trips again into the new log.
  if (logFileName == kOpenLog) recordCount = 0;
}

void reviewClosedMonth() {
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
  typedMonth = monthCode(typedMonth);

  logFileName = "MILEAGE." + typedMonth;
  loadTripTable();
}

}  // namespace trek
