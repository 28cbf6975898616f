// A stop in the middle of Add Records saves the finished trips and not the one being typed.
#include <cerrno>
#include <csignal>
#include <vector>

#include "app/app.h"
#include "console/console.h"
#include "entry/entry.h"
#include "store/log_file.h"
#include "store/log_in_hand.h"
#include "store/rescue_log.h"
#include "support/store/log_records.h"
#include "support/store/store_testing.h"

namespace trek {
namespace {

using testing::fileExists;
using testing::readFile;

class StopSaveTest : public testing::StoreTest {
 protected:
  void TearDown() override {
    endPauses(false);
    recordUnfinished = false;
    testing::StoreTest::TearDown();
  }
  void typeTrip(const std::string& name) { con.type(name + "\r11051993000123456000124000"); }
};

TEST_F(StopSaveTest, FinishedTripsAreSavedAndTheHalfTypedOneIsNot) {
  typeTrip("first");
  con.type("y");
  typeTrip("second");
  con.type("y");
  con.type("thi");  // the third trip has only begun
  try {
    addRecords();
  } catch (const KeysExhausted&) {
  }
  ASSERT_EQ(recordCount, 3);
  EXPECT_FALSE(fileExists("MILEAGE.TRK"));

  EXPECT_EQ(saveFinishedTrips(SIGHUP), 128 + SIGHUP);
  EXPECT_EQ(recordCount, 2);
  const std::string log = readFile("MILEAGE.TRK");
  ASSERT_EQ(log.size(), 2u * kRecordBytes);
  EXPECT_EQ(log.substr(0, 5), "First");
  EXPECT_EQ(log.substr(kRecordBytes, 6), "Second");
  EXPECT_EQ(tripTable.destination[3], "");
}

TEST_F(StopSaveTest, AStopAtTheContinuePromptKeepsEveryTrip) {
  typeTrip("only");
  try {
    addRecords();
  } catch (const KeysExhausted&) {
  }
  EXPECT_EQ(saveFinishedTrips(SIGTERM), 128 + SIGTERM);
  EXPECT_EQ(readFile("MILEAGE.TRK").size(), 1u * kRecordBytes);
}

TEST_F(StopSaveTest, AStopWithEveryTripInTheLogWritesNothing) {
  testing::writeFile("MILEAGE.TRK", testing::sampleRecords(1, 2));
  loadTripTable();
  EXPECT_EQ(saveFinishedTrips(SIGHUP), 128 + SIGHUP);
  EXPECT_EQ(faulty.calls(FileOp::Write), 0);
  EXPECT_FALSE(fileExists("MILEAGE.SAV"));
}

TEST(StopSave, FailuresOfTheStopSaveAreShownWithoutAPause) {
  testing::TempFolder folder;
  MemoryConsole con;
  useConsole(&con);
  PosixRecordFiles posix;
  FaultyRecordFiles faulty(posix);
  useRecordFiles(&faulty);
  resetTripTable();
  con.type("one\r11051993000123456000124000");
  try {
    addRecords();
  } catch (const KeysExhausted&) {
  }
  faulty.fail(FileOp::Write, 1, EIO);
  const long before = con.polls();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(saveFinishedTrips(SIGHUP), 3);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(con.polls(), before);
  EXPECT_EQ(con.bells(), 1);
  endPauses(false);
  resetTripTable();
  useRecordFiles(nullptr);
}

/// Notes, at each bell, the bytes the log holds on the disk then.
class DiskWatchingConsole : public MemoryConsole {
 public:
  std::vector<size_t> logSizeAtBells;

 protected:
  void ring() override {
    logSizeAtBells.push_back(readFile("MILEAGE.TRK").size());
    MemoryConsole::ring();
  }
};

TEST(StopSave, FailuresOfTheStopSaveAreShownOnlyOnceItsTripsAreOnTheDisk) {
  testing::TempFolder folder;
  DiskWatchingConsole con;
  useConsole(&con);
  PosixRecordFiles posix;
  FaultyRecordFiles faulty(posix);
  useRecordFiles(&faulty);
  resetTripTable();
  testing::writeFile("MILEAGE.TRK", testing::sampleRecord(1));
  loadTripTable();
  con.type("two\r11051993000123456000124000y");
  con.type("three\r11051993000123456000124000");
  try {
    addRecords();
  } catch (const KeysExhausted&) {
  }
  // The first record fails: its report waits until the other two are written,
  // and the rescue log with all three.
  faulty.fail(FileOp::Write, 1, EIO);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(saveFinishedTrips(SIGTERM), 3);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(con.logSizeAtBells, std::vector<size_t>{3u * kRecordBytes});
  EXPECT_EQ(readFile("MILEAGE.SAV").size(), 3u * kRecordBytes);
  EXPECT_EQ(con.text(25, 17, 46), std::string(46, ' '));
  endPauses(false);
  resetTripTable();
  useRecordFiles(nullptr);
}

// Trips an earlier save could not store get one more try at Quit and at a stop; when that fails
// too they go to a rescue log, standard error says so, and the exit status is 3.
TEST(StopSave, TripsASaveLeftOutAreRescuedAtQuitAndAtAStop) {
  struct Case {
    const char* what;
    int (*end)();  // the exit status
    int failingSaves;
  };
  const Case cases[] = {
      {"Quit",
       [] {
         quitProgram();
         return hasUnsavedTrips() ? kExitTripsUnsaved : 0;
       },
       2},
      {"SIGTERM", [] { return saveFinishedTrips(SIGTERM); }, 2},
      {"SIGHUP", [] { return saveFinishedTrips(SIGHUP); }, 2},
      {"Quit, saved at the retry",
       [] {
         quitProgram();
         return hasUnsavedTrips() ? kExitTripsUnsaved : 0;
       },
       1},
      {"SIGHUP, saved at the retry", [] { return saveFinishedTrips(SIGHUP); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder caseFolder;
    MemoryConsole con;
    con.setIdleLimit(1L << 30);
    useConsole(&con);
    PosixRecordFiles posix;
    FaultyRecordFiles faults(posix);
    useRecordFiles(&faults);
    resetTripTable();
    testing::writeFile("MILEAGE.TRK", testing::sampleRecord(1));
    loadTripTable();
    // The trip's record fails at the save that ends Add Records, and at the retry.
    faults.fail(FileOp::Write, 2, ENOSPC);
    if (c.failingSaves == 2) faults.fail(FileOp::Write, 4, ENOSPC);
    con.type("rescued\r11051993000123456000124000n");
    addRecords();
    ASSERT_TRUE(hasUnsavedTrips());
    ::testing::internal::CaptureStderr();
    const int status = c.end();
    const std::string told = ::testing::internal::GetCapturedStderr();
    const std::string log = testing::sampleRecord(1) + readFile("MILEAGE.TRK").substr(kRecordBytes);
    if (c.failingSaves == 1) {
      EXPECT_NE(status, kExitTripsUnsaved);
      EXPECT_EQ(readFile("MILEAGE.TRK").size(), 2u * kRecordBytes);
      EXPECT_FALSE(fileExists("MILEAGE.SAV"));
      EXPECT_EQ(unsavedTripsNotice(), "");
    } else {
      EXPECT_EQ(status, kExitTripsUnsaved);
      EXPECT_EQ(readFile("MILEAGE.TRK"), testing::sampleRecord(1)) << "whole records only";
      const std::string rescued = readFile("MILEAGE.SAV");
      ASSERT_EQ(rescued.size(), 2u * kRecordBytes);
      EXPECT_EQ(rescued.substr(0, kRecordBytes), testing::sampleRecord(1));
      EXPECT_EQ(rescued.substr(kRecordBytes, 7), "Rescued");
      const std::string notice =
          "trekwise: 1 trip could not be saved into MILEAGE.TRK (Disk Full, Free up some space and "
          "try again!); the whole log was written to " +
          (caseFolder.path() / "MILEAGE.SAV").string() + "\n";
      EXPECT_EQ(unsavedTripsNotice(), notice);
      // Quit leaves the telling to main, once the terminal is the shell's again.
      EXPECT_EQ(told, std::string(c.what) == "Quit" ? "" : notice);
    }
    endPauses(false);
    resetTripTable();
    useRecordFiles(nullptr);
  }
}

}  // namespace
}  // namespace trek
