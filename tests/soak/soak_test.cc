// Soak: a million random keys through every command, with failures injected into the
// record files and the printer; after every save the log must hold the whole table.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "app/app.h"
#include "console/console.h"
#include "console/distance_writer.h"
#include "console/grid_console.h"
#include "printer/printer.h"
#include "store/trip_table.h"
#include "support/console/fixed_clock.h"
#include "support/console/memory_console.h"
#include "support/printer/recording_printer.h"
#include "support/store/log_records.h"
#include "support/store/memory_record_files.h"
#include "support/store/wrapping_record_files.h"

namespace trek {
namespace {

/// Keys drawn at random, weighted towards those the screens act on.
class RandomKeyConsole : public GridConsole {
 public:
  RandomKeyConsole(uint32_t seed, long keys) : rng_(seed), keysLeft_(keys) {}
  long keysTyped() const { return keysTyped_; }

 protected:
  std::string nextKey(bool wait) override {
    // A poll finds a key now and then, so some pauses run out.
    if (!wait && pick(100) < 97) return "";
    if (keysLeft_-- <= 0) throw KeysExhausted{};
    ++keysTyped_;
    if (pick(1000) < 3) return std::string(1, "Qq"[pick(2)]);
    const int r = pick(100);
    if (r < 14) return std::string(1, "ACPRVacprv"[pick(10)]);
    if (r < 24) return std::string(1, "Nn"[pick(2)]);
    if (r < 32) return "\r";
    if (r < 37) return "\b";
    if (r < 62) return std::string(1, static_cast<char>('0' + pick(10)));
    if (r < 80) return std::string(1, static_cast<char>('a' + pick(26)));
    if (r < 85) return " ";
    if (r < 90) {
      static const int kScans[] = {72, 80, 75, 77, 59, 68, 133, 83};
      return std::string(1, '\0') + static_cast<char>(kScans[pick(8)]);
    }
    return std::string(1, static_cast<char>(pick(256)));
  }
  void ring() override {}

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  std::mt19937 rng_;
  long keysLeft_;
  long keysTyped_ = 0;
};

/// The 74 bytes the log must hold for slot n of the table.
std::string expectedRecord(int n) {
  return testing::logRecord(tripTable.destination[n], tripTable.date[n], tripTable.odometer1[n],
                            tripTable.odometer2[n], milesForLogFile(tripTable.miles[n]));
}

/// The memory disk with failures injected at random, at any call and at any
/// record of a run; checks the log after every save in which nothing failed.
class FlakyDisk : public WrappingRecordFiles {
 public:
  FlakyDisk(MemoryRecordFiles& disk, uint32_t seed)
      : WrappingRecordFiles(disk), disk_(disk), rng_(seed) {}
  int open(const std::string& name, Access access, bool& created, FileHandle& file) override {
    startSave();
    const int error = WrappingRecordFiles::open(name, access, created, file);
    if (error == 0) names_[file] = name;
    return error;
  }
  int length(FileHandle file, int64_t& bytes) override {
    // A load asks for the length first: the records it cannot read start afresh.
    if (!wrote_) unread_.clear();
    startSave();
    return WrappingRecordFiles::length(file, bytes);
  }
  int readRecords(FileHandle file, int64_t first, int count, char* records, int& done) override {
    const int error = WrappingRecordFiles::readRecords(file, first, count, records, done);
    if (error) unread_.insert(static_cast<int>(first) + done);
    return error;
  }
  int writeRecords(FileHandle file, int64_t first, int count, const char* records,
                   int& done) override {
    wrote_ = true;
    return WrappingRecordFiles::writeRecords(file, first, count, records, done);
  }
  int sync(FileHandle file) override {
    // Every save ends with a sync: what it wrote is checked then.
    const int error = WrappingRecordFiles::sync(file);
    if (wrote_ && clean_ && error == 0) checkSave(names_[file]);
    startSave();
    return error;
  }
  int identify(const std::string& name, FileId& id) override {
    // A save of the log held starts by looking at its name.
    startSave();
    return WrappingRecordFiles::identify(name, id);
  }

  long injected = 0;
  long savesChecked = 0;
  long recordsChecked = 0;

 protected:
  int before(FileOp) override {
    static const int kErrors[] = {EIO, ENOSPC, EACCES, ENOMEDIUM, EMEDIUMTYPE, EROFS, EMFILE};
    if (rng_() % 400 != 0) return 0;
    ++injected;
    clean_ = false;
    return kErrors[rng_() % 7];
  }

 private:
  void startSave() {
    wrote_ = false;
    clean_ = true;
  }
  void checkSave(const std::string& name) {
    ++savesChecked;
    const std::string bytes = disk_.contents(name);
    ASSERT_EQ(bytes.size() % kRecordBytes, 0u) << name;
    ASSERT_GE(bytes.size(), static_cast<size_t>(recordCount) * kRecordBytes) << name;
    for (int n = 1; n <= recordCount; ++n) {
      // A record the load could not read stays on the disk as it was.
      if (unread_.count(n) && expectedRecord(n) == std::string(kRecordBytes, ' ')) continue;
      ASSERT_EQ(bytes.substr(static_cast<size_t>(n - 1) * kRecordBytes, kRecordBytes),
                expectedRecord(n))
          << name << " record " << n;
      ++recordsChecked;
    }
  }

  MemoryRecordFiles& disk_;
  std::mt19937 rng_;
  std::map<FileHandle, std::string> names_;  // the name each open file was opened by
  bool wrote_ = false;
  bool clean_ = true;
  std::set<int> unread_;
};

class FlakyPrinter : public LineByLinePrinter {
 public:
  explicit FlakyPrinter(uint32_t seed) : rng_(seed) {}
  bool finish() override { return true; }
  long injected = 0;

 protected:
  bool takeLine(std::string_view) override {
    if (rng_() % 50 != 0) return true;
    ++injected;
    return false;
  }

 private:
  std::mt19937 rng_;
};

TEST(Soak, RandomKeysThroughEveryCommandKeepTheLogWhole) {
  const char* setting = std::getenv("TREKWISE_SOAK_KEYS");
  const long keys = setting ? std::atol(setting) : 1'000'000;
  const uint32_t seed = 20261222;
  RandomKeyConsole con(seed, keys);
  MemoryRecordFiles memoryDisk;
  FlakyDisk disk(memoryDisk, seed + 1);
  FlakyPrinter printer(seed + 2);
  FixedClock clock("03-15-2026");
  useConsole(&con);
  useRecordFiles(&disk);
  usePrinter(&printer);
  useClock(&clock);
  resetTripTable();

  long runs = 0;
  int maxRecords = 0;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    programEnded = false;
    ++runs;
    try {
      runProgram();
    } catch (const KeysExhausted&) {
      break;
    }
    ASSERT_LE(recordCount, kMaxRecords);
    maxRecords = std::max(maxRecords, recordCount);
    if (::testing::Test::HasFatalFailure()) break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  useRecordFiles(nullptr);
  usePrinter(nullptr);
  useClock(nullptr);
  programEnded = false;

  EXPECT_LE(recordCount, kMaxRecords);
  EXPECT_GT(disk.savesChecked, 0);
  std::printf(
      "soak: %ld keys in %.2f s (%.0f keys/s), %ld runs, %ld saves checked (%ld records), "
      "failures injected: %ld record-file, %ld printer\n",
      con.keysTyped(), seconds, con.keysTyped() / seconds, runs, disk.savesChecked,
      disk.recordsChecked, disk.injected, printer.injected);
}

}  // namespace
}  // namespace trek
