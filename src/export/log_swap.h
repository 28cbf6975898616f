// Putting a new log in place of an old one: written whole beside it, the old one kept under a
// backup name, one rename between them.
#pragma once

#include <string>

namespace trek {

/// The backup names of replaced logs, in the order they are taken.
constexpr int kBackupNames = 99;
/// "MILEAGE.B01" to "MILEAGE.B99" for n = 1 to 99.
std::string backupName(int n);

struct LogSwap {
  bool done = false;   ///< the new log is in place (in a dry run: it could be put there)
  bool inUse = false;  ///< another copy of the program holds the log
  std::string backup;  ///< the name the old log is kept under; empty when there was none
  std::string whyNot;  ///< why nothing was changed, when not done
  /// Done, but the folder could not be synced afterwards: why, for a warning.
  std::string folderUnsynced;
};

/// Puts records 1 to recordCount of the table in place of the log named log
/// in the current folder, under the log's lock, refused while another copy of
/// the program holds it. The new log is written whole to a file of its own
/// beside the log and synced; the old log gets the first free backup name by
/// a hard link (where the file system has none, a synced copy), and the
/// folder is synced; then one rename puts the new log in place, and the
/// folder is synced again. At every moment the log is the old one or the new
/// one; when a step fails, nothing is changed and whatever the steps before
/// made is removed again. A dry run takes the lock and finds the backup name,
/// and writes nothing.
LogSwap swapInTable(const std::string& log, bool dryRun);

}  // namespace trek
