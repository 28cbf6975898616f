// Which files are logs: the log in hand and the log names of the current folder.
#include "app/log_guard.h"

#include <sys/stat.h>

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

}  // namespace

bool leadsToLog(uint64_t device, uint64_t inode) {
  if (isLogInHand({device, inode})) return true;
  // One look at each name; a name that is not there is no log.
  for (const std::string& name : logNames()) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == device &&
        static_cast<uint64_t>(st.st_ino) == inode) {
      return true;
    }
  }
  return false;
}

}  // namespace trek
