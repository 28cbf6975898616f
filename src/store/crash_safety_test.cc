// A power cut at any point of a save loses none of the records the save before it wrote.
#include <gtest/gtest.h>

#include <functional>

#include "console/console.h"
#include "console/memory_console.h"
#include "store/log_file.h"
#include "store/memory_record_files.h"
#include "store/trip_table.h"

namespace trek {
namespace {

struct PowerCut {};

/// Passes calls to the memory disk and cuts the power at the chosen call.
class CuttingRecordFiles : public RecordFiles {
 public:
  CuttingRecordFiles(MemoryRecordFiles& disk, long cutAt) : disk_(disk), cutAt_(cutAt) {}
  int open(const std::string& name, Access access) override {
    tick();
    return disk_.open(name, access);
  }
  int length(int64_t& bytes) override {
    tick();
    return disk_.length(bytes);
  }
  int readRecord(int64_t n, char* record) override {
    tick();
    return disk_.readRecord(n, record);
  }
  int writeRecord(int64_t n, const char* record) override {
    tick();
    return disk_.writeRecord(n, record);
  }
  int sync() override {
    tick();
    return disk_.sync();
  }
  int close() override {
    tick();
    return disk_.close();
  }
  int rename(const std::string& from, const std::string& to) override {
    tick();
    return disk_.rename(from, to);
  }
  int lock() override {
    tick();
    return disk_.lock();
  }
  int identify(const std::string& name, FileId& id) override {
    tick();
    return disk_.identify(name, id);
  }
  int identifyOpen(FileId& id) override {
    tick();
    return disk_.identifyOpen(id);
  }
  long calls() const { return calls_; }

 private:
  void tick() {
    if (++calls_ == cutAt_) throw PowerCut{};
  }
  MemoryRecordFiles& disk_;
  long cutAt_;
  long calls_ = 0;
};

std::string record(int i) {
  std::string r = "Customer " + std::to_string(i);
  r.resize(34, ' ');
  r += "03-0" + std::to_string(i % 10) + "-2026" + "00001000.0" + "00001012.5" + " 12.5     ";
  return r;
}

class CrashSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useConsole(&con);
    resetTripTable();
  }
  void TearDown() override { useRecordFiles(nullptr); }

  /// Loads the five saved records, adds three, and saves with the power cut
  /// at call cutAt (0: no cut). Returns the calls the save made.
  long saveWithCut(MemoryRecordFiles& disk, long cutAt) {
    disk.setFile("MILEAGE.TRK", saved);
    useRecordFiles(&disk);
    resetTripTable();
    loadTripTable();
    for (int i = 6; i <= 8; ++i) {
      ++recordCount;
      tripTable.destination[recordCount] = "New " + std::to_string(i);
      tripTable.date[recordCount] = "03-20-2026";
      tripTable.odometer1[recordCount] = "00002000.0";
      tripTable.odometer2[recordCount] = "00002100.0";
      tripTable.miles[recordCount] = " 100";
    }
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
  ASSERT_GT(calls, 8);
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

}  // namespace
}  // namespace trek
