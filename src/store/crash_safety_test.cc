// A power cut at any point of a save loses none of the records the save before it wrote; a save
// or a close-out that returned survives one, names and all.
#include <gtest/gtest.h>

#include <functional>

#include "console/console.h"
#include "store/log_file.h"
#include "store/month_files.h"
#include "store/trip_table.h"
#include "support/console/fixed_clock.h"
#include "support/console/memory_console.h"
#include "support/store/log_records.h"
#include "support/store/memory_record_files.h"
#include "support/store/wrapping_record_files.h"

namespace trek {
namespace {

using testing::logRecord;

struct PowerCut {};

/// Passes calls to the memory disk and cuts the power at the chosen call;
/// each record of a run is a call of its own, whose run reaches the disk up
/// to the record before the cut.
class CuttingRecordFiles : public WrappingRecordFiles {
 public:
  CuttingRecordFiles(MemoryRecordFiles& disk, long cutAt)
      : WrappingRecordFiles(disk), cutAt_(cutAt) {}
  long calls() const { return calls_; }

 protected:
  int before(FileOp) override {
    if (++calls_ == cutAt_) throw PowerCut{};
    return 0;
  }

 private:
  long cutAt_;
  long calls_ = 0;
};

std::string record(int i) {
  return logRecord("Customer " + std::to_string(i), "03-0" + std::to_string(i % 10) + "-2026",
                   "00001000.0", "00001012.5", " 12.5");
}

class CrashSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useConsole(&con);
    resetTripTable();
  }
  void TearDown() override {
    useRecordFiles(nullptr);
    useClock(nullptr);
    EXPECT_EQ(con.bells(), 0);
  }

  /// Adds trips to the table after its last one.
  static void addTrips(int count) {
    for (int i = 0; i < count; ++i) {
      ++recordCount;
      tripTable.destination[recordCount] = "New " + std::to_string(recordCount);
      tripTable.date[recordCount] = "03-20-2026";
      tripTable.odometer1[recordCount] = "00002000.0";
      tripTable.odometer2[recordCount] = "00002100.0";
      tripTable.miles[recordCount] = " 100";
    }
  }

  /// Loads the five saved records, adds three, and saves with the power cut
  /// at call cutAt (0: no cut). Returns the calls the save made.
  long saveWithCut(MemoryRecordFiles& disk, long cutAt) {
    disk.setFile("MILEAGE.TRK", saved);
    useRecordFiles(&disk);
    resetTripTable();
    loadTripTable();
    addTrips(3);
    CuttingRecordFiles cutting(disk, cutAt);
    useRecordFiles(&cutting);
    try {
      saveTripTable();
    } catch (const PowerCut&) {
    }
    useRecordFiles(&disk);
    return cutting.calls();
  }

  MemoryConsole con;
  std::string saved = record(1) + record(2) + record(3) + record(4) + record(5);
};

TEST_F(CrashSafetyTest, EveryCutPointKeepsThePreviousRecords) {
  MemoryRecordFiles probe;
  const long calls = saveWithCut(probe, 0);
  ASSERT_GT(calls, 8);  // a point before each of the eight records of the run, and more
  // Whatever unsynced writes the disk had stored when the power went.
  const std::function<bool(size_t)> keeps[] = {
      [](size_t) { return false; }, [](size_t) { return true; },
      [](size_t i) { return i % 2 == 0; }, [](size_t i) { return i % 3 == 1; }};
  for (long cut = 1; cut <= calls; ++cut) {
    for (const auto& keep : keeps) {
      MemoryRecordFiles disk;
      saveWithCut(disk, cut);
      disk.crash(keep);
      const std::string after = disk.durable("MILEAGE.TRK");
      SCOPED_TRACE("cut at call " + std::to_string(cut));
      ASSERT_GE(after.size(), saved.size());
      EXPECT_EQ(after.size() % kRecordBytes, 0u);
      EXPECT_EQ(after.substr(0, saved.size()), saved);
    }
  }
}

TEST_F(CrashSafetyTest, ASaveThatReturnedSurvivesAPowerCut) {
  MemoryRecordFiles disk;
  saveWithCut(disk, 0);
  const std::string written = disk.contents("MILEAGE.TRK");
  ASSERT_EQ(written.size(), 8u * kRecordBytes);
  disk.crash([](size_t) { return false; });
  EXPECT_EQ(disk.durable("MILEAGE.TRK"), written);
}

// The log a save made is on the disk by its name too: the save syncs the folder.
TEST_F(CrashSafetyTest, ANewLogThatASaveMadeSurvivesAPowerCut) {
  MemoryRecordFiles disk;
  useRecordFiles(&disk);
  addTrips(3);
  saveTripTable();
  const std::string written = disk.contents("MILEAGE.TRK");
  ASSERT_EQ(written.size(), 3u * kRecordBytes);
  disk.crash([](size_t) { return false; });
  EXPECT_TRUE(disk.exists("MILEAGE.TRK"));
  EXPECT_EQ(disk.durable("MILEAGE.TRK"), written);

  // So is the log the start-up load made empty, at the first save into it.
  MemoryRecordFiles second;
  useRecordFiles(&second);
  resetTripTable();
  loadTripTable();
  addTrips(2);
  saveTripTable();
  second.crash([](size_t) { return false; });
  EXPECT_EQ(second.durable("MILEAGE.TRK"), second.contents("MILEAGE.TRK"));
  EXPECT_EQ(second.durable("MILEAGE.TRK").size(), 2u * kRecordBytes);
}

// The close-out's rename is on the disk once it returns: the closed month under its new name,
// and no open log left under the old one to be saved into again.
TEST_F(CrashSafetyTest, ACloseOutThatReturnedSurvivesAPowerCut) {
  FixedClock clock("03-15-2026");
  useClock(&clock);
  MemoryRecordFiles disk;
  disk.setFile("MILEAGE.TRK", saved);
  useRecordFiles(&disk);
  loadTripTable();
  closeOutMonth();
  disk.crash([](size_t) { return false; });
  EXPECT_FALSE(disk.exists("MILEAGE.TRK"));
  EXPECT_TRUE(disk.exists("MILEAGE.003"));
  EXPECT_EQ(disk.durable("MILEAGE.003"), saved);
}

TEST(MemoryRecordFiles, ACrashDropsTheNamesMadeOrRenamedSinceTheLastFolderSync) {
  MemoryRecordFiles disk;
  disk.setFile("OLD", "old");
  bool created = false;
  FileHandle f = kNoFile;
  ASSERT_EQ(disk.open("NEW", Access::ReadWrite, created, f), 0);
  EXPECT_TRUE(created);
  ASSERT_EQ(disk.sync(f), 0);
  ASSERT_EQ(disk.rename("OLD", "MOVED"), 0);
  disk.crash([](size_t) { return true; });
  EXPECT_FALSE(disk.exists("NEW"));
  EXPECT_FALSE(disk.exists("MOVED"));
  EXPECT_EQ(disk.durable("OLD"), "old");

  ASSERT_EQ(disk.open("NEW", Access::ReadWrite, created, f), 0);
  ASSERT_EQ(disk.rename("OLD", "MOVED"), 0);
  ASSERT_EQ(disk.syncFolder("."), 0);
  disk.crash([](size_t) { return true; });
  EXPECT_TRUE(disk.exists("NEW"));
  EXPECT_TRUE(disk.exists("MOVED"));
  EXPECT_FALSE(disk.exists("OLD"));
  EXPECT_EQ(disk.durable("MOVED"), "old");
}

}  // namespace
}  // namespace trek
