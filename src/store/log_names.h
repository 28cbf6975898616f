// The names of a folder's logs: the open month, the closed months and the rescue logs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trek {

/// The log of the open month.
inline constexpr const char* kOpenLogName = "MILEAGE.TRK";

/// The closed log of a month, 1 to 12: MILEAGE.001 to MILEAGE.012.
std::string closedMonthLogName(int month);

/// The log a month code names: "01" to "12" the closed months; any other
/// code stands as it is after "MILEAGE.".
std::string monthLogName(const std::string& code);

/// The rescue logs, copy 0 to 99: MILEAGE.SAV, then MILEAGE.S01 to MILEAGE.S99.
constexpr int kRescueLogs = 100;
std::string rescueLogName(int copy);

/// The logs of a folder that hold its trips, in the order of their months:
/// MILEAGE.001 to MILEAGE.012, then MILEAGE.TRK.
std::vector<std::string> monthLogNames();

/// Whether a file name is one a log has: the open month, a closed month or a rescue log.
bool isLogName(std::string_view name);

}  // namespace trek
