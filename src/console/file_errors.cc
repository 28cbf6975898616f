// The one failure handler of the program.
#include "console/file_errors.h"

#include <utility>
#include <vector>

#include "console/console.h"

namespace trek {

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

int reports = 0;
bool holding = false;
bool inRun = false;
bool lastInRun = false;  // a failure of the run is the last thing that happened
FileErrorKind lastKind = FileErrorKind::OtherFailure;
OtherCause lastCause = OtherCause::General;
std::vector<std::pair<FileErrorKind, OtherCause>> held;
std::string lastMessage;

}  // namespace

int failureReports() { return reports; }

std::string lastFailureMessage() { return reports == 0 ? std::string() : lastMessage; }

void beginFailureRun() {
  inRun = true;
  lastInRun = false;
}

void stepSucceeded() { lastInRun = false; }

void endFailureRun() {
  inRun = false;
  lastInRun = false;
}

void holdFailureReports() { holding = true; }

void showHeldReports() {
  holding = false;
  const auto shown = std::move(held);
  held.clear();
  for (const auto& [kind, cause] : shown) {
    reportFileError(kind, cause);
    --reports;  // counted when it was held
  }
}

void reportFileError(FileErrorKind kind, OtherCause cause) {
  ++reports;
  lastMessage = failureMessage(kind, cause);
  if (inRun) {
    const bool repeat = lastInRun && kind == lastKind && cause == lastCause;
    lastInRun = true;
    lastKind = kind;
    lastCause = cause;
    if (repeat) return;
  }
  if (holding) {
    held.emplace_back(kind, cause);
    return;
  }
  const std::string message = failureMessage(kind, cause);
  setColor(4, 7);
  beep();
  printCentered(25, message);
  pauseOrKey(3);
  setColor(0, 0);
  printCentered(25, std::string(47, ' '));
}

}  // namespace trek
