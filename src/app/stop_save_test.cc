// A stop in the middle of Add Records saves the finished trips and not the one being typed.
#include <cerrno>
#include <csignal>
#include <vector>

#include "app/app.h"
#include "console/console.h"
#include "entry/entry.h"
#include "store/log_file.h"
#include "store/log_records.h"
#include "store/store_testing.h"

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

}  // namespace
}  // namespace trek
