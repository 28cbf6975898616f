// The log file's load and save, byte for byte, and their failures through the faulty record files.
#include "store/log_file.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <vector>

#include "store/log_in_hand.h"
#include "support/store/store_testing.h"

namespace trek {
namespace {

using testing::fileExists;
using testing::logRecord;
using testing::readFile;
using testing::sampleRecord;
using testing::sampleRecords;
using testing::writeFile;

class LogFileTest : public testing::StoreTest {};

void expectSlot(int slot, const std::string& record) {
  EXPECT_EQ(tripTable.destination[slot], record.substr(0, 34)) << "slot " << slot;
  EXPECT_EQ(tripTable.date[slot], record.substr(34, 10)) << "slot " << slot;
  EXPECT_EQ(tripTable.odometer1[slot], record.substr(44, 10)) << "slot " << slot;
  EXPECT_EQ(tripTable.odometer2[slot], record.substr(54, 10)) << "slot " << slot;
  EXPECT_EQ(tripTable.miles[slot], record.substr(64, 10)) << "slot " << slot;
}

TEST_F(LogFileTest, LoadsWholeRecordsAndOnePartialOne) {
  struct Case {
    int bytes;
    int records;
  };
  const Case cases[] = {
      {0, 0}, {73, 1}, {74, 1}, {148, 2}, {150, 3}, {2000 * 74, 2000}, {2000 * 74 - 1, 2000}};
  const std::string all = sampleRecords(1, 2000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string bytes = all.substr(0, c.bytes);
    writeFile("MILEAGE.TRK", bytes);
    // Slots past the records read keep what they held.
    if (c.records < kMaxRecords) tripTable.destination[c.records + 1] = "kept";
    recordCount = 7;
    loadTripTable();
    ASSERT_EQ(recordCount, c.records);
    std::string padded = bytes;
    padded.resize(static_cast<size_t>(c.records) * 74, '\0');
    for (int slot = 1; slot <= c.records; ++slot)
      expectSlot(slot, padded.substr((slot - 1) * 74, 74));
    if (c.records < kMaxRecords) {
      EXPECT_EQ(tripTable.destination[c.records + 1], "kept");
    }
    EXPECT_EQ(readFile("MILEAGE.TRK"), bytes);
  }
  EXPECT_TRUE(con.messages().empty());
}

TEST_F(LogFileTest, PartialLastRecordReadsAsCodeZeroAndIsWrittenBackWhole) {
  const std::string bytes = sampleRecords(1, 2) + "Zq";
  writeFile("MILEAGE.TRK", bytes);
  loadTripTable();
  ASSERT_EQ(recordCount, 3);
  EXPECT_EQ(tripTable.destination[3], "Zq" + std::string(32, '\0'));
  EXPECT_EQ(tripTable.date[3], std::string(10, '\0'));
  EXPECT_EQ(tripTable.miles[3], std::string(10, '\0'));
  saveTripTable();
  EXPECT_EQ(readFile("MILEAGE.TRK"), bytes + std::string(72, '\0'));
}

TEST_F(LogFileTest, MissingLogIsCreatedEmpty) {
  recordCount = 4;
  loadTripTable();
  EXPECT_EQ(recordCount, 0);
  ASSERT_TRUE(fileExists("MILEAGE.TRK"));
  EXPECT_EQ(readFile("MILEAGE.TRK"), "");
  EXPECT_TRUE(con.messages().empty());
}

TEST_F(LogFileTest, LoadThenSaveLeavesTheFileByteForByte) {
  // Every byte value, code 0 and codes 128 to 255 among them, in the fields.
  std::string bytes = sampleRecords(1, 3);
  for (int i = 0; i < 74 * 4; ++i) bytes.push_back(static_cast<char>(i % 256));
  writeFile("MILEAGE.TRK", bytes);
  loadTripTable();
  ASSERT_EQ(recordCount, 7);
  saveTripTable();
  EXPECT_EQ(readFile("MILEAGE.TRK"), bytes);
  EXPECT_TRUE(con.messages().empty());
}

TEST_F(LogFileTest, SavePadsAndCutsEachFieldAndLoadsThemBackAtFullWidth) {
  const std::string longMiles = " 9.997559E-02";
  tripTable.setRecord(1, {"Acme Corp", "03-15-2024", "00012345.6", "00012400.1", " 54.5"});
  tripTable.setRecord(2, {std::string(40, 'D'), "03-16-20245", "", "0001", longMiles});
  recordCount = 2;
  saveTripTable();
  // Too long for its field: the same digits in plain notation, which fit.
  const std::string storedMiles = " .09997559";
  const std::string first =
      logRecord("Acme Corp", "03-15-2024", "00012345.6", "00012400.1", " 54.5");
  const std::string second =
      std::string(34, 'D') + "03-16-2024" + std::string(10, ' ') + "0001      " + storedMiles;
  ASSERT_EQ(readFile("MILEAGE.TRK"), first + second);
  EXPECT_EQ(first.substr(0, 34), "Acme Corp" + std::string(25, ' '));

  resetTripTable();
  loadTripTable();
  ASSERT_EQ(recordCount, 2);
  expectSlot(1, first);
  expectSlot(2, second);
}

TEST_F(LogFileTest, SaveNeverShortensTheFile) {
  const std::string bytes = sampleRecords(1, 5) + "xyz";
  writeFile("MILEAGE.TRK", bytes);
  tripTable.setRecord(1, {"New One", "04-01-2024", "00000001.0", "00000002.0", " 1"});
  tripTable.setRecord(2, {"New Two", "04-02-2024", "00000002.0", "00000004.0", " 2"});
  recordCount = 2;
  saveTripTable();
  EXPECT_EQ(readFile("MILEAGE.TRK"),
            logRecord("New One", "04-01-2024", "00000001.0", "00000002.0", " 1") +
                logRecord("New Two", "04-02-2024", "00000002.0", "00000004.0", " 2") +
                bytes.substr(148));
}

TEST_F(LogFileTest, LogOfMoreThanTwoThousandRecordsLoadsTheFirstAndKeepsTheRest) {
  const std::string bytes = sampleRecords(1, 2003) + "tail";
  writeFile("MILEAGE.TRK", bytes);
  loadTripTable();
  EXPECT_EQ(recordCount, 2000);
  expectSlot(2000, sampleRecord(2000));
  EXPECT_EQ(con.messages(),
            std::vector<std::string>{message(FileErrorKind::OtherFailure, OtherCause::LogTooLong)});
  tripTable.destination[1] = "Changed";
  saveTripTable();
  EXPECT_EQ(readFile("MILEAGE.TRK"),
            logRecord("Changed", "", "", "", "").substr(0, 34) + bytes.substr(34));
  EXPECT_EQ(con.messages().size(), 1u);
}

TEST_F(LogFileTest, OneRecordOverTheTableIsTooLongEvenWhenPartial) {
  writeFile("MILEAGE.TRK", sampleRecords(1, 2000) + "x");
  loadTripTable();
  EXPECT_EQ(recordCount, 2000);
  EXPECT_EQ(con.messages(),
            std::vector<std::string>{message(FileErrorKind::OtherFailure, OtherCause::LogTooLong)});
}

// A failed open: one report, nothing read or written, and at a load an empty table.
TEST_F(LogFileTest, FailedOpenIsReportedOnceAndTouchesNothing) {
  struct Case {
    int error;
    FileErrorKind kind;
    OtherCause cause;
  };
  const Case cases[] = {
      {ENOMEDIUM, FileErrorKind::DiskNotReady, OtherCause::General},
      {EMEDIUMTYPE, FileErrorKind::DiskMediaError, OtherCause::General},
      {EBUSY, FileErrorKind::PermissionDenied, OtherCause::General},
      {EMFILE, FileErrorKind::OtherFailure, OtherCause::General},
  };
  writeFile("MILEAGE.TRK", sampleRecords(1, 3));
  int opens = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const size_t before = con.reports().size();
    faulty.fail(FileOp::Open, ++opens, c.error);
    recordCount = 3;
    loadTripTable();
    EXPECT_EQ(recordCount, 0);
    faulty.fail(FileOp::Open, ++opens, c.error);
    recordCount = 1;
    saveTripTable();
    EXPECT_EQ(recordCount, 1);
    ASSERT_EQ(con.reports().size(), before + 2);
    EXPECT_EQ(con.reports()[before].text, message(c.kind, c.cause));
    EXPECT_EQ(con.reports()[before + 1].text, message(c.kind, c.cause));
  }
  EXPECT_EQ(faulty.calls(FileOp::Read), 0);
  EXPECT_EQ(faulty.calls(FileOp::Write), 0);
  EXPECT_EQ(faulty.calls(FileOp::Close), 0);
  EXPECT_EQ(readFile("MILEAGE.TRK"), sampleRecords(1, 3));
}

TEST_F(LogFileTest, FailedReadIsReportedAndTheLoadGoesOn) {
  writeFile("MILEAGE.TRK", sampleRecords(1, 4));
  tripTable.destination[2] = "older text";
  faulty.fail(FileOp::Read, 2, EIO).fail(FileOp::Read, 3, ENOMEDIUM);
  loadTripTable();
  EXPECT_EQ(recordCount, 4);
  expectSlot(1, sampleRecord(1));
  expectSlot(2, std::string(74, ' '));
  expectSlot(3, std::string(74, ' '));
  expectSlot(4, sampleRecord(4));
  EXPECT_EQ(con.messages(),
            (std::vector<std::string>{message(FileErrorKind::OtherFailure, OtherCause::DiskRead),
                                      message(FileErrorKind::DiskNotReady)}));
  EXPECT_EQ(faulty.calls(FileOp::Close), 0);  // the log stays open, locked, for the save
}

TEST_F(LogFileTest, ARecordThatCouldNotBeReadIsNotOverwrittenByTheNextSave) {
  writeFile("MILEAGE.TRK", sampleRecords(1, 3));
  faulty.fail(FileOp::Read, 2, EIO);
  loadTripTable();
  ++recordCount;  // a trip added after the load
  tripTable.setRecord(4, {"Added", "03-01-2026", "00000001.0", "00000002.0", " 1"});
  saveTripTable();
  const std::string after = readFile("MILEAGE.TRK");
  ASSERT_EQ(after.size(), 4u * kRecordBytes);
  EXPECT_EQ(after.substr(0, 3 * kRecordBytes), sampleRecords(1, 3));
  EXPECT_EQ(after.substr(3 * kRecordBytes, 5), "Added");

  // Once the slot holds a trip of its own again, that trip is saved.
  recordCount = 0;
  for (int n = 1; n <= 2; ++n) {
    ++recordCount;
    tripTable.setRecord(n, {"New", "03-02-2026", "00000001.0", "00000002.0", " 1"});
  }
  saveTripTable();
  EXPECT_EQ(readFile("MILEAGE.TRK").substr(kRecordBytes, 3), "New");
}

TEST_F(LogFileTest, FailedLengthIsReportedAndTheLoadGoesOn) {
  writeFile("MILEAGE.TRK", sampleRecords(1, 2));
  faulty.fail(FileOp::Length, 1, EIO);
  loadTripTable();
  EXPECT_EQ(recordCount, 0);
  // The next load lets the first file go; a close after nothing was written loses nothing.
  faulty.fail(FileOp::Close, 1, EIO);
  loadTripTable();
  EXPECT_EQ(recordCount, 2);
  EXPECT_EQ(faulty.calls(FileOp::Close), 1);
  EXPECT_EQ(con.messages(),
            (std::vector<std::string>{message(FileErrorKind::OtherFailure, OtherCause::DiskRead)}));
}

TEST_F(LogFileTest, TwoFailingWritesGiveTwoCompleteReportsAndTheOthersAreStored) {
  for (int i = 1; i <= 4; ++i) {
    const std::string r = sampleRecord(i);
    tripTable.setRecord(i, {r.substr(0, 34), r.substr(34, 10), r.substr(44, 10), r.substr(54, 10),
                            r.substr(64, 10)});
  }
  recordCount = 4;
  writeFile("MILEAGE.TRK", sampleRecords(11, 14));  // within the log's length
  faulty.fail(FileOp::Write, 2, ENOSPC).fail(FileOp::Write, 3, EIO);
  con.idle(5).key('x');  // a key ends the first report's wait and is consumed
  saveTripTable();
  EXPECT_EQ(con.messages(), (std::vector<std::string>{
                                message(FileErrorKind::DiskFull),
                                message(FileErrorKind::OtherFailure, OtherCause::DiskWrite)}));
  EXPECT_EQ(con.keysLeft(), 0u);
  // Each record that was stored is at its own place; the others are as they were.
  const std::string bytes = readFile("MILEAGE.TRK");
  ASSERT_EQ(bytes.size(), 4u * 74);
  EXPECT_EQ(bytes.substr(0, 74), sampleRecord(1));
  EXPECT_EQ(bytes.substr(74, 148), sampleRecords(12, 13));
  EXPECT_EQ(bytes.substr(222), sampleRecord(4));
  EXPECT_EQ(faulty.calls(FileOp::Sync), 1);
  EXPECT_TRUE(hasUnsavedTrips());
}

TEST_F(LogFileTest, FailedSyncOfASaveIsReportedAndTheNextSaveUsesTheSameFile) {
  tripTable.setRecord(1, {"A", "B", "C", "D", "E"});
  recordCount = 1;
  faulty.fail(FileOp::Sync, 1, EDQUOT).fail(FileOp::Sync, 2, EIO);
  saveTripTable();
  saveTripTable();
  EXPECT_EQ(con.messages(), (std::vector<std::string>{
                                message(FileErrorKind::DiskFull),
                                message(FileErrorKind::OtherFailure, OtherCause::DiskWrite)}));
  EXPECT_TRUE(hasUnsavedTrips());
  saveTripTable();
  EXPECT_FALSE(hasUnsavedTrips());
  EXPECT_EQ(faulty.calls(FileOp::Open), 1);
  EXPECT_EQ(faulty.calls(FileOp::Close), 0);
  EXPECT_EQ(readFile("MILEAGE.TRK"), logRecord("A", "B", "C", "D", "E"));
}

TEST_F(LogFileTest, SavePastTheFileSizeLimitReportsDiskFullAndKeepsWhatFits) {
  // The limit cuts the third record short: the program sees EFBIG, not SIGXFSZ.
  writeFile("MILEAGE.TRK", "");
  loadTripTable();
  for (int n = 1; n <= 3; ++n)
    tripTable.setRecord(n, {"Trip " + std::to_string(n), "", "", "", ""});
  recordCount = 3;
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 2 * 74 + 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  saveTripTable();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(con.messages(), std::vector<std::string>{message(FileErrorKind::DiskFull)});
  EXPECT_TRUE(hasUnsavedTrips());
  // The third record's first 10 bytes are cut off again: the log ends in whole records.
  const std::string bytes = readFile("MILEAGE.TRK");
  ASSERT_EQ(bytes.size(), 2u * 74);
  EXPECT_EQ(bytes.substr(0, 74), logRecord("Trip 1", "", "", "", ""));
  EXPECT_EQ(bytes.substr(74, 74), logRecord("Trip 2", "", "", "", ""));
  // With room again the same table is saved whole.
  saveTripTable();
  EXPECT_EQ(readFile("MILEAGE.TRK").size(), 3u * 74);
}

TEST_F(LogFileTest, LogThatIsNotARegularFileIsRefusedWithoutWaitingOrWriting) {
  const std::string refused = message(FileErrorKind::OtherFailure, OtherCause::NotRegularFile);
  const std::function<void()> makers[] = {
      [] { ASSERT_EQ(mkfifo("MILEAGE.TRK", 0644), 0); },  // an open would wait for a writer
      [] { std::filesystem::create_symlink("/dev/null", "MILEAGE.TRK"); },
      [] { std::filesystem::create_directory("MILEAGE.TRK"); },
  };
  for (const auto& make : makers) {
    std::filesystem::remove_all("MILEAGE.TRK");
    make();
    const size_t before = con.reports().size();
    recordCount = 2;
    loadTripTable();
    EXPECT_EQ(recordCount, 0);
    tripTable.setRecord(1, {"Lost?", "", "", "", ""});
    recordCount = 1;
    saveTripTable();
    EXPECT_TRUE(hasUnsavedTrips());
    EXPECT_EQ(con.messages().size(), before + 2);
    for (size_t i = before; i < con.messages().size(); ++i) EXPECT_EQ(con.messages()[i], refused);
  }
  EXPECT_EQ(faulty.calls(FileOp::Write), 0);
  EXPECT_EQ(faulty.calls(FileOp::Read), 0);
}

TEST_F(LogFileTest, ReadOnlyLogLoadsAndItsSaveReportsTheFailureOnce) {
  const std::string bytes = sampleRecords(1, 3);
  writeFile("MILEAGE.TRK", bytes);
  // Reading and writing, then writing only, refused at the load and the save.
  faulty.fail(FileOp::Open, 1, EACCES, 2).fail(FileOp::Open, 4, EROFS, 2);
  loadTripTable();
  ASSERT_EQ(recordCount, 3);
  expectSlot(3, sampleRecord(3));
  EXPECT_TRUE(con.messages().empty());
  tripTable.destination[2] = "Changed";
  saveTripTable();
  EXPECT_EQ(con.messages(), std::vector<std::string>(
                                1, message(FileErrorKind::OtherFailure, OtherCause::DiskWrite)));
  EXPECT_EQ(faulty.calls(FileOp::Write), 3);  // every record was still tried
  EXPECT_EQ(readFile("MILEAGE.TRK"), bytes);
}

TEST_F(LogFileTest, WriteOnlyLogReportsItsFailedReadsOnce) {
  writeFile("MILEAGE.TRK", sampleRecords(1, 2));
  faulty.fail(FileOp::Open, 1, EPERM);
  loadTripTable();
  EXPECT_EQ(recordCount, 2);
  EXPECT_EQ(con.messages(), std::vector<std::string>(
                                1, message(FileErrorKind::OtherFailure, OtherCause::DiskRead)));
}

// A fault that fails record after record is shown once; one that comes back after a record
// was stored, or a failure of another kind, is shown again.
TEST_F(LogFileTest, ARepeatedFailureIsReportedOnceUntilARecordSucceeds) {
  struct Fault {
    int nth;
    int error;
  };
  struct Case {
    std::vector<Fault> faults;
    std::vector<std::string> shown;
  };
  const std::string full = message(FileErrorKind::DiskFull);
  const std::string io = message(FileErrorKind::OtherFailure, OtherCause::DiskWrite);
  const Case cases[] = {
      {{{1, ENOSPC}, {2, ENOSPC}, {3, ENOSPC}, {4, ENOSPC}}, {full}},
      {{{1, ENOSPC}, {3, ENOSPC}}, {full, full}},
      {{{1, ENOSPC}, {2, EIO}, {3, ENOSPC}}, {full, io, full}},
      {{{2, EIO}, {3, EIO}}, {io}},
  };
  for (int n = 1; n <= 4; ++n) tripTable.setRecord(n, {"Trip", "", "", "", ""});
  recordCount = 4;
  writeFile("MILEAGE.TRK", sampleRecords(1, 4));  // every record within the log's length
  int writes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown.size());
    for (const Fault& f : c.faults) faulty.fail(FileOp::Write, writes + f.nth, f.error);
    const size_t before = con.messages().size();
    saveTripTable();
    writes += 4;
    const std::vector<std::string> all = con.messages();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
              c.shown);
  }
  EXPECT_EQ(faulty.calls(FileOp::Write), writes);  // every record was tried
}

// The load reads the file in one call and the save writes each run of records in one; a run
// breaks only around a record the save leaves alone.
TEST_F(LogFileTest, TheLoadReadsInOneCallAndTheSaveWritesEachRunInOne) {
  writeFile("MILEAGE.TRK", sampleRecords(1, 2000));
  loadTripTable();
  EXPECT_EQ(recordCount, 2000);
  EXPECT_EQ(faulty.requests(FileOp::Read), 1);
  EXPECT_EQ(faulty.calls(FileOp::Read), 2000);
  tripTable.destination[1000] = "Changed";
  saveTripTable();
  EXPECT_EQ(faulty.requests(FileOp::Write), 1);
  EXPECT_EQ(faulty.calls(FileOp::Write), 2000);
  EXPECT_EQ(faulty.requests(FileOp::Sync), 1);
  std::string expected = sampleRecords(1, 2000);
  expected.replace(999 * 74, 34, logRecord("Changed", "", "", "", "").substr(0, 34));
  EXPECT_EQ(readFile("MILEAGE.TRK"), expected);
  EXPECT_TRUE(con.messages().empty());
}

TEST_F(LogFileTest, ARunBreaksOnlyAroundARecordThatCouldNotBeRead) {
  writeFile("MILEAGE.TRK", sampleRecords(1, 6));
  faulty.fail(FileOp::Read, 3, EIO);
  loadTripTable();
  // The run up to record 3, then the records after it one at a time.
  EXPECT_EQ(faulty.requests(FileOp::Read), 1 + 3);
  EXPECT_EQ(faulty.calls(FileOp::Read), 6);
  expectSlot(2, sampleRecord(2));
  expectSlot(3, std::string(74, ' '));
  expectSlot(4, sampleRecord(4));
  tripTable.destination[1] = "One";
  tripTable.destination[6] = "Six";
  saveTripTable();
  EXPECT_EQ(faulty.requests(FileOp::Write), 2);  // records 1 and 2, then 4 to 6
  EXPECT_EQ(faulty.calls(FileOp::Write), 5);
  std::string expected = sampleRecords(1, 6);
  expected.replace(0, 34, logRecord("One", "", "", "", "").substr(0, 34));
  expected.replace(5 * 74, 34, logRecord("Six", "", "", "", "").substr(0, 34));
  EXPECT_EQ(readFile("MILEAGE.TRK"), expected);
  EXPECT_EQ(con.messages(),
            std::vector<std::string>{message(FileErrorKind::OtherFailure, OtherCause::DiskRead)});
}

// Within the log's length, a run that fails at a record stores those before it; the failed one
// is reported, and those after it go one at a time, so that each one that fails is known.
TEST_F(LogFileTest, AWriteThatFailsInARunGoesOnRecordByRecord) {
  struct Case {
    std::vector<int> failing;  // the records whose writes fail
    int requests;
    std::vector<std::string> shown;
  };
  const std::string io = message(FileErrorKind::OtherFailure, OtherCause::DiskWrite);
  const Case cases[] = {
      {{3}, 1 + 2, {io}},        {{1}, 1 + 4, {io}},    {{5}, 1, {io}},
      {{2, 4}, 1 + 3, {io, io}}, {{3, 4}, 1 + 2, {io}},
  };
  for (int n = 1; n <= 5; ++n) {
    const std::string r = sampleRecord(n);
    tripTable.setRecord(n, {r.substr(0, 34), r.substr(34, 10), r.substr(44, 10), r.substr(54, 10),
                            r.substr(64, 10)});
  }
  recordCount = 5;
  int writes = 0;
  int requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "first failing " << c.failing.front());
    writeFile("MILEAGE.TRK", sampleRecords(11, 15));  // every record within the log's length
    releaseLogFile();
    for (int n : c.failing) faulty.fail(FileOp::Write, writes + n, EIO);
    const size_t before = con.messages().size();
    saveTripTable();
    EXPECT_TRUE(hasUnsavedTrips());
    EXPECT_EQ(faulty.calls(FileOp::Write), writes + 5);
    EXPECT_EQ(faulty.requests(FileOp::Write), requests + c.requests);
    writes += 5;
    requests = faulty.requests(FileOp::Write);
    const std::vector<std::string> all = con.messages();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
              c.shown);
    const std::string bytes = readFile("MILEAGE.TRK");
    for (int n = 1; n <= 5; ++n) {
      const bool failed = std::count(c.failing.begin(), c.failing.end(), n) != 0;
      const std::string stored = bytes.size() >= n * 74u ? bytes.substr((n - 1) * 74, 74) : "";
      if (failed) {
        EXPECT_NE(stored, sampleRecord(n)) << "record " << n;
      } else {
        EXPECT_EQ(stored, sampleRecord(n)) << "record " << n;
      }
    }
  }
}

// The folder of a log this copy made is synced at the first save into it that syncs the file,
// and again at the next save when that failed; a failed folder sync is not shown.
TEST_F(LogFileTest, TheFolderIsSyncedForALogTheCopyMade) {
  writeFile("MILEAGE.003", sampleRecords(1, 2));
  logFileName = "MILEAGE.003";
  loadTripTable();
  saveTripTable();
  EXPECT_EQ(faulty.calls(FileOp::SyncFolder), 0);  // a log that was there already

  logFileName = "MILEAGE.TRK";
  loadTripTable();  // made empty
  EXPECT_EQ(faulty.calls(FileOp::SyncFolder), 0);
  tripTable.setRecord(1, {"A", "", "", "", ""});
  recordCount = 1;
  faulty.fail(FileOp::Sync, 2, EIO).fail(FileOp::SyncFolder, 1, EIO);
  saveTripTable();  // the file's sync fails: the folder is left for the next save
  EXPECT_EQ(faulty.calls(FileOp::SyncFolder), 0);
  saveTripTable();  // the folder's sync fails, unreported
  EXPECT_FALSE(hasUnsavedTrips());
  EXPECT_EQ(faulty.calls(FileOp::SyncFolder), 1);
  saveTripTable();
  EXPECT_EQ(faulty.calls(FileOp::SyncFolder), 2);
  saveTripTable();
  EXPECT_EQ(faulty.calls(FileOp::SyncFolder), 2);
  EXPECT_EQ(con.messages(),
            std::vector<std::string>{message(FileErrorKind::OtherFailure, OtherCause::DiskWrite)});
}

}  // namespace
}  // namespace trek

namespace trek {
namespace {

/// Notes the screen each time it is put in front of the user.
class PresentingConsole : public MemoryConsole {
 public:
  void present() override { shown = cells_; }
  bool allShown() const { return shown == cells_; }
  std::array<std::array<Cell, kScreenCols>, kScreenRows> shown{};
};

/// Notes at each open whether the user saw the screen as it was drawn.
class WatchingFiles : public FaultyRecordFiles {
 public:
  WatchingFiles(RecordFiles& inner, const PresentingConsole& con)
      : FaultyRecordFiles(inner), con_(con) {}
  int open(const std::string& name, Access access, bool& created, FileHandle& file) override {
    seenAtOpens.push_back(con_.allShown());
    return FaultyRecordFiles::open(name, access, created, file);
  }
  std::vector<bool> seenAtOpens;

 private:
  const PresentingConsole& con_;
};

TEST(LogFileScreen, WhatWasDrawnIsShownBeforeTheLogIsOpened) {
  testing::TempFolder folder;
  PresentingConsole con;
  useConsole(&con);
  PosixRecordFiles posix;
  WatchingFiles files(posix, con);
  useRecordFiles(&files);
  resetTripTable();
  con.clearScreen();
  con.write("Loading");
  loadTripTable();
  con.write(" and saving");
  tripTable.setRecord(1, {"A", "", "", "", ""});
  recordCount = 1;
  releaseLogFile();  // so that the save opens the file again
  saveTripTable();
  EXPECT_EQ(files.seenAtOpens, (std::vector<bool>{true, true}));
  useRecordFiles(nullptr);
}

}  // namespace
}  // namespace trek
