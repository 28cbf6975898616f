// The import subcommand: typed logs exported and imported again byte for byte, the rows it
// refuses, its arguments and what it says.
#include "export/import.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <random>
#include <sstream>

#include "console/console.h"
#include "entry/entry.h"
#include "export/export.h"
#include "store/record_files.h"
#include "store/trip_table.h"
#include "support/console/memory_console.h"
#include "support/export/command_testing.h"
#include "support/store/log_records.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

using testing::fileExists;
using testing::folderNames;
using testing::logRecord;
using testing::readFile;
using testing::writeFile;

// Runs the subcommand inside the test process, with string streams in place of the standard ones,
// so that status, out and err can be checked apart. The input text is read only when the arguments
// name "-" as the CSV file; otherwise it stays unread.
testing::CommandOutput importWith(const std::vector<std::string>& args,
                                  const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = runImport(args, in, out, err);
  return {status, out.str(), err.str()};
}

// The seven columns of the export. Only four of them are used by the import, but a row's field
// count is checked against all seven, so a row under this header needs seven fields even where
// file, record and miles mean nothing.
const std::string kHeader = "file,record,date,destination,odometer_start,odometer_end,miles\r\n";

// The trip table, its recordCount and the installed record files are globals that outlive a test,
// so the fixture resets them around each one.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override { resetTripTable(); }
  void TearDown() override {
    // A test may have installed a PosixRecordFiles from its own stack. That object is gone by now,
    // so the pointer to it is dropped before anything can write through it. This also runs when an
    // ASSERT ended the test early.
    useRecordFiles(nullptr);
    resetTripTable();
  }
  testing::TempFolder folder{"trek-import"};
};

/// Keys that type one trip as a user would: a destination of 1 to 34 printable characters with
/// one that is not a blank, a date of digits the date editor takes, readings of digits.
std::string typedTrip(std::mt19937& random) {
  // Both bounds are included: pick(0, 9) has ten outcomes.
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::string name;
  const int length = pick(1, 34);
  // The empty name starts the loop, and a draw of nothing but blanks is thrown away whole and
  // drawn again, since the import refuses such a destination. The length is drawn once, outside
  // the loop, so a redraw keeps it.
  while (name.find_first_not_of(' ') == std::string::npos) {
    name.clear();
    for (int i = 0; i < length; ++i) {
      // Now and then a blank or a character beyond ASCII; most often a letter or a sign.
      const int kind = pick(0, 9);
      // One character in ten is a blank, one is from the upper half of code page 437 and eight are
      // printable ASCII other than the blank. Codes below 32 and 127 never occur, because the
      // import refuses control codes.
      int code = kind == 0 ? ' ' : kind == 1 ? pick(128, 255) : pick(33, 126);
      name.push_back(static_cast<char>(code));
    }
    // Now and then one that starts with an apostrophe before a formula sign, which the export
    // writes with a second one, so that the import's taking one away gives it back as typed.
    if (name.size() >= 2 && pick(0, 5) == 0) name.replace(0, 2, pick(0, 1) ? "'=" : "'@");
  }
  // Eight digits and the closing zero: the ranges drawn below fill it exactly.
  char date[9];
  // Typed without hyphens, so 3, 7, 2024 becomes 03072024. The day goes to 31 whatever the month,
  // so dates such as 02-31 turn up on purpose: the import must take them back as they are. The
  // year starts at 1000, the lowest the import accepts.
  std::snprintf(date, sizeof date, "%02d%02d%04d", pick(1, 12), pick(1, 31), pick(1000, 9999));
  std::string readings;
  // Two readings of nine digits each, eight before the point and one after. They are drawn without
  // regard to each other, so the end may be below the start and the miles negative.
  for (int i = 0; i < 18; ++i) readings.push_back(static_cast<char>('0' + pick(0, 9)));
  // Enter ends a destination shorter than the field's 34 characters. At the full 34 no Enter is
  // typed and the date's keys follow at once. The apostrophe replacement above swaps two
  // characters for two, so length still holds for the name.
  return name + (length < 34 ? "\r" : "") + date + readings;
}

// Types a random log, exports it, imports the CSV and compares bytes. As the import works the
// miles out again from the readings, equal bytes also show that it gets the same miles text as the
// entry did.
TEST_F(ImportTest, TheExportOfATypedLogImportedAgainGivesBackTheSameBytes) {
  MemoryConsole con;
  useConsole(&con);
  PosixRecordFiles unsynced(false);  // the disk's syncs prove nothing here and cost time
  useRecordFiles(&unsynced);
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Without this the log of the seed before would still be there, and its MILEAGE.B01 would push
    // the next backup to MILEAGE.B02.
    for (const std::string& name : folderNames()) std::remove(name.c_str());
    resetTripTable();
    // Assigning to con leaves it at the same address, so the pointer given to useConsole stays
    // good while keys and bells start afresh.
    con = MemoryConsole();
    const int trips = std::uniform_int_distribution<int>(1, 40)(random);
    // The key after each trip answers whether another follows: y for all but the last, n to end
    // the entry.
    for (int t = 1; t <= trips; ++t) con.type(typedTrip(random) + (t < trips ? "y" : "n"));
    addRecords();
    ASSERT_EQ(recordCount, trips);
    // A refused key would leave a log other than the one typedTrip meant, and the comparison below
    // would then prove less than it seems to.
    ASSERT_EQ(con.bells(), 0) << "every key was taken";
    const std::string typed = readFile("MILEAGE.TRK");
    ASSERT_EQ(typed.size(), static_cast<size_t>(trips) * 74);

    const testing::CommandOutput exported = testing::runCommand(runExport, {});
    writeFile("trips.csv", exported.out);
    resetTripTable();
    const testing::CommandOutput imported = importWith({"trips.csv"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The old and the new log hold the same bytes, so the log alone could not tell a replacement
    // from an import that did nothing. The backup shows that the swap took place.
    EXPECT_EQ(readFile("MILEAGE.B01"), typed);
    ASSERT_EQ(readFile("MILEAGE.TRK"), typed) << exported.out;
  }
  // con is local to this test, so it is uninstalled before it goes out of scope.
  useConsole(nullptr);
}

TEST_F(ImportTest, ColumnsInAnyOrderAndEverythingElseLeftOut) {
  writeFile("MILEAGE.TRK", logRecord("Junk", "01-01-2024", "00000000.0", "00000001.0", " 1"));
  // A byte-order mark, LF line ends, upper case and blanks in the header, columns of its own,
  // miles that are wrong, a quoted name and one guarded from being a formula.
  writeFile("mended.csv",
            "\xEF\xBB\xBF"
            "Odometer_End, miles ,note,DESTINATION,date,odometer_start\n"
            "12400.0,999,checked,\"Acme, Inc.\",2024-03-15,12345.6\n"
            "1000.1,,,\"'=Cost Center\",03-16-2024,001000\n"
            "000110,x,,caf\u00e9 m\u00fcnchen,04-31-2024,100\n");
  const testing::CommandOutput run = importWith({"mended.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "3 trips from mended.csv written into MILEAGE.TRK; the old log is kept as "
            "MILEAGE.B01 (B01 at the review prompt opens it)\n");
  // The miles come from the readings, not from the CSV's 999 or x. As a 32-bit value 12345.6 is
  // 12345.599609375, which leaves 54.400390625 up to 12400, written with seven digits as 54.40039.
  // In the same way 1000.1 less 1000 gives .09997559. Readings are padded to eight digits and a
  // point, the guarding apostrophe is gone, and April 31 is taken as typed.
  EXPECT_EQ(readFile("MILEAGE.TRK"),
            logRecord("Acme, Inc.", "03-15-2024", "00012345.6", "00012400.0", " 54.40039") +
                logRecord("=Cost Center", "03-16-2024", "00001000.0", "00001000.1", " .09997559") +
                logRecord("caf\x82 m\x81nchen", "04-31-2024", "00000100.0", "00000110.0", " 10"));
}

TEST_F(ImportTest, EveryRowThatIsNotATripIsListedAndNothingIsWritten) {
  const std::string old = logRecord("Depot", "03-01-2024", "00000100.0", "00000110.0", " 10");
  writeFile("MILEAGE.TRK", old);
  writeFile("trips.csv",
            kHeader +
                "MILEAGE.TRK,1,2024-03-01,Depot,100.0,110.0,10\r\n"
                "MILEAGE.TRK,2,2024-03-02,\"A name over\r\ntwo lines\",110.0,120.0,10\r\n"
                "MILEAGE.TRK,3,2024-03-03,,0001234A.5,120.0,\r\n"
                "MILEAGE.TRK,4,2024-02-30,   ,120.0,130.0,10\r\n"
                "MILEAGE.TRK,5,2024-03-05,Depot,130.0\r\n"
                "\r\n"
                "MILEAGE.TRK,6,2024-03-06,Bob\"s,130.0,140.0,10\r\n"
                "MILEAGE.TRK,7,3/7/2024,Depot,140.0,1.4E2,0\r\n"
                "MILEAGE.TRK,8,2024-03-08,Depot,140.0,150.0,10\r\n");
  const std::vector<std::string> names = folderNames();
  const testing::CommandOutput run = importWith({"trips.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "trips.csv:3: destination \"A name over\\x0D\\x0Atwo lines\" holds a control code; it "
            "must be printable characters\n"
            "trips.csv:5: destination \"\" has 0 characters; it must have 1 to 34; odometer_start "
            "\"0001234A.5\" must be a reading of at most eight digits before the point and one "
            "after it, such as 45321 or 45321.0\n"
            "trips.csv:6: destination \"   \" is only blanks; it must hold a character that is not "
            "a blank\n"
            "trips.csv:7: 5 fields where the header has 7\n"
            "trips.csv:9: a quote inside a field that does not start with one\n"
            "trips.csv:10: date \"3/7/2024\" must be YYYY-MM-DD or MM-DD-YYYY, a month 01 to 12, "
            "a day 01 to 31 and a year 1000 to 9999; odometer_end \"1.4E2\" must be a reading of "
            "at most eight digits before the point and one after it, such as 45321 or 45321.0\n"
            "trekwise: import: nothing was written\n");
  EXPECT_EQ(readFile("MILEAGE.TRK"), old);
  // The same names as before the run: no backup and no half-made log is left behind.
  EXPECT_EQ(folderNames(), names);

  // A dry run lists the same and writes nothing either.
  const testing::CommandOutput dry = importWith({"--dry-run", "trips.csv"});
  EXPECT_EQ(dry.status, 1);
  EXPECT_EQ(dry.err, run.err);
  EXPECT_EQ(folderNames(), names);
}

TEST_F(ImportTest, AFileWithoutTheHeaderATripNeedsIsRefused) {
  const struct {
    std::string csv;
    const char* err;
  } cases[] = {
      {"",
       "empty.csv:1: no header row; it must name date, destination, odometer_start and "
       "odometer_end\n"},
      {"\r\n\r\n",
       "empty.csv:1: no header row; it must name date, destination, odometer_start "
       "and odometer_end\n"},
      {"date,destination,odometer_start\r\n2024-03-01,Depot,100\r\n",
       "empty.csv:1: the header has no column odometer_end; it needs date, destination, "
       "odometer_start and odometer_end\n"},
      {"\r\ndate,destination,odometer_start,odometer_end,Date\r\n",
       "empty.csv:2: the header names the column date twice\n"},
      {"date,\"destination\"x,odometer_start,odometer_end\r\n",
       "empty.csv:1: text after the closing quote of a field\n"},
      // The export's rows without its header: the first row is taken for one.
      {"MILEAGE.TRK,1,2024-03-01,Depot,100.0,110.0,10\r\n",
       "empty.csv:1: the header has no column date; it needs date, destination, odometer_start "
       "and odometer_end\n"},
  };
  for (const auto& c : cases) {
    writeFile("empty.csv", c.csv);
    const testing::CommandOutput run = importWith({"empty.csv"});
    EXPECT_EQ(run.status, 1) << c.csv;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"empty.csv"});
  }
}

TEST_F(ImportTest, ALogHoldsTwoThousandTrips) {
  std::string rows = "date,destination,odometer_start,odometer_end\r\n";
  for (int i = 0; i < 2000; ++i) rows += "2024-03-01,Depot,100,110\r\n";
  writeFile("full.csv", rows);
  const testing::CommandOutput full = importWith({"full.csv"});
  EXPECT_EQ(full.status, 0) << full.err;
  EXPECT_EQ(full.out, "2000 trips from full.csv written into MILEAGE.TRK, a new log\n");
  const std::string log = readFile("MILEAGE.TRK");
  ASSERT_EQ(log.size(), 2000u * 74);
  // The last record starts at byte 1999 * 74 = 147926. It comes from row 2000, the highest row
  // that importRow still puts into the table.
  EXPECT_EQ(log.substr(1999 * 74),
            logRecord("Depot", "03-01-2024", "00000100.0", "00000110.0", " 10"));

  writeFile("more.csv", rows + "2024-03-02,Depot,110,120\r\n2024-03-02,,110,120\r\n");
  const testing::CommandOutput more = importWith({"more.csv"});
  EXPECT_EQ(more.status, 1);
  EXPECT_EQ(more.out, "");
  EXPECT_EQ(more.err,
            "more.csv:2003: destination \"\" has 0 characters; it must have 1 to 34\n"
            "more.csv: 2002 trips, more than the 2,000 a log holds\n"
            "trekwise: import: nothing was written\n");
  EXPECT_EQ(readFile("MILEAGE.TRK"), log);
  EXPECT_FALSE(fileExists("MILEAGE.B01"));
}

TEST_F(ImportTest, IntoAnotherLogFromStandardInputOrAsADryRun) {
  const std::string march = logRecord("Depot", "03-01-2024", "00000100.0", "00000110.0", " 10");
  writeFile("MILEAGE.003", march);
  // Takes the first backup name, so the import must move on to MILEAGE.B02 and leave this file as
  // it is.
  writeFile("MILEAGE.B01", "an older backup");
  const std::string csv = "date,destination,odometer_start,odometer_end\n2024-03-02,Bank,5,7.5\n";
  const std::string bank = logRecord("Bank", "03-02-2024", "00000005.0", "00000007.5", " 2.5");

  const testing::CommandOutput dry = importWith({"-n", "--into", "MILEAGE.003", "-"}, csv);
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "Dry run: 1 trip from stdin would be written into MILEAGE.003; the old log would be "
            "kept as MILEAGE.B02 (B02 at the review prompt opens it); nothing was written\n");
  // The dry run has named the backup it would make without making it.
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"MILEAGE.003", "MILEAGE.B01"}));

  const testing::CommandOutput run = importWith({"--into=MILEAGE.003", "-"}, csv);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "1 trip from stdin written into MILEAGE.003; the old log is kept as MILEAGE.B02 (B02 "
            "at the review prompt opens it)\n");
  EXPECT_EQ(readFile("MILEAGE.003"), bank);
  EXPECT_EQ(readFile("MILEAGE.B02"), march);
  EXPECT_EQ(readFile("MILEAGE.B01"), "an older backup");
  EXPECT_FALSE(fileExists("MILEAGE.TRK"));

  // A header alone makes an empty log: every trip deleted, the old ones kept.
  const testing::CommandOutput none =
      importWith({"--dry-run", "--", "-"}, "date,destination,odometer_start,odometer_end\r\n");
  EXPECT_EQ(none.out,
            "Dry run: 0 trips from stdin would be written into MILEAGE.TRK, a new "
            "log; nothing was written\n");
  // With only a header the count is rows.size() - 1 = 0, which is a valid log of no trips and not
  // an error.
  EXPECT_EQ(importWith({"-"}, "date,destination,odometer_start,odometer_end\r\n").status, 0);
  EXPECT_EQ(readFile("MILEAGE.TRK"), "");
}

TEST_F(ImportTest, ALogAnotherCopyHoldsIsNotReplaced) {
  const std::string old = logRecord("Depot", "03-01-2024", "00000100.0", "00000110.0", " 10");
  writeFile("MILEAGE.TRK", old);
  writeFile("trips.csv", "date,destination,odometer_start,odometer_end\n2024-03-02,Bank,5,7\n");
  // A flock lock belongs to the open file, not to the process, so this second descriptor stands in
  // for another copy of the program although it is the test's own.
  const int other = ::open("MILEAGE.TRK", O_RDWR);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  // The dry run must meet the lock as well, or it would promise a replacement that a real run
  // refuses.
  for (const char* dryRun : {"--dry-run", "--into=MILEAGE.TRK"}) {
    const testing::CommandOutput run = importWith({dryRun, "trips.csv"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "trekwise: import: MILEAGE.TRK is in use by another copy of the program; nothing "
              "was changed\n");
    EXPECT_EQ(readFile("MILEAGE.TRK"), old);
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"MILEAGE.TRK", "trips.csv"}));
  }
  ::close(other);
  // Closing the only descriptor released the lock, so the same import now goes through.
  EXPECT_EQ(importWith({"trips.csv"}).status, 0);
}

TEST_F(ImportTest, WrongArgumentsAndFilesThatCannotBeReadChangeNothing) {
  writeFile("trips.csv", "date,destination,odometer_start,odometer_end\n2024-03-02,Bank,5,7\n");
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{}, "the CSV file to import is missing (see trekwise import --help)"},
      {{"trips.csv", "trips.csv"}, "one CSV file at a time (see trekwise import --help)"},
      {{"--into"}, "option --into needs a value (see trekwise import --help)"},
      {{"--into", "../MILEAGE.TRK", "trips.csv"},
       "--into ../MILEAGE.TRK is not a log of this folder: MILEAGE. and one to three letters or "
       "digits, such as MILEAGE.TRK or MILEAGE.003 (see trekwise import --help)"},
      {{"--into=/etc/passwd", "trips.csv"},
       "--into /etc/passwd is not a log of this folder: MILEAGE. and one to three letters or "
       "digits, such as MILEAGE.TRK or MILEAGE.003 (see trekwise import --help)"},
      {{"--into=MILEAGE.TRK/", "trips.csv"},
       "--into MILEAGE.TRK/ is not a log of this folder: MILEAGE. and one to three letters or "
       "digits, such as MILEAGE.TRK or MILEAGE.003 (see trekwise import --help)"},
      {{"--into=MILEAGE.ABCD", "trips.csv"},
       "--into MILEAGE.ABCD is not a log of this folder: MILEAGE. and one to three letters or "
       "digits, such as MILEAGE.TRK or MILEAGE.003 (see trekwise import --help)"},
      {{"--into=MILEAGE.\x1b", "trips.csv"},
       "--into MILEAGE.\\x1B is not a log of this folder: MILEAGE. and one to three letters or "
       "digits, such as MILEAGE.TRK or MILEAGE.003 (see trekwise import --help)"},
      // C1's CSI would start a terminal command; a byte that is not UTF-8 is shown as one too.
      {{"--into=MILEAGE.\xC2\x9BJ\xFF", "trips.csv"},
       "--into MILEAGE.\\xC2\\x9BJ\\xFF is not a log of this folder: MILEAGE. and one to three "
       "letters or digits, such as MILEAGE.TRK or MILEAGE.003 (see trekwise import --help)"},
      {{"--into=MILEAGE.003", "--into=MILEAGE.004", "trips.csv"},
       "--into is given twice (see trekwise import --help)"},
      {{"--json", "trips.csv"}, "unknown option --json (see trekwise import --help)"},
      {{"-x", "trips.csv"}, "unknown option -x (see trekwise import --help)"},
      {{"--dry-run=yes", "trips.csv"},
       "option --dry-run takes no value (see trekwise import --help)"},
  };
  // Wrong arguments are found before any file is opened, so the status is 2 and the folder still
  // holds nothing but the CSV file.
  for (const auto& c : cases) {
    const testing::CommandOutput run = importWith(c.args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("trekwise: import: ") + c.err + "\n");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"trips.csv"});
  }
  const testing::CommandOutput missing = importWith({"nope.csv"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "trekwise: import: nope.csv: No such file or directory\n");
  // On Linux a folder can be opened for reading and only the read fails, so this reaches the error
  // path after open, where the missing file above stops at open itself.
  ASSERT_EQ(::mkdir("folder.csv", 0700), 0);
  const testing::CommandOutput folderCsv = importWith({"folder.csv"});
  EXPECT_EQ(folderCsv.status, 2);
  EXPECT_EQ(folderCsv.err, "trekwise: import: folder.csv: Is a directory\n");
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"folder.csv", "trips.csv"}));

  // The options may come after the file, and -- lets a file name start with a hyphen.
  for (const auto& help : {std::vector<std::string>{"--help"}, {"trips.csv", "-h"}}) {
    const testing::CommandOutput run = importWith(help);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kImportHelp);
  }
  writeFile("-n", readFile("trips.csv"));
  // After "--" the -n is the operand and not the dry-run option. The word "written" in the output
  // shows that a real import ran.
  const testing::CommandOutput dashed = importWith({"--", "-n"});
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  EXPECT_EQ(dashed.out, "1 trip from -n written into MILEAGE.TRK, a new log\n");
}

}  // namespace
}  // namespace trek
