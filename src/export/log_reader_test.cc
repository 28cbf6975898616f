// Logs read a block at a time through the record-file seam: records across blocks, read failures
// of every call, and logs longer than the program loads.
#include "export/log_reader.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "export/export.h"
#include "export/summary.h"
#include "support/export/command_testing.h"
#include "support/store/faulty_record_files.h"
#include "support/store/log_records.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

using testing::writeFile;

/// Trip n: "Customer n", from 10 x n to 5.5 miles on, all well.
std::string trip(int n) {
  // Eight digits, a point, one decimal and the end mark take 11 of the 16 bytes. Trip 1 runs from
  // 00000010.0 to 00000015.5 and trip 2 starts at 20, so the odometer never runs backwards.
  char start[16], end[16];
  std::snprintf(start, sizeof start, "%08d.0", 10 * n);
  std::snprintf(end, sizeof end, "%08d.5", 10 * n + 5);
  return testing::logRecord("Customer " + std::to_string(n), "03-15-2024", start, end, " 5.5");
}

// Both ends are included, and the records follow each other with nothing between them, as in a
// log.
std::string trips(int first, int last) {
  std::string bytes;
  for (int n = first; n <= last; ++n) bytes += trip(n);
  return bytes;
}

const std::string kHeader = "file,record,date,destination,odometer_start,odometer_end,miles\r\n";

// Every test reads through faulty, which passes calls on to the real files, counts them and fails
// the one a test picks.
class LogReaderTest : public ::testing::Test {
 protected:
  LogReaderTest() : faulty(posix) {}
  void SetUp() override { useRecordFiles(&faulty); }
  // The real files go back before faulty, a member of the fixture, is destroyed.
  void TearDown() override { useRecordFiles(nullptr); }

  /// The destinations of the records of an export's CSV, one a row.
  static std::vector<std::string> destinations(const std::string& csv) {
    std::vector<std::string> names;
    // Starts after the header and moves from line end to line end, so every row, the last too,
    // must end in CR LF.
    for (size_t at = csv.find("\r\n") + 2; at < csv.size(); at = csv.find("\r\n", at) + 2) {
      // The destination follows the third comma, after file, record and date. It is cut at the
      // next comma, so this suits only names without commas or quotes.
      const size_t start = csv.find(',', csv.find(',', csv.find(',', at) + 1) + 1) + 1;
      names.push_back(csv.substr(start, csv.find(',', start) - start));
    }
    return names;
  }
  // Empty when last is below first, as customers(1, 0) is for the cases that give no rows.
  static std::vector<std::string> customers(int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) names.push_back("Customer " + std::to_string(i));
    return names;
  }

  testing::TempFolder folder;
  // Declared before faulty, which is constructed around it.
  PosixRecordFiles posix;
  FaultyRecordFiles faulty;
};

TEST_F(LogReaderTest, RecordsFollowOneAnotherAcrossBlocksNeverReadWhole) {
  // 1,800 records and 20 bytes of a last one: 133,220 bytes, more than two reads of 64 KiB.
  writeFile("MILEAGE.TRK", trips(1, 1800) + trip(1801).substr(0, 20));
  LogReader reader;
  ASSERT_EQ(reader.open("MILEAGE.TRK"), 0);
  EXPECT_EQ(reader.records(), 1801);
  ExportedRecord r;
  for (int n = 1; n <= 1800; ++n) {
    ASSERT_TRUE(reader.next(r)) << n;
    ASSERT_EQ(r.number, n);
    ASSERT_EQ(r.destination(), "Customer " + std::to_string(n));
    // The message is built only on failure, so problems[0] is not touched when the list is empty.
    ASSERT_TRUE(r.problems.empty()) << n << ": " << r.problems[0];
  }
  ASSERT_TRUE(reader.next(r));
  EXPECT_EQ(r.destination(), "Customer 1801");
  // The 20 bytes hold the whole name but not the rest of the record, so other problems may follow
  // this one.
  EXPECT_EQ(r.problems.front(), "partial record: 20 of 74 bytes");
  EXPECT_FALSE(reader.next(r));
  // next() returns false at the end and on a failure alike; only this tells them apart.
  EXPECT_EQ(reader.readError(), 0);
  // Blocks of 885, 885 and 31 records make three requests.
  const int reads = faulty.requests(FileOp::Read);
  EXPECT_GE(reads, 3) << "no read of more than 64 KiB";
  EXPECT_LE(reads, 4) << "blocks of records, not one record a read";
}

TEST_F(LogReaderTest, AFailureOfEachCallIsOneLineAndTheNextLogGoesOn) {
  const struct {
    const char* name;
    FileOp op;
    // For reads this counts records, not blocks: 990 lies in the second block, which starts at
    // 886, so 885 + 104 = 989 rows come out first.
    int nth;
    int error;
    int rows;  // of MILEAGE.001's 1,000
    const char* line;
  } cases[] = {
      {"open", FileOp::Open, 1, EACCES, 0, "trekwise: MILEAGE.001: Permission denied\n"},
      {"length", FileOp::Length, 1, EIO, 0, "trekwise: MILEAGE.001: Input/output error\n"},
      {"first read", FileOp::Read, 1, EIO, 0,
       "trekwise: MILEAGE.001: Input/output error; records 1 to 1,000 were not read\n"},
      {"in the first block", FileOp::Read, 5, EIO, 4,
       "trekwise: MILEAGE.001: Input/output error; records 5 to 1,000 were not read\n"},
      {"in the second block", FileOp::Read, 990, ENOMEDIUM, 989,
       "trekwise: MILEAGE.001: No medium found; records 990 to 1,000 were not read\n"},
  };
  writeFile("MILEAGE.001", trips(1, 1000));
  writeFile("MILEAGE.TRK", trips(1, 2));
  for (const auto& c : cases) {
    // New for each case, so that its calls are counted from 1 and no earlier fault is left in it.
    FaultyRecordFiles failing(posix);
    failing.fail(c.op, c.nth, c.error);
    useRecordFiles(&failing);
    const auto run = testing::runCommand(runExport, {"MILEAGE.001", "MILEAGE.TRK"});
    std::vector<std::string> expected = customers(1, c.rows);
    // The two trips of MILEAGE.TRK must follow whatever the failing log gave.
    expected.push_back("Customer 1");
    expected.push_back("Customer 2");
    // Compared as a whole, so a failure prints the number of rows and not a thousand names.
    EXPECT_TRUE(destinations(run.out) == expected)
        << c.name << ": " << destinations(run.out).size();
    // The header is written even when the first log cannot be opened.
    EXPECT_EQ(run.out.substr(0, kHeader.size()), kHeader) << c.name;
    // All of standard error is compared, so a second line about either log would fail here.
    EXPECT_EQ(run.err, c.line) << c.name;
    EXPECT_EQ(run.status, 2) << c.name;
  }
}

TEST_F(LogReaderTest, TheSummaryAddsUpWhatCouldBeReadAndSaysWhatCouldNot) {
  // Trips of 10.5 miles each; the read of MILEAGE.003 fails at its third record.
  const std::string trip =
      testing::logRecord("Depot", "03-15-2024", "00001000.0", "00001010.5", " 10.5");
  // Two of these four are read and MILEAGE.TRK adds one: 3 trips, 31.5 miles. All start at 1000.0,
  // so the second already runs backwards from the first one's end, 1010.5, and no share is worked
  // out.
  writeFile("MILEAGE.003", trip + trip + trip + trip);
  writeFile("MILEAGE.TRK", trip);
  faulty.fail(FileOp::Read, 3, EIO);
  const auto run = testing::runCommand(runSummary, {"--csv"});
  EXPECT_EQ(run.out,
            "group,key,trips,miles,amount\r\n"
            "month,2024-03,3,31.5,\r\n"
            "destination,Depot,3,31.5,\r\n"
            "total,,3,31.5,\r\n"
            "share,\"cannot be worked out: the odometer runs backwards at MILEAGE.003:2: its start "
            "1000.0 is below 1010.5, the end of MILEAGE.003:1\",,,\r\n");
  EXPECT_EQ(run.err, "trekwise: MILEAGE.003: Input/output error; records 3 to 4 were not read\n");
  EXPECT_EQ(run.status, 2);
}

TEST_F(LogReaderTest, ALogLongerThanTheProgramLoadsIsAllExportedAndSaidOnce) {
  writeFile("MILEAGE.TRK", trips(1, 2003));
  const auto run = testing::runCommand(runExport, {});
  EXPECT_TRUE(destinations(run.out) == customers(1, 2003));
  // Records 2002 and 2003 are left out by the program too, but only 2001 carries the notice.
  EXPECT_EQ(run.err,
            "MILEAGE.TRK:2001: the program loads only the first 2,000 of the 2,003 records of "
            "this log\n");
  // A problem, not an unreadable log: 1, not 2.
  EXPECT_EQ(run.status, 1);

  // Exactly 2,000 is what the program loads: nothing to say.
  writeFile("MILEAGE.TRK", trips(1, 2000));
  // The notice hangs on record 2,001, which this log does not have.
  const auto full = testing::runCommand(runExport, {"--json"});
  EXPECT_EQ(full.err, "");
  EXPECT_EQ(full.status, 0);
}

}  // namespace
}  // namespace trek
