// The log in hand, and taking and letting go of its file.
#include "store/log_in_hand.h"

#include <algorithm>
#include <cerrno>

#include "store/file_failures.h"

namespace trek {

namespace {

LogInHand hand;

/// True while a log is held by the record files now installed. A log held by
/// record files that have since been replaced is forgotten: its handle means
/// nothing to the new ones, and the old ones may be gone.
bool holding() {
  if (hand.files == nullptr) return false;
  if (hand.filesInstalled == recordFilesInstalled()) return true;
  hand.files = nullptr;
  hand.file = kNoFile;
  return false;
}

}  // namespace

LogInHand& logInHand() { return hand; }

void resetLogInHand() {
  releaseLogFile();
  hand = LogInHand{};
}

void releaseLogFile() {
  if (holding()) {
    // Nothing was written since the last sync: a failing close loses nothing.
    hand.files->close(hand.file);
  }
  hand.files = nullptr;
  hand.file = kNoFile;
  hand.name.clear();
  hand.nameUnsynced = false;
}

bool holdsLogFile(const std::string& name) {
  if (!holding() || name != hand.name) return false;
  FileId now;
  return recordFiles().identify(name, now) == 0 && now == hand.id;
}

bool takeLogFile(const std::string& name) {
  hand.refusedInUse = false;
  releaseLogFile();
  RecordFiles& files = recordFiles();
  bool created = false;
  FileHandle file = kNoFile;
  if (int error = openRecordFile(name, created, file)) {
    reportFileFailure(FileOp::Open, error);
    return false;
  }
  // A file system without locks leaves the copy on its own, as it would be
  // anyway; any other lock that cannot be had means another copy has it.
  const int error = files.lock(file);
  if (error != 0 && error != ENOLCK && error != EOPNOTSUPP) {
    reportFileFailure(FileOp::Lock, error);
    files.close(file);
    hand.refusedInUse = true;
    return false;
  }
  if (files.identifyOpen(file, hand.id) != 0) hand.id = {};
  hand.files = &files;
  hand.filesInstalled = recordFilesInstalled();
  hand.file = file;
  hand.name = name;
  hand.nameUnsynced = created;
  return true;
}

bool hasUnsavedTrips() { return recordCount > hand.tripsOnDisk; }

int unsavedTripCount() { return std::max(recordCount - hand.tripsOnDisk, 0); }

bool isLogInHand(const FileId& id) { return holding() && id == hand.id; }

}  // namespace trek
