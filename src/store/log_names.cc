// The names of a folder's logs.
#include "store/log_names.h"

#include <cstdio>

namespace trek {

// Builds the log names from a month, a code or a copy number. Recognition runs the same builders:
// isLogName makes each fixed name and compares. A name from monthLogName can still be refused
// there, such as MILEAGE.13.
std::string closedMonthLogName(int month) {
  char name[16];
  std::snprintf(name, sizeof name, "MILEAGE.%03d", month);
  return name;
}

std::string monthLogName(const std::string& code) {
  for (int month = 1; month <= 12; ++month) {
    char twoDigits[4];
    std::snprintf(twoDigits, sizeof twoDigits, "%02d", month);
    // Both digits must match: "3" gives MILEAGE.3, so reviewClosedMonth puts a 0 before a single
    // key.
    if (code == twoDigits) return closedMonthLogName(month);
  }
  return "MILEAGE." + code;
}

std::string rescueLogName(int copy) {
  if (copy == 0) return "MILEAGE.SAV";
  char name[16];
  std::snprintf(name, sizeof name, "MILEAGE.S%02d", copy);
  return name;
}

std::vector<std::string> monthLogNames() {
  std::vector<std::string> names;
  for (int month = 1; month <= 12; ++month) names.push_back(closedMonthLogName(month));
  names.emplace_back(kOpenLogName);
  return names;
}

bool isLogName(std::string_view name) {
  if (name == kOpenLogName) return true;
  for (int month = 1; month <= 12; ++month) {
    if (name == closedMonthLogName(month)) return true;
  }
  // Copy 0 is MILEAGE.SAV, so MILEAGE.S00 is never matched.
  for (int copy = 0; copy < kRescueLogs; ++copy) {
    if (name == rescueLogName(copy)) return true;
  }
  return false;
}

}  // namespace trek
