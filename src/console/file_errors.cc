// The one failure handler of the program.
#include "console/file_errors.h"

#include <utility>
#include <vector>

#include "console/console.h"

namespace trek {

// Turns a failure's kind and cause into a fixed text and shows it on row 25, unless it repeats the
// last one in a run or reports are being held. One file-wide Reporter carries the count, last
// message, run state and held queue between calls. reportFileError() tests for a repeat first and
// for holding second, so a repeat is counted but not queued. A kind with its own text wins over
// the cause.
std::string failureMessage(FileErrorKind kind, OtherCause cause) {
  switch (kind) {
    case FileErrorKind::FileNotFound:
      return " File Not Found,  Wrong name or path defined! ";
    case FileErrorKind::FileAlreadyExists:
      return " Sorry,  Closeout failed due to name conflict!";
    case FileErrorKind::DiskFull:
      return " Disk Full,  Free up some space and try again!";
    case FileErrorKind::PermissionDenied:
      return " Permission Denied,  File in use or Read only!";
    case FileErrorKind::DiskNotReady:
      return " Drive Not Ready,  Correct and try again!     ";
    case FileErrorKind::DiskMediaError:
      return " Unknown Media Type,  Possibly not formatted! ";
    case FileErrorKind::OtherFailure:
      break;
  }
  switch (cause) {
    case OtherCause::DiskRead:
      return " Disk Error,  The file could not be read!     ";
    case OtherCause::DiskWrite:
      return " Disk Error,  The file could not be written!  ";
    case OtherCause::BadFileName:
      return " Bad File Name,  Type a month 1 through 12!   ";
    case OtherCause::LogTooLong:
      return " Log Too Long,  Only 2000 trips were loaded!  ";
    case OtherCause::Printer:
      return " Printer Error,  Check printer and setting!   ";
    case OtherCause::LogFull:
      return " Log Full,  Close out the month to go on!     ";
    case OtherCause::Odometer:
      return " Odometer Unreadable,  Counted as zero!       ";
    case OtherCause::NotRegularFile:
      return " Not A Log File,  Must be a regular file!     ";
    case OtherCause::ReportLayout:
      return " Figure Too Wide,  Report columns were moved! ";
    case OtherCause::General:
      break;
  }
  return " Operation Failed,  Correct and try again!    ";
}

namespace {

/// What the reporter keeps between failures.
struct Reporter {
  int reports = 0;
  bool holding = false;
  bool inRun = false;
  bool lastInRun = false;  // a failure of the run is the last thing that happened
  FileErrorKind lastKind = FileErrorKind::OtherFailure;
  OtherCause lastCause = OtherCause::General;
  std::vector<std::pair<FileErrorKind, OtherCause>> held;
  std::string lastMessage;
};

Reporter reporter;

}  // namespace

void resetFailureReports() { reporter = Reporter{}; }

int failureReports() { return reporter.reports; }

std::string lastFailureMessage() { return reporter.lastMessage; }

void beginFailureRun() {
  reporter.inRun = true;
  reporter.lastInRun = false;
}

void stepSucceeded() { reporter.lastInRun = false; }

void endFailureRun() {
  reporter.inRun = false;
  reporter.lastInRun = false;
}

void holdFailureReports() { reporter.holding = true; }

void showHeldReports() {
  // Cleared before the loop, or reportFileError() would queue each failure again instead of
  // showing it.
  reporter.holding = false;
  // The loop walks a local list, apart from the queue that reportFileError() can append to.
  const auto shown = std::move(reporter.held);
  reporter.held.clear();
  for (const auto& [kind, cause] : shown) {
    reportFileError(kind, cause);
    --reporter.reports;  // counted when it was held
  }
}

void reportFileError(FileErrorKind kind, OtherCause cause) {
  Reporter& r = reporter;
  ++r.reports;
  r.lastMessage = failureMessage(kind, cause);
  if (r.inRun) {
    // Compared before the three fields below are overwritten. In a run, DiskWrite, DiskWrite,
    // DiskRead, DiskWrite passes over only the second. lastInRun keeps a run's first failure from
    // matching the default kind and cause or a failure of an earlier run.
    const bool repeat = r.lastInRun && kind == r.lastKind && cause == r.lastCause;
    r.lastInRun = true;
    r.lastKind = kind;
    r.lastCause = cause;
    if (repeat) return;
  }
  if (r.holding) {
    r.held.emplace_back(kind, cause);
    return;
  }
  setColor(4, 7);
  beep();
  printCentered(25, r.lastMessage);
  pauseOrKey(3);
  setColor(0, 0);
  // One space more than the 46-character message: the text fills columns 17 to 62 and the erase 16
  // to 62, so no part of the message stays.
  printCentered(25, std::string(47, ' '));
}

}  // namespace trek
