// Replacing a log by the table: the new file beside it, the backup name, the rename, the syncs.
#include "export/log_swap.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "export/log_names.h"
#include "export/log_reader.h"
#include "store/log_file.h"
#include "store/record_files.h"
#include "store/trip_table.h"

namespace trek {
namespace {

/// Why a log cannot be kept: every backup name is taken.
std::string noFreeBackupName() {
  return "has no free backup name: " + backupName(1) + " to " + backupName(kBackupNames) +
         " are all taken";
}

/// The errors of a file system that cannot give a file a second name; the
/// old log is then copied instead.
bool noHardLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS ||
         error == EXDEV;
}

/// One import's steps, and the undoing of those made when a later one fails.
class Swap {
 public:
  Swap(const std::string& log, LogSwap& result) : log_(log), result_(result) {}
  ~Swap() {
    if (old_ != kNoFile) files_.close(old_);
  }

  bool takeLog();
  bool writeNewLog();
  bool keepOldLog();
  bool putNewLogInPlace();
  /// The backup name a dry run would take.
  bool findBackupName();
  /// Removes what the steps so far made, after a failure.
  void undo();

 private:
  bool fail(const std::string& why) {
    result_.whyNot = why;
    return false;
  }
  bool copyOldLog(const std::string& to, int& error);

  const std::string& log_;
  LogSwap& result_;
  RecordFiles& files_ = recordFiles();
  LogNames& names_ = logNames();
  FileHandle old_ = kNoFile;  ///< the old log, open and locked
  bool hasOld_ = false;
  std::string temp_;  ///< the new log, while it is not in place yet
};

bool Swap::takeLog() {
  NameKind kind = NameKind::Missing;
  if (int error = names_.lookUp(log_, kind))
    return fail("cannot be looked at: " + fileFailure(error));
  // A rename would put the new log in place of the link, not of the file it leads to.
  if (kind == NameKind::SymbolicLink) {
    return fail("is a symbolic link; import into the file it leads to, in its own folder");
  }
  if (kind == NameKind::Missing) return true;
  bool created = false;
  if (int error = files_.open(log_, Access::ReadExisting, created, old_)) {
    old_ = kNoFile;
    // Gone since the look: there is no old log to keep.
    if (error == ENOENT) return true;
    if (error == kNotRegularFile) return fail("is not a regular file");
    return fail("cannot be opened: " + fileFailure(error));
  }
  hasOld_ = true;
  // A file system without locks leaves the import on its own, as it does the program.
  const int error = files_.lock(old_);
  if (error == EWOULDBLOCK) {
    result_.inUse = true;
    return fail("is in use by another copy of the program");
  }
  if (error != 0 && error != ENOLCK && error != EOPNOTSUPP) {
    return fail("cannot be locked: " + fileFailure(error));
  }
  return true;
}

bool Swap::findBackupName() {
  if (!hasOld_) return true;
  for (int n = 1; n <= kBackupNames; ++n) {
    NameKind kind = NameKind::Other;
    if (names_.lookUp(backupName(n), kind) == 0 && kind == NameKind::Missing) {
      result_.backup = backupName(n);
      return true;
    }
  }
  return fail(noFreeBackupName());
}

bool Swap::writeNewLog() {
  // A name of its own beside the log, that no other import and no log of the folder has.
  const std::string base = log_ + ".import-" + std::to_string(::getpid());
  FileHandle file = kNoFile;
  int error = EEXIST;
  for (int n = 0; n < 100 && (error == EEXIST || error == kNotRegularFile); ++n) {
    const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
    bool created = false;
    error = files_.open(name, Access::NewFile, created, file);
    if (error == 0) temp_ = name;
  }
  if (error != 0) return fail("cannot have a new file made beside it: " + fileFailure(error));
  error = writeWholeTable(files_, file);
  if (error == 0) error = files_.sync(file);
  const int closed = files_.close(file);
  if (error == 0) error = closed;
  if (error != 0)
    return fail("cannot be replaced: the new log could not be written: " + fileFailure(error));
  return true;
}

bool Swap::copyOldLog(const std::string& to, int& error) {
  bool created = false;
  FileHandle copy = kNoFile;
  error = files_.open(to, Access::NewFile, created, copy);
  if (error != 0) return false;
  int64_t bytes = 0;
  error = files_.length(old_, bytes);
  // A partial last record is copied whole, with code 0 after the file's end, and cut back.
  const int64_t records = (bytes + kRecordBytes - 1) / kRecordBytes;
  constexpr int kRun = 256;
  std::vector<char> run(static_cast<size_t>(kRun) * kRecordBytes);
  for (int64_t first = 1; error == 0 && first <= records; first += kRun) {
    const int count = static_cast<int>(std::min<int64_t>(kRun, records - first + 1));
    int done = 0;
    error = files_.readRecords(old_, first, count, run.data(), done);
    if (error == 0) error = files_.writeRecords(copy, first, count, run.data(), done);
  }
  if (error == 0) error = files_.cutTo(copy, bytes);
  if (error == 0) error = files_.sync(copy);
  const int closed = files_.close(copy);
  if (error == 0) error = closed;
  if (error != 0) {
    files_.remove(to);
    return false;
  }
  return true;
}

bool Swap::keepOldLog() {
  if (!hasOld_) return true;
  FileId locked;
  const bool known = files_.identifyOpen(old_, locked) == 0;
  bool linking = true;
  for (int n = 1; n <= kBackupNames; ++n) {
    const std::string name = backupName(n);
    int error = linking ? names_.link(log_, name) : 0;
    if (linking && error != 0 && noHardLinks(error)) linking = false;
    if (!linking && !copyOldLog(name, error) && error == 0) error = EIO;
    if (error == EEXIST || error == kNotRegularFile) continue;
    if (error != 0) return fail("cannot be kept as " + name + ": " + fileFailure(error));
    result_.backup = name;
    // The name must lead to the log this import holds, not to one put there since.
    FileId kept;
    if (linking && known && (files_.identify(name, kept) != 0 || !(kept == locked))) {
      return fail("was replaced while the import ran");
    }
    if (int synced = files_.syncFolder(".")) {
      return fail("cannot be kept as " + name +
                  ": the folder could not be synced: " + fileFailure(synced));
    }
    return true;
  }
  return fail(noFreeBackupName());
}

bool Swap::putNewLogInPlace() {
  // Where there was no log, one that has appeared since is never replaced.
  const int error = hasOld_ ? names_.replace(temp_, log_) : files_.rename(temp_, log_);
  if (error == EEXIST && !hasOld_) return fail("was made by something else while the import ran");
  if (error != 0) return fail("could not be replaced by the new log: " + fileFailure(error));
  temp_.clear();
  if (int synced = files_.syncFolder(".")) result_.folderUnsynced = fileFailure(synced);
  return true;
}

void Swap::undo() {
  if (!temp_.empty()) files_.remove(temp_);
  if (!result_.backup.empty()) files_.remove(result_.backup);
  result_.backup.clear();
}

}  // namespace

std::string backupName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "MILEAGE.B%02d", n);
  return name;
}

LogSwap swapInTable(const std::string& log, bool dryRun) {
  LogSwap result;
  Swap swap(log, result);
  if (!swap.takeLog()) return result;
  if (dryRun) {
    result.done = swap.findBackupName();
    return result;
  }
  result.done = swap.writeNewLog() && swap.keepOldLog() && swap.putNewLogInPlace();
  if (!result.done) swap.undo();
  return result;
}

}  // namespace trek
