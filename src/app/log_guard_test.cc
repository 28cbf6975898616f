// Which files the printer's check takes for logs.
#include "app/log_guard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "store/log_in_hand.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

namespace fs = std::filesystem;

FileId idOf(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

class LogGuardTest : public ::testing::Test {
 protected:
  void TearDown() override { resetLogInHand(); }
  testing::TempFolder folder{"trekwise-log-guard"};
};

struct NameCase {
  const char* name;
  bool log;
};

TEST_F(LogGuardTest, FilesOfTheLogNamesInTheCurrentFolderAreLogs) {
  const NameCase cases[] = {
      {"MILEAGE.TRK", true},      {"MILEAGE.001", true},  {"MILEAGE.007", true},
      {"MILEAGE.012", true},      {"MILEAGE.SAV", true},  {"MILEAGE.S01", true},
      {"MILEAGE.S42", true},      {"MILEAGE.S99", true},  {"MILEAGE.000", false},
      {"MILEAGE.013", false},     {"MILEAGE.S00", false}, {"MILEAGE.S100", false},
      {"MILEAGE.trk", false},     {"mileage.TRK", false}, {"PRINTER.TXT", false},
      {"MILEAGE.TRK.prn", false},
  };
  for (const NameCase& c : cases) testing::writeFile(c.name, c.name);
  for (const NameCase& c : cases) {
    const FileId id = idOf(c.name);
    EXPECT_EQ(leadsToLog(id.device, id.inode, nullptr), c.log) << c.name;
  }
}

TEST_F(LogGuardTest, LogReachedThroughALinkOrByALinkNameIsALog) {
  testing::writeFile("report.prn", "");
  testing::writeFile("other.prn", "");
  const FileId report = idOf("report.prn");
  EXPECT_FALSE(leadsToLog(report.device, report.inode, nullptr));
  // A log name that is a link to the file makes it a log.
  fs::create_symlink("report.prn", "MILEAGE.005");
  EXPECT_TRUE(leadsToLog(report.device, report.inode, nullptr));
  // So does a hard link.
  const FileId other = idOf("other.prn");
  EXPECT_FALSE(leadsToLog(other.device, other.inode, nullptr));
  fs::create_hard_link("other.prn", "MILEAGE.S07");
  EXPECT_TRUE(leadsToLog(other.device, other.inode, nullptr));
}

// The folder's names are looked through, however many there are.
TEST_F(LogGuardTest, LogAmongManyNamesIsALog) {
  for (int i = 0; i < 3000; ++i) testing::writeFile("trip-" + std::to_string(i) + ".csv", "");
  testing::writeFile("MILEAGE.S99", "");
  for (const char* name : {"trip-0.csv", "trip-2999.csv", "MILEAGE.S99"}) {
    const FileId id = idOf(name);
    EXPECT_EQ(leadsToLog(id.device, id.inode, nullptr), name[0] == 'M') << name;
  }
}

// The log in hand is a log whatever its name: a month reviewed under a name of its own.
TEST_F(LogGuardTest, TheLogInHandIsALogByAnyName) {
  testing::writeFile("MILEAGE.13", "");
  testing::writeFile("other.prn", "");
  const FileId review = idOf("MILEAGE.13");
  const FileId other = idOf("other.prn");
  EXPECT_FALSE(leadsToLog(review.device, review.inode, nullptr));
  ASSERT_TRUE(takeLogFile("MILEAGE.13"));
  EXPECT_TRUE(leadsToLog(review.device, review.inode, nullptr));
  EXPECT_FALSE(leadsToLog(other.device, other.inode, nullptr));
  // The log names still count beside it.
  testing::writeFile("MILEAGE.TRK", "");
  const FileId log = idOf("MILEAGE.TRK");
  EXPECT_TRUE(leadsToLog(log.device, log.inode, nullptr));
  releaseLogFile();
  EXPECT_FALSE(leadsToLog(review.device, review.inode, nullptr));
}

// A name that is the file's one link settles it, unless it may be a log name or the file is
// the log in hand.
TEST_F(LogGuardTest, FileWhoseOnlyLinkIsNoLogNameIsNoLogUnlessItIsTheLogInHand) {
  testing::writeFile("MILEAGE.TRK", "");
  testing::writeFile("other.prn", "");
  fs::create_directory("sub");
  const FileId log = idOf("MILEAGE.TRK");
  const FileId other = idOf("other.prn");
  // Names that may be log names, by whatever path and in whatever case, are looked into.
  for (const char* name : {"MILEAGE.TRK", "./MILEAGE.TRK", "sub/../MILEAGE.TRK", "mileage.trk"}) {
    EXPECT_TRUE(leadsToLog(log.device, log.inode, name)) << name;
  }
  EXPECT_FALSE(leadsToLog(other.device, other.inode, "other.prn"));
  // The log in hand is a log under a name of its own.
  fs::rename("MILEAGE.TRK", "review.prn");
  ASSERT_TRUE(takeLogFile("review.prn"));
  EXPECT_TRUE(leadsToLog(log.device, log.inode, "review.prn"));
  releaseLogFile();
}

}  // namespace
}  // namespace trek
