// The names of a folder's logs: months, codes typed at the review prompt and rescue logs.
#include "store/log_names.h"

#include <gtest/gtest.h>

namespace trek {
namespace {

// Checks the name builders against literal names, then isLogName against names that are logs and
// names that nearly are. The spellings are written out here rather than built, so a change to a
// format in the builders shows up as a failure.
TEST(LogNames, MonthsAndTheCodesThatNameThem) {
  EXPECT_EQ(closedMonthLogName(1), "MILEAGE.001");
  EXPECT_EQ(closedMonthLogName(12), "MILEAGE.012");
  // "001" is not one of the two-digit codes; it reaches MILEAGE.001 by being put after the dot
  // unchanged, while "01" gets there as month 1.
  const struct {
    const char* code;
    const char* name;
  } cases[] = {
      {"01", "MILEAGE.001"}, {"09", "MILEAGE.009"},  {"10", "MILEAGE.010"},
      {"12", "MILEAGE.012"}, {"00", "MILEAGE.00"},   {"13", "MILEAGE.13"},
      {"1", "MILEAGE.1"},    {"SAV", "MILEAGE.SAV"}, {"001", "MILEAGE.001"},
  };
  for (const auto& c : cases) EXPECT_EQ(monthLogName(c.code), c.name) << c.code;
}

TEST(LogNames, TheFolderLogsInTheOrderOfTheirMonths) {
  const std::vector<std::string> expected = {
      "MILEAGE.001", "MILEAGE.002", "MILEAGE.003", "MILEAGE.004", "MILEAGE.005",
      "MILEAGE.006", "MILEAGE.007", "MILEAGE.008", "MILEAGE.009", "MILEAGE.010",
      "MILEAGE.011", "MILEAGE.012", "MILEAGE.TRK"};
  EXPECT_EQ(monthLogNames(), expected);
  EXPECT_EQ(rescueLogName(0), "MILEAGE.SAV");
  EXPECT_EQ(rescueLogName(1), "MILEAGE.S01");
  EXPECT_EQ(rescueLogName(99), "MILEAGE.S99");
}

TEST(LogNames, WhichNamesAreLogs) {
  for (const char* log :
       {"MILEAGE.TRK", "MILEAGE.001", "MILEAGE.012", "MILEAGE.SAV", "MILEAGE.S01", "MILEAGE.S99"}) {
    EXPECT_TRUE(isLogName(log)) << log;
  }
  // Near misses: months 0 and 13, a copy 0 spelt with digits, other letter case and a longer name.
  // The comparison is of the whole name, case included.
  for (const char* other : {"MILEAGE.013", "MILEAGE.000", "MILEAGE.S00", "MILEAGE.trk",
                            "mileage.TRK", "MILEAGE.TRK.csv", "trips.csv", "MILEAGE.1", ""}) {
    EXPECT_FALSE(isLogName(other)) << other;
  }
}

}  // namespace
}  // namespace trek
