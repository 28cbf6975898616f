// Trips the table holds and the log does not: a failed save leaves whole records, a close-out or
// a review saves them first or does nothing, and the rescue log takes them at the end.
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "store/log_file.h"
#include "store/log_in_hand.h"
#include "store/month_files.h"
#include "store/rescue_log.h"
#include "support/store/memory_record_files.h"
#include "support/store/store_testing.h"

namespace trek {
namespace {

using testing::fileExists;
using testing::folderNames;
using testing::readFile;
using testing::sampleRecord;
using testing::sampleRecords;
using testing::writeFile;
using Names = std::vector<std::string>;

/// Adds count new trips after the table's last one.
void addTrips(int count) {
  for (int i = 0; i < count; ++i) {
    ++recordCount;
    const std::string r = sampleRecord(100 + recordCount);
    tripTable.setRecord(recordCount, {r.substr(0, 34), r.substr(34, 10), r.substr(44, 10),
                                      r.substr(54, 10), r.substr(64, 10)});
  }
}

/// The table's records first to last, as the log holds them.
std::string tableBytes() {
  std::string bytes;
  for (int n = 1; n <= recordCount; ++n) {
    bytes += testing::logRecord(tripTable.destination[n], tripTable.date[n], tripTable.odometer1[n],
                                tripTable.odometer2[n], tripTable.miles[n]);
  }
  return bytes;
}

/// The store on the memory disk.
class UnsavedTripsTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    useRecordFiles(&disk);
    clock = std::make_unique<FixedClock>("03-15-2026");
    useClock(clock.get());
  }
  MemoryRecordFiles disk;
  std::unique_ptr<FixedClock> clock;
};

// A save that runs out of room at any byte of the records it adds leaves the records before it
// whole and no part of the one it failed in; a log that was longer keeps its length. The trips
// it could not store stay unsaved, and the next save with room stores them all.
TEST_F(UnsavedTripsTest, AFailedSaveLeavesWholeRecordsAtEveryByte) {
  struct Case {
    const char* what;
    std::string log;  // the log before: whole records, or ending in part of one
    int added;
  };
  con.setIdleLimit(1L << 40);  // a report's pause for each of some two thousand saves
  const Case cases[] = {
      {"ten whole records", sampleRecords(1, 10), 5},
      {"two records and two bytes", sampleRecords(1, 2) + "ab", 2},
  };
  for (const Case& c : cases) {
    for (int error : {ENOSPC, EFBIG, EIO}) {
      const int64_t before = static_cast<int64_t>(c.log.size());
      const int64_t wholeBefore = before / kRecordBytes * kRecordBytes;
      // From the first byte past the records it already had to the last byte of the table.
      for (int64_t limit = wholeBefore;
           limit < (before + kRecordBytes - 1) / kRecordBytes * kRecordBytes +
                       int64_t{c.added} * kRecordBytes;
           ++limit) {
        SCOPED_TRACE(::testing::Message()
                     << c.what << ", errno " << error << ", room for " << limit << " bytes");
        MemoryRecordFiles& fresh = disk = MemoryRecordFiles{};
        useRecordFiles(&fresh);
        resetTripTable();
        fresh.setFile("MILEAGE.TRK", c.log);
        loadTripTable();
        const int loaded = recordCount;
        addTrips(c.added);
        fresh.failWritesPast(limit, error);
        const size_t reports = con.reports().size();
        saveTripTable();
        ASSERT_EQ(con.reports().size(), reports + 1);
        const int64_t stored = std::min<int64_t>(limit / kRecordBytes, recordCount);
        const int64_t expected = std::max(before, stored * kRecordBytes);
        const std::string bytes = fresh.contents("MILEAGE.TRK");
        ASSERT_EQ(static_cast<int64_t>(bytes.size()), expected);
        EXPECT_EQ(bytes, tableBytes().substr(0, static_cast<size_t>(expected)));
        // What the save left is on the disk as it is: a power cut now keeps it so.
        MemoryRecordFiles cut = fresh;
        cut.crash([](size_t) { return false; });
        EXPECT_EQ(cut.durable("MILEAGE.TRK"), bytes);
        EXPECT_TRUE(hasUnsavedTrips());
        EXPECT_EQ(unsavedTripCount(), c.added);
        EXPECT_EQ(recordCount, loaded + c.added);

        fresh.failWritesPast(-1, 0);
        saveTripTable();
        EXPECT_EQ(con.reports().size(), reports + 1);
        EXPECT_FALSE(hasUnsavedTrips());
        EXPECT_EQ(fresh.contents("MILEAGE.TRK"), tableBytes());
      }
    }
  }
}

// A close-out or a review with unsaved trips saves them first; when that fails it shows why
// and does nothing else: nothing renamed, no prompt, no key taken, the table as it was.
TEST_F(UnsavedTripsTest, CloseOutAndReviewSaveUnsavedTripsFirstOrDoNothing) {
  struct Case {
    const char* what;
    void (*command)();
    Names namesAfter;  // once the save succeeds
    int recordsAfter;
  };
  const Case cases[] = {
      {"review", reviewClosedMonth, Names{"MILEAGE.003", "MILEAGE.TRK"}, 1},
      {"close-out", closeOutMonth, Names{"MILEAGE.003"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryRecordFiles& fresh = disk = MemoryRecordFiles{};
    useRecordFiles(&fresh);
    resetTripTable();
    fresh.setFile("MILEAGE.TRK", sampleRecords(1, 3));
    if (c.command == reviewClosedMonth) fresh.setFile("MILEAGE.003", sampleRecord(9));
    loadTripTable();
    addTrips(1);
    fresh.failWritesPast(3 * kRecordBytes, ENOSPC);
    saveTripTable();
    const size_t reports = con.reports().size();
    const std::string screen = con.text(21, 1, 80);
    c.command();
    ASSERT_EQ(con.reports().size(), reports + 1);
    EXPECT_EQ(con.messages().back(), message(FileErrorKind::DiskFull));
    EXPECT_EQ(con.text(21, 1, 80), screen) << "no prompt drawn";
    EXPECT_TRUE(fresh.exists("MILEAGE.TRK"));
    EXPECT_EQ(fresh.contents("MILEAGE.TRK"), sampleRecords(1, 3));
    EXPECT_EQ(recordCount, 4);
    EXPECT_EQ(logFileName, "MILEAGE.TRK");
    EXPECT_TRUE(hasUnsavedTrips());

    // With room again the trips are saved and the command goes on.
    fresh.failWritesPast(-1, 0);
    con.type("3\r");
    c.command();
    EXPECT_EQ(con.keysLeft(), c.command == reviewClosedMonth ? 0u : 2u);
    EXPECT_EQ(con.reports().size(), reports + 1);
    EXPECT_EQ(recordCount, c.recordsAfter);
    EXPECT_FALSE(hasUnsavedTrips());
    const std::string closed = c.command == closeOutMonth ? "MILEAGE.003" : "MILEAGE.TRK";
    EXPECT_EQ(fresh.contents(closed).size(), 4u * kRecordBytes);
    for (const std::string& name : c.namesAfter) EXPECT_TRUE(fresh.exists(name)) << name;
  }
}

/// The rescue log on the real disk, after a save that was refused.
class RescueLogTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // A log name no folder can hold: every save is refused, and the name is shown escaped.
    logFileName = "MILEAGE.3\b4";
    addTrips(2);
    saveTripTable();
  }
};

TEST_F(RescueLogTest, GoesToTheFirstFreePlaceWholeOrNotAtAll) {
  const std::string why =
      "2 trips could not be saved into MILEAGE.3\\x084 (Bad File Name, Type a "
      "month 1 through 12!); ";
  struct Case {
    const char* what;
    std::function<void(FaultyRecordFiles&)> prepare;
    std::string where;  // the rescue log from the case's folder; empty when none
    Names names;        // the case's folder afterwards
    bool homeGiven = true;
  };
  const Case cases[] = {
      {"the log's folder", [](FaultyRecordFiles&) {}, "MILEAGE.SAV", {"MILEAGE.SAV", "home"}},
      {"the next free name",
       [](FaultyRecordFiles&) {
         writeFile("MILEAGE.SAV", "older");
         std::filesystem::create_symlink("nowhere", "MILEAGE.S01");
       },
       "MILEAGE.S02",
       {"MILEAGE.S01", "MILEAGE.S02", "MILEAGE.SAV", "home"}},
      {"the home folder when the log's takes nothing",
       [](FaultyRecordFiles& f) { f.fail(FileOp::Open, 1, EACCES); },
       "home/MILEAGE.SAV",
       {"home"}},
      {"the home folder when the log's could take only part",
       [](FaultyRecordFiles& f) { f.fail(FileOp::Write, 1, ENOSPC); },
       "home/MILEAGE.SAV",
       {"home"}},
      {"nowhere", [](FaultyRecordFiles& f) { f.fail(FileOp::Open, 1, EACCES, 2); }, "", {"home"}},
      {"nowhere without a home folder",
       [](FaultyRecordFiles& f) { f.fail(FileOp::Sync, 1, EIO); },
       "",
       {"home"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder caseFolder;
    std::filesystem::create_directory("home");
    FaultyRecordFiles faults(posix);
    useRecordFiles(&faults);
    c.prepare(faults);
    rescueUnsavedTrips(c.homeGiven ? (caseFolder.path() / "home").string() : "");
    EXPECT_EQ(folderNames(), c.names);
    const std::string notice = unsavedTripsNotice();
    if (c.where.empty()) {
      EXPECT_EQ(notice, "trekwise: " + why + "no rescue log could be written, so they are lost\n");
      EXPECT_FALSE(fileExists("home/MILEAGE.SAV"));
    } else {
      EXPECT_EQ(readFile(c.where), tableBytes());
      EXPECT_EQ(notice, "trekwise: " + why + "the whole log was written to " +
                            (caseFolder.path() / c.where).string() + "\n");
    }
    useRecordFiles(&faulty);
  }
  EXPECT_EQ(readFile("MILEAGE.SAV"), "") << "the fixture's own folder was never written";
}

}  // namespace
}  // namespace trek
