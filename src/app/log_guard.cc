// Which files are logs: the log in hand and the log names of the current folder.
#include "app/log_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "store/log_in_hand.h"
#include "store/log_names.h"

namespace trek {

namespace {

/// The names a log of the current folder can have: the open month, the closed months and
/// the rescue copies.
const std::vector<std::string>& logNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = monthLogNames();
    for (int copy = 0; copy < kRescueLogs; ++copy) all.push_back(rescueLogName(copy));
    return all;
  }();
  return names;
}

/// True when the name, looked up in folder (AT_FDCWD for the current one), leads to the file.
bool leadsTo(int folder, const char* name, uint64_t device, uint64_t inode) {
  struct stat st {};
  return ::fstatat(folder, name, &st, 0) == 0 && static_cast<uint64_t>(st.st_dev) == device &&
         static_cast<uint64_t>(st.st_ino) == inode;
}

/// The log name a name of the folder is, in whatever case the file system keeps it: the log
/// names all have eleven characters and start with "MILEAGE.". Empty for any other name.
std::string logNameOf(const char* entry) {
  if (std::strlen(entry) != 11 || ::strncasecmp(entry, "MILEAGE.", 8) != 0) return {};
  std::string name = entry;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return isLogName(name) ? name : std::string();
}

/// Whether the last part of a path may be a log name: any name that starts with "MILEAGE.", in
/// whatever case, as a file system that does not tell case apart may take it for one.
bool mayBeLogName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return ::strncasecmp(slash != nullptr ? slash + 1 : path, "MILEAGE.", 8) == 0;
}

/// Whether one of the log names leads to the file, looking up only those that the folder's
/// list of names holds; false, and listed false, when the list cannot be read to its end.
bool listedLogLeadsTo(uint64_t device, uint64_t inode, bool& listed) {
  DIR* folder = ::opendir(".");
  listed = folder != nullptr;
  if (!listed) return false;
  bool found = false;
  errno = 0;  // readdir's end and its failure both return nullptr; only errno tells them apart
  while (const struct dirent* entry = ::readdir(folder)) {
    // The log name itself is looked up, as the program opens it, whatever case the list has.
    const std::string name = logNameOf(entry->d_name);
    if (!name.empty() && leadsTo(::dirfd(folder), name.c_str(), device, inode)) {
      found = true;
      break;
    }
    errno = 0;
  }
  // A list cut short may have left a log out: every name is then looked at instead.
  if (!found && errno != 0) listed = false;
  ::closedir(folder);
  return found;
}

}  // namespace

bool leadsToLog(uint64_t device, uint64_t inode, const char* onlyLink) {
  if (isLogInHand({device, inode})) return true;
  if (onlyLink != nullptr && !mayBeLogName(onlyLink)) return false;
  // A folder holds few names, and fewer logs: the logs it lists are looked at, one look each,
  // instead of every name a log can have.
  bool listed = false;
  if (listedLogLeadsTo(device, inode, listed)) return true;
  if (listed) return false;
  for (const std::string& name : logNames()) {
    if (leadsTo(AT_FDCWD, name.c_str(), device, inode)) return true;
  }
  return false;
}

}  // namespace trek
