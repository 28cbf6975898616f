// Writing the table to a rescue log when its trips could not be saved, and saying so.
#include "store/rescue_log.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "console/utf8.h"
#include "store/log_file.h"
#include "store/log_in_hand.h"
#include "store/log_names.h"
#include "store/record_files.h"
#include "store/trip_table.h"

namespace trek {

namespace {

enum class Outcome { Written, NameTaken, Failed };

/// Writes the table as a new file of this path, whole and synced, or leaves nothing.
Outcome writeRescueLog(const std::string& path, const std::string& folder) {
  RecordFiles& files = recordFiles();
  bool created = false;
  FileHandle file = kNoFile;
  const int opened = files.open(path, Access::NewFile, created, file);
  if (opened == EEXIST || opened == kNotRegularFile) return Outcome::NameTaken;
  if (opened != 0) return Outcome::Failed;
  int error = writeWholeTable(files, file);
  if (error == 0) error = files.sync(file);
  const int closed = files.close(file);
  if (error == 0) error = closed;
  if (error != 0) {
    // Part of a log would mislead: it goes again.
    files.remove(path);
    return Outcome::Failed;
  }
  files.syncFolder(folder);
  return Outcome::Written;
}

/// The current folder's path, for the notice; "." when it cannot be had.
std::string currentFolder() {
  std::vector<char> buffer(4096);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  return buffer.data();
}

/// A row-25 message as a line of text: its runs of blanks as one, none at the ends.
std::string plainMessage(const std::string& message) {
  std::string out;
  for (char c : message) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

void rescueUnsavedTrips(const std::string& home) {
  LogInHand& hand = logInHand();
  hand.rescueTried = true;
  hand.rescuedTo.clear();
  std::vector<std::string> folders = {"."};
  if (!home.empty()) folders.push_back(home);
  for (const std::string& folder : folders) {
    const std::string prefix = folder == "." ? "" : folder + "/";
    for (int copy = 0; copy < kRescueLogs; ++copy) {
      const std::string name = rescueLogName(copy);
      const Outcome outcome = writeRescueLog(prefix + name, folder);
      if (outcome == Outcome::NameTaken) continue;
      if (outcome == Outcome::Written) {
        hand.rescuedTo = (folder == "." ? currentFolder() + "/" : prefix) + name;
        return;
      }
      break;  // the next place
    }
  }
}

std::string unsavedTripsNotice() {
  const int count = unsavedTripCount();
  if (count == 0) return {};
  const LogInHand& hand = logInHand();
  std::string name;
  if (!diskFileName(logFileName, name)) name = logFileName;
  const std::string why =
      hand.whyUnsaved.empty() ? "the save failed" : plainMessage(hand.whyUnsaved);
  std::string line = "trekwise: " + std::to_string(count) + (count == 1 ? " trip" : " trips") +
                     " could not be saved into " + shownName(name) + " (" + why + "); ";
  if (!hand.rescuedTo.empty()) {
    line += "the whole log was written to " + shownName(hand.rescuedTo);
  } else {
    line += "no rescue log could be written, so they are lost";
  }
  return line + "\n";
}

}  // namespace trek
