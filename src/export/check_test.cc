// The check subcommand: every finding from a log that holds it, none in a log typed as a user
// types, the gaps, the CSV form, the files it reads and its arguments.
#include "export/check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "console/console.h"
#include "entry/entry.h"
#include "store/trip_table.h"
#include "support/console/memory_console.h"
#include "support/export/command_testing.h"
#include "support/store/log_records.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

using testing::folderNames;
using testing::logRecord;
using testing::readFile;
using testing::writeFile;

// Runs the check subcommand in a temporary folder on logs built byte for byte and compares its
// output, error text and exit status whole, so an extra or missing finding fails a test as surely
// as a wrong one. Logs come from tenMiles and logRecord as strings of 74-byte records, which
// writeFile puts under the names the check looks for. TypedLogCheck instead has addRecords write
// the log from scripted keys, and so ties the check to what the program really stores. That path
// uses the process-wide console and trip table, which must be set before the typing and put back
// after it.
testing::CommandOutput checkWith(const std::vector<std::string>& args) {
  return testing::runCommand(runCheck, args);
}

/// A trip of 10 miles from start, whose miles are right.
std::string tenMiles(const std::string& date, int start, const std::string& name = "Depot") {
  // Both readings take the ten characters of the log's field: start 100 gives "00000100.0" and
  // "00000110.0". A call whose start is the last one's end, such as 100 and then 110, leaves no
  // gap between the two trips.
  char from[16], to[16];
  std::snprintf(from, sizeof from, "%08d.0", start);
  std::snprintf(to, sizeof to, "%08d.0", start + 10);
  return logRecord(name, date, from, to, " 10");
}

// The tests write and read bare file names, so they depend on folder being the current directory.
// The fixture is built anew for each test, so no log passes from one test to the next.
class CheckTest : public ::testing::Test {
 protected:
  testing::TempFolder folder{"trek-check"};
};

// Each log is made to hold one kind of fault and to be right in everything else, so its readings
// join up and its miles fit. When a rule is added to the check, these logs must stay free of it or
// their expected text changes.
TEST_F(CheckTest, EachFindingFromALogThatHoldsIt) {
  const struct {
    const char* what;
    std::string closed;  // MILEAGE.003, when not empty
    std::string log;     // MILEAGE.TRK
    std::string found;   // the lines before the counts
    // Gaps are counted apart from findings. In the first case the trip before ends at 110 and the
    // next starts at 200, which gives 90 miles in the counts but no line of its own.
    std::string counts;
  } cases[] = {
      {"an end reading below the start", "",
       tenMiles("03-01-2024", 100) +
           logRecord("Depot", "03-02-2024", "00000200.0", "00000150.0", "-50"),
       "MILEAGE.TRK:2: the end reading 150.0 is below the start reading 200.0\n"
       // the trip before ended at 110: a gap, not a fault
       ,
       "Checked 1 file, 2 records: 1 finding; 1 gap, 90 miles not in the log\n"},
      {"the odometer runs backwards", "",
       tenMiles("03-01-2024", 100) + tenMiles("03-02-2024", 105) + tenMiles("03-03-2024", 115),
       "MILEAGE.TRK:2: the start reading 105.0 is below 110.0, the end reading of record 1\n",
       "Checked 1 file, 3 records: 1 finding; no gaps\n"},
      {"a date that is not a calendar date", "",
       tenMiles("03-01-2024", 100) + tenMiles("04-31-2024", 110) + tenMiles("02-29-2023", 120),
       "MILEAGE.TRK:2: date \"04-31-2024\" is not a calendar date\n"
       "MILEAGE.TRK:3: date \"02-29-2023\" is not a calendar date\n",
       "Checked 1 file, 3 records: 2 findings; no gaps\n"},
      {"a blank date", "", tenMiles("", 100) + tenMiles(std::string(10, '\0'), 110),
       "MILEAGE.TRK:1: the date is blank\n"
       "MILEAGE.TRK:2: the date is blank\n",
       "Checked 1 file, 2 records: 2 findings; no gaps\n"},
      {"dates out of order", "",
       tenMiles("03-10-2024", 100) + tenMiles("04-31-2024", 110) + tenMiles("03-02-2024", 120) +
           tenMiles("03-02-2024", 130) + tenMiles("12-31-2023", 140, "Late"),
       "MILEAGE.TRK:2: date \"04-31-2024\" is not a calendar date\n"
       "MILEAGE.TRK:3: date 2024-03-02 is before 2024-03-10, the date of record 1\n"
       "MILEAGE.TRK:5: date 2023-12-31 is before 2024-03-02, the date of record 4\n",
       "Checked 1 file, 5 records: 3 findings; no gaps\n"},
      {"the same trip twice, in one log and in two",
       tenMiles("03-01-2024", 100) + tenMiles("03-02-2024", 110),
       tenMiles("03-02-2024", 110) +
           logRecord("Depot", "03-03-2024", "00000120.0", "00000120.0", " 0") +
           logRecord("Depot", "03-03-2024", "00000120.0", "00000120.0", " 0") +
           logRecord("depot", "03-03-2024", "00000120.0", "00000120.0", " 0"),
       "MILEAGE.TRK:1: the same trip (date, destination and readings) as MILEAGE.003:2\n"
       "MILEAGE.TRK:3: the same trip (date, destination and readings) as record 2\n",
       "Checked 2 files, 6 records: 2 findings; no gaps\n"},
      {"miles that are not what Add Records works out", "",
       logRecord("Depot", "03-01-2024", "00012345.6", "00012400.0", " 54.4") +
           logRecord("Depot", "03-02-2024", "00012400.0", "00012410.0", "10") +
           logRecord("Depot", "03-03-2024", "00012410.0", "00012420.0", "1E40") +
           logRecord("Depot", "03-04-2024", "00012420.0", "00012474.4", " 54.40039"),
       "MILEAGE.TRK:1: miles \" 54.4\" are not \" 54.40039\", what Add Records works out from "
       "the readings\n"
       "MILEAGE.TRK:2: miles \"10\" are not \" 10\", what Add Records works out from the "
       "readings\n"
       "MILEAGE.TRK:3: miles \"1E40\" are not \" 10\", what Add Records works out from the "
       "readings\n",
       "Checked 1 file, 4 records: 3 findings; no gaps\n"},
      // Add Records reads 0001234A.5 as 1234 and ABCDEFGH.I as 0: the miles are right.
      {"readings that are not numbers", "",
       logRecord("Depot", "03-01-2024", "0001234A.5", "00001300.0", " 66") +
           logRecord("Depot", "03-02-2024", "00001300.0", "ABCDEFGH.I", "-1300") +
           logRecord("Depot", "03-03-2024", "0000-1.00", "        .", " 0"),
       "MILEAGE.TRK:1: odometer_start \"0001234A.5\" is not a number\n"
       "MILEAGE.TRK:2: odometer_end \"ABCDEFGH.I\" is not a number\n"
       "MILEAGE.TRK:3: odometer_start \"0000-1.00\" is not a number\n"
       "MILEAGE.TRK:3: odometer_end \".\" is not a number\n",
       "Checked 1 file, 3 records: 4 findings; no gaps\n"},
      {"a partial record", "", tenMiles("03-01-2024", 100) + "North Yard, Gate 4  ",
       "MILEAGE.TRK:2: partial record: 20 of 74 bytes\n",
       "Checked 1 file, 2 records: 1 finding; no gaps\n"},
  };
  // In the date case record 3 is compared with record 1, because record 2 has no usable date.
  // Record 4 has the date of record 3 and passes, though both are before record 1: the comparison
  // is with the last good date, not the latest one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one folder and the check is run with no file named, so a MILEAGE.003 left by
    // an earlier case would be read too and change the counts.
    std::remove("MILEAGE.003");
    if (!c.closed.empty()) writeFile("MILEAGE.003", c.closed);
    writeFile("MILEAGE.TRK", c.log);
    const testing::CommandOutput run = checkWith({});
    // The miles case rests on single precision. The nearest float to 12345.6 is 12345.599609375,
    // and 12400 less that is 54.400390625, or 54.40039 in seven digits. So " 54.4" is a finding in
    // record 1 while " 54.40039" passes in record 4.
    EXPECT_EQ(run.out, c.found + c.counts);
    EXPECT_EQ(run.err, "");
    // Every case has at least one finding and no file that fails to open, so 1 is the status for
    // them all.
    EXPECT_EQ(run.status, 1);
  }
}

// Tries three lengths around the limit: 2,003 records for the plural wording, 2,001 for the
// singular and 2,000 for no finding. The excess is one finding at the first record past the limit,
// not one for each record.
TEST_F(CheckTest, RecordsPastTheTwoThousandTheProgramLoads) {
  std::string log;
  // Each trip starts where the last ended, so there are no gaps, and the readings differ each
  // time, so trips with the same date and destination are not taken for duplicates.
  for (int i = 0; i < 2003; ++i) log += tenMiles("03-01-2024", 100 + 10 * i);
  writeFile("MILEAGE.TRK", log);
  EXPECT_EQ(checkWith({}).out,
            "MILEAGE.TRK:2001: records 2001 to 2003 are past the 2,000 that the program loads\n"
            "Checked 1 file, 2003 records: 1 finding; no gaps\n");
  // A record is 74 bytes, so cutting at a multiple of 74 leaves whole records. Any other length
  // would add a partial record and its finding.
  writeFile("MILEAGE.TRK", log.substr(0, 2001 * 74));
  EXPECT_EQ(checkWith({}).out,
            "MILEAGE.TRK:2001: record 2001 is past the 2,000 that the program loads\n"
            "Checked 1 file, 2001 records: 1 finding; no gaps\n");
  writeFile("MILEAGE.TRK", log.substr(0, 2000 * 74));
  const testing::CommandOutput full = checkWith({});
  EXPECT_EQ(full.out, "Checked 1 file, 2000 records: no findings; no gaps\n");
  EXPECT_EQ(full.status, 0);
}

TEST_F(CheckTest, GapsAreCountedAndListedOnlyWhenAsked) {
  writeFile("MILEAGE.TRK",
            tenMiles("03-01-2024", 100) + tenMiles("03-02-2024", 150) +
                tenMiles("03-03-2024", 160) +
                logRecord("Depot", "03-04-2024", "00000172.5", "00000180.0", " 7.5"));
  const testing::CommandOutput quiet = checkWith({});
  EXPECT_EQ(quiet.out,
            "Checked 1 file, 4 records: no findings; 2 gaps, 42.5 miles not in the log\n");
  EXPECT_EQ(quiet.status, 0) << "a gap is no fault";

  const testing::CommandOutput listed = checkWith({"--gaps"});
  EXPECT_EQ(listed.out,
            "MILEAGE.TRK:2: the start reading 150.0 is 40 miles above 110.0, the end reading of "
            "record 1\n"
            "MILEAGE.TRK:4: the start reading 172.5 is 2.5 miles above 170.0, the end reading of "
            "record 3\n"
            "Checked 1 file, 4 records: no findings; 2 gaps, 42.5 miles not in the log\n");
  EXPECT_EQ(listed.status, 0);

  // Gaps are between the trips of one file, not from one file to the next.
  writeFile("MILEAGE.003", tenMiles("03-31-2024", 10));
  // MILEAGE.003 ends at 20 and MILEAGE.TRK starts at 100. If readings were carried from file to
  // file there would be a third gap, of 80 miles. The dates also run back between the two files,
  // from 31 March to 1 March, without a finding.
  EXPECT_EQ(checkWith({"MILEAGE.003", "MILEAGE.TRK"}).out,
            "Checked 2 files, 5 records: no findings; 2 gaps, 42.5 miles not in the log\n");
}

// The counts go to standard error so that standard output holds nothing but CSV rows. Both details
// have a comma in them and must come out quoted. Record 2 has a finding and a gap, which take a
// row each.
TEST_F(CheckTest, CsvFindingsWithTheCountsOnStandardError) {
  writeFile("MILEAGE.TRK",
            tenMiles("03-02-2024", 100, "Acme, Inc.") + tenMiles("03-01-2024", 150, "Acme, Inc."));
  const testing::CommandOutput run = checkWith({"--csv", "--gaps"});
  EXPECT_EQ(run.out,
            "file,record,finding,detail\r\n"
            "MILEAGE.TRK,2,date-order,\"date 2024-03-01 is before 2024-03-02, the date of record "
            "1\"\r\n"
            "MILEAGE.TRK,2,gap,\"the start reading 150.0 is 40 miles above 110.0, the end reading "
            "of record 1\"\r\n");
  EXPECT_EQ(run.err, "Checked 1 file, 2 records: 1 finding; 1 gap, 40 miles not in the log\n");
  EXPECT_EQ(run.status, 1);
}

/// Add Records from an empty table on the memory console, in the test's folder.
class TypedLogCheck : public CheckTest {
 protected:
  // The trip table outlives a single test, so it is emptied first; otherwise records left by
  // another test would be counted with the six typed here.
  void SetUp() override {
    resetTripTable();
    useConsole(&con);
  }
  // Runs before con is destroyed, so the address given to useConsole in SetUp is replaced while it
  // still points to a live object.
  void TearDown() override {
    useConsole(nullptr);
    resetTripTable();
  }
  MemoryConsole con;
};

TEST_F(TypedLogCheck, ALogTypedAsAUserTypesHasNoFindings) {
  // A week of trips: one a tenth of a mile (its miles take the exponent form), one of none, a
  // name of 34 characters that ends the field by itself, two trips a day, a gap for private
  // miles, odd capitals and characters beyond ASCII.
  con.type("acme, inc.\r01082024000010000000010001y");
  // After the name come eight digits of date and nine for each reading, the last one being tenths:
  // 01082024, 000010001 and 000010545 are 8 January 2024, 1000.1 and 1054.5. The final letter is y
  // while more trips follow and n after the last.
  con.type("bob's \"diner\"\r01082024000010001000010545y");
  con.type("depot\r01092024000010545000010545y");
  con.type("the north yard of the harbour auth01102024000011000000011125y");
  con.type("caf\x82 m\x81nchen\r02292024000011125000011200y");
  con.type("main st. depot\r03012024000011200000011212n");
  addRecords();
  // These three stop the test if the script was not taken as meant. A check of fewer records, or
  // of a file other than 6 times 74 bytes, would prove nothing about typed logs.
  ASSERT_EQ(recordCount, 6);
  ASSERT_EQ(con.bells(), 0);
  ASSERT_EQ(readFile("MILEAGE.TRK").size(), 6u * 74);

  // Asking for gaps shows the one left on purpose, 1054.5 to 1100.0, and shows that the other
  // trips join exactly, tenths included.
  const testing::CommandOutput run = checkWith({"--gaps"});
  EXPECT_EQ(run.out,
            "MILEAGE.TRK:4: the start reading 1100.0 is 45.5 miles above 1054.5, the end reading "
            "of record 3\n"
            "Checked 1 file, 6 records: no findings; 1 gap, 45.5 miles not in the log\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST_F(CheckTest, TheFilesItReadsAndThoseItCannot) {
  // None of the folder's logs present: nothing to find, nothing made.
  const testing::CommandOutput none = checkWith({});
  EXPECT_EQ(none.out, "Checked 0 files, 0 records: no findings; no gaps\n");
  EXPECT_EQ(none.status, 0);
  // The check must not create a log it looked for and did not find.
  EXPECT_TRUE(folderNames().empty());

  // The closed months in order, then the open log; those missing are passed over.
  writeFile("MILEAGE.012", tenMiles("12-01-2024", 100) + tenMiles("12-01-2024", 90));
  writeFile("MILEAGE.002", tenMiles("02-01-2024", 100) + tenMiles("02-01-2024", 90));
  writeFile("MILEAGE.TRK", tenMiles("01-01-2025", 100) + tenMiles("01-01-2025", 90));
  writeFile("MILEAGE.SAV", tenMiles("01-01-2025", 100) + tenMiles("01-01-2025", 90));
  const testing::CommandOutput folder = checkWith({});
  EXPECT_EQ(folder.out,
            "MILEAGE.002:2: the start reading 90.0 is below 110.0, the end reading of record 1\n"
            "MILEAGE.012:2: the start reading 90.0 is below 110.0, the end reading of record 1\n"
            "MILEAGE.TRK:2: the start reading 90.0 is below 110.0, the end reading of record 1\n"
            "Checked 3 files, 6 records: 3 findings; no gaps\n");
  EXPECT_EQ(folder.status, 1);

  // A file named and missing, a folder and a FIFO nobody writes to: said, and the rest read.
  ASSERT_EQ(::mkdir("MILEAGE.005", 0700), 0);
  // Opening a FIFO to read normally waits for a writer, and here there is none. A check that
  // opened it like a plain file would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo("MILEAGE.006", 0600), 0);
  const testing::CommandOutput bad =
      checkWith({"nope", "MILEAGE.005", "MILEAGE.006", "MILEAGE.SAV"});
  EXPECT_EQ(bad.out,
            "MILEAGE.SAV:2: the start reading 90.0 is below 110.0, the end reading of record 1\n"
            "Checked 1 file, 2 records: 1 finding; no gaps\n");
  EXPECT_EQ(bad.err,
            "trekwise: check: nope: No such file or directory\n"
            "trekwise: check: MILEAGE.005: not a regular file\n"
            "trekwise: check: MILEAGE.006: not a regular file\n");
  // MILEAGE.SAV has a finding, which alone would give 1; the files that could not be read take
  // precedence and give 2.
  EXPECT_EQ(bad.status, 2);
  const testing::CommandOutput unreadable = checkWith({"MILEAGE.005"});
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.out, "Checked 0 files, 0 records: no findings; no gaps\n");

  // After "--" the word is a file name even though it is spelled like an option, so the error is
  // about a missing file.
  const testing::CommandOutput dashed = checkWith({"--", "--gaps"});
  EXPECT_EQ(dashed.err, "trekwise: check: --gaps: No such file or directory\n");
  EXPECT_EQ(dashed.status, 2);
}

TEST_F(CheckTest, WrongArgumentsAndHelp) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--json"}, "unknown option --json"},
      {{"-x", "MILEAGE.TRK"}, "unknown option -x"},
      {{"--csv=yes"}, "option --csv takes no value"},
  };
  for (const auto& c : cases) {
    const testing::CommandOutput run = checkWith(c.args);
    EXPECT_EQ(run.status, 2);
    // A wrong argument stops the run before anything is checked: not even the line of counts is
    // written.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("trekwise: check: ") + c.err + " (see trekwise check --help)\n");
  }
  for (const char* help : {"--help", "-h"}) {
    // No MILEAGE.TRK exists here, so status 0 also shows that help is answered before the named
    // file is opened, though it comes after it.
    const testing::CommandOutput run = checkWith({"MILEAGE.TRK", help});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kCheckHelp);
  }
}

}  // namespace
}  // namespace trek
