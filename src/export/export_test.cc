// The export subcommand: whole CSV and JSON outputs byte for byte, problems, files and arguments.
#include "export/export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "console/utf8.h"
#include "support/export/command_testing.h"
#include "support/store/store_testing.h"

namespace trek {
namespace {

using testing::folderNames;
using testing::logRecord;
using testing::readFile;
using testing::writeFile;

// Runs runExport in process and returns what it wrote to both streams and its exit status, so a
// test can compare all three from one run.
testing::CommandOutput exportWith(const std::vector<std::string>& args) {
  return testing::runCommand(runExport, args);
}

// A char pointer, so it must become a std::string before a literal can follow it; adding a
// std::string to it directly works.
const char* const kHeader = "file,record,date,destination,odometer_start,odometer_end,miles\r\n";

/// Records of one log, each with the row and the line the export writes for
/// it and its problems on standard error.
const struct {
  // The record's place in the array is its record number: the texts below hold 1 to 8, so an entry
  // put in between renumbers all that follow. The partial record must stay last, as bytes after it
  // would be read as its remainder.
  std::string bytes;
  const char* csv;
  const char* json;
  // Empty for a record with nothing wrong, otherwise one line per problem in the order the checks
  // run: a partial record is reported before its date. Miles are checked against 32-bit readings:
  // 12345.6 is held as 12345.599609375, so 12400.0 lies 54.40039 away, and a field of 54.4 counts
  // as different.
  const char* problems;
} kLog[] = {
    {logRecord("Acme, Inc.", "03-15-2024", "00012345.6", "00012400.0", " 54.40039"),
     "MILEAGE.TRK,1,2024-03-15,\"Acme, Inc.\",12345.6,12400.0,54.40039\r\n",
     "{\"file\":\"MILEAGE.TRK\",\"record\":1,\"date\":\"2024-03-15\",\"destination\":\"Acme, "
     "Inc.\",\"odometer_start\":12345.6,\"odometer_end\":12400.0,\"miles\":54.40039}\n",
     ""},
    {logRecord("Bob's \"Diner\"", "02-29-2024", "00012400.0", "00012345.6", "-54.40039"),
     "MILEAGE.TRK,2,2024-02-29,\"Bob's \"\"Diner\"\"\",12400.0,12345.6,-54.40039\r\n",
     "{\"file\":\"MILEAGE.TRK\",\"record\":2,\"date\":\"2024-02-29\",\"destination\":\"Bob's "
     "\\\"Diner\\\"\",\"odometer_start\":12400.0,\"odometer_end\":12345.6,\"miles\":-54.40039}\n",
     ""},
    {logRecord("Caf\x82 M\x81nchen \x90tage", "02-31-2024", "00001000.0", "00001000.1",
               " .09997559"),
     "MILEAGE.TRK,3,02-31-2024,Caf\u00e9 M\u00fcnchen \u00c9tage,1000.0,1000.1,0.09997559\r\n",
     "{\"file\":\"MILEAGE.TRK\",\"record\":3,\"date\":\"02-31-2024\",\"destination\":\"Caf\u00e9 "
     "M\u00fcnchen \u00c9tage\",\"odometer_start\":1000.0,\"odometer_end\":1000.1,\"miles\":0."
     "09997559}\n",
     "MILEAGE.TRK:3: date \"02-31-2024\" is not a calendar date\n"},
    // 1235E06 reads as 1235000064 in 32 bits, written " 1.235E+09".
    {logRecord("Tab\there\x7f\x01"
               "end\x1b",
               "12-01-2023", "00000000.0", "01235E06.0", " 1.235E+09"),
     "MILEAGE.TRK,4,2023-12-01,Tab here  end,0.0,01235E06.0,1235000000\r\n",
     "{\"file\":\"MILEAGE.TRK\",\"record\":4,\"date\":\"2023-12-01\",\"destination\":\"Tab here  "
     "end\",\"odometer_start\":0.0,\"odometer_end\":\"01235E06.0\",\"miles\":1235000000}\n",
     ""},
    {logRecord("Depot", "07-04-2024", "00012345.6", "00012400.0", " 54.4"),
     "MILEAGE.TRK,5,2024-07-04,Depot,12345.6,12400.0,54.4\r\n",
     "{\"file\":\"MILEAGE.TRK\",\"record\":5,\"date\":\"2024-07-04\",\"destination\":\"Depot\","
     "\"odometer_start\":12345.6,\"odometer_end\":12400.0,\"miles\":54.4}\n",
     "MILEAGE.TRK:5: miles 54.4 differ from 54.40039, the distance between the odometer "
     "readings\n"},
    {logRecord("Depot", "07-05-2024", "00000001.0", "00000002.0", "1E40"),
     "MILEAGE.TRK,6,2024-07-05,Depot,1.0,2.0,\r\n",
     "{\"file\":\"MILEAGE.TRK\",\"record\":6,\"date\":\"2024-07-05\",\"destination\":\"Depot\","
     "\"odometer_start\":1.0,\"odometer_end\":2.0,\"miles\":null}\n",
     "MILEAGE.TRK:6: miles \"1E40\" cannot be read as a number\n"},
    // The entry reads 0001234A.5 as 1234.
    {logRecord("Depot", "07-06-2024", "0001234A.5", "00001300.0", " 66"),
     "MILEAGE.TRK,7,2024-07-06,Depot,0001234A.5,1300.0,66\r\n",
     "{\"file\":\"MILEAGE.TRK\",\"record\":7,\"date\":\"2024-07-06\",\"destination\":\"Depot\","
     "\"odometer_start\":\"0001234A.5\",\"odometer_end\":1300.0,\"miles\":66}\n",
     ""},
    // A partial last record: 20 bytes, then code 0.
    {"North Yard, Gate 4  ", "MILEAGE.TRK,8,,\"North Yard, Gate 4\",,,0\r\n",
     "{\"file\":\"MILEAGE.TRK\",\"record\":8,\"date\":\"\",\"destination\":\"North Yard, Gate "
     "4\",\"odometer_start\":\"\",\"odometer_end\":\"\",\"miles\":0}\n",
     "MILEAGE.TRK:8: partial record: 20 of 74 bytes\n"
     "MILEAGE.TRK:8: date \"\" is not a calendar date\n"},
};

// GoogleTest builds a new fixture for each test, so no test sees the logs another one wrote.
class ExportTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
};

TEST_F(ExportTest, CsvAndJsonOfEveryKindOfRecord) {
  // The log and the three expected texts grow in step, so each stays in record order.
  std::string bytes, csv = kHeader, json, problems;
  for (const auto& r : kLog) {
    bytes += r.bytes;
    csv += r.csv;
    json += r.json;
    problems += r.problems;
  }
  // The name matters twice: the expected rows carry it, and the run without arguments falls back
  // to it.
  writeFile("MILEAGE.TRK", bytes);
  const auto asCsv = exportWith({});
  EXPECT_EQ(asCsv.out, csv);
  EXPECT_EQ(asCsv.err, problems);
  EXPECT_EQ(asCsv.status, 1);
  // The problems do not depend on the output format, so the same text is expected on standard
  // error as for CSV.
  const auto asJson = exportWith({"--json", "MILEAGE.TRK"});
  EXPECT_EQ(asJson.out, json);
  EXPECT_EQ(asJson.err, problems);
  EXPECT_EQ(asJson.status, 1);
  // Two runs have read the log by now, and neither may have changed a byte of it.
  EXPECT_EQ(readFile("MILEAGE.TRK"), bytes);
}

TEST_F(ExportTest, CleanLogsExitZeroAndAnEmptyOneHasOnlyTheHeader) {
  // The first two records have no problem lines, and their distances have opposite signs: a trip
  // with falling readings is no problem in itself.
  writeFile("MILEAGE.003", kLog[0].bytes + kLog[1].bytes);
  writeFile("EMPTY.TRK", "");
  // The empty log goes first: the header is written when the writer is built, before any log is
  // read, so it appears once and does not depend on the first log having records.
  const auto run = exportWith({"EMPTY.TRK", "MILEAGE.003"});
  EXPECT_EQ(run.out, std::string(kHeader) +
                         "MILEAGE.003,1,2024-03-15,\"Acme, Inc.\",12345.6,12400.0,54.40039\r\n"
                         "MILEAGE.003,2,2024-02-29,\"Bob's \"\"Diner\"\"\",12400.0,12345.6,-54."
                         "40039\r\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // JSON Lines have no header, so a log without records gives no bytes at all.
  EXPECT_EQ(exportWith({"--json", "EMPTY.TRK"}).out, "");
}

TEST_F(ExportTest, FilesThatCannotBeReadAreSkippedWithOneLineEach) {
  const std::string record = kLog[0].bytes;
  // The comma and the quotes force the file field itself to be quoted, with each quote doubled.
  writeFile("a,b \"q\".TRK", record);
  writeFile("MILEAGE.TRK", record);
  ::mkdir("FOLDER.TRK", 0700);
  ASSERT_EQ(::mkfifo("PIPE.TRK", 0600), 0);  // nobody writes to it: opening it could wait
  // Taken after the test has made its own files, so that a later difference can only come from the
  // export.
  const std::vector<std::string> before = folderNames();

  // After the -- the word --json is a file name, so the output stays CSV and a missing file of
  // that name is reported.
  const auto run = exportWith(
      {"MISSING.TRK", "a,b \"q\".TRK", "FOLDER.TRK", "PIPE.TRK", "--", "--json", "MILEAGE.TRK"});
  EXPECT_EQ(run.out, std::string(kHeader) +
                         "\"a,b \"\"q\"\".TRK\",1,2024-03-15,\"Acme, Inc.\",12345.6,12400.0,54."
                         "40039\r\n" +
                         kLog[0].csv);
  // A file that cannot be read has no record number in its line, and the lines follow the order of
  // the arguments.
  EXPECT_EQ(run.err,
            "trekwise: MISSING.TRK: No such file or directory\n"
            "trekwise: FOLDER.TRK: not a regular file\n"
            "trekwise: PIPE.TRK: not a regular file\n"
            "trekwise: --json: No such file or directory\n");
  // Two logs were exported in full, yet one unreadable file is enough for 2.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(folderNames(), before);
  EXPECT_EQ(readFile("MILEAGE.TRK"), record);
}

TEST_F(ExportTest, WrongArgumentsWriteNothing) {
  // The log exists and is good, so empty output shows that the arguments were refused, not that
  // there was nothing to export.
  writeFile("MILEAGE.TRK", kLog[0].bytes);
  for (const char* arg : {"--csv", "-j", "-", "--json=yes"}) {
    // Parsing fails before the writer is built, so not even the CSV header comes out.
    const auto run = exportWith({arg, "MILEAGE.TRK"});
    EXPECT_EQ(run.status, 2) << arg;
    EXPECT_EQ(run.out, "") << arg;
    EXPECT_EQ(run.err, std::string("trekwise: export: unknown option ") + arg +
                           " (see trekwise export --help)\n");
  }
  // Help wins over a file named before it: the output is the help text alone, without rows.
  const auto help = exportWith({"MILEAGE.TRK", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kExportHelp);
}

TEST_F(ExportTest, TextCellsThatASpreadsheetWouldRunStayText) {
  const struct {
    std::string destination;
    // A cell that gets an apostrophe is also quoted, even without a comma or quote in it: =1+1
    // becomes "'=1+1". Only the first character decides, so a blank before the equals sign leaves
    // the text as it is.
    const char* cell;  // as the CSV writes it
    const char* raw;   // with --raw
  } cases[] = {
      {"=1+1", "\"'=1+1\"", "=1+1"},
      {"=HYPERLINK(\"http://x.test\",\"Pay\")",
       "\"'=HYPERLINK(\"\"http://x.test\"\",\"\"Pay\"\")\"",
       "\"=HYPERLINK(\"\"http://x.test\"\",\"\"Pay\"\")\""},
      {"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\"", "=cmd|' /C calc'!A0"},
      {"+44 Depot", "\"'+44 Depot\"", "+44 Depot"},
      {"-Depot", "\"'-Depot\"", "-Depot"},
      {"@SUM(A1)", "\"'@SUM(A1)\"", "@SUM(A1)"},
      {" =1", " =1", " =1"},
      {"Depot =1", "Depot =1", "Depot =1"},
  };
  std::string log, csv, raw;
  int n = 0;
  for (const auto& c : cases) {
    // The negative miles stand beside every text to show that a number's minus gets no apostrophe.
    // They disagree with the readings, so these runs also report problems, which this test does
    // not look at.
    log += logRecord(c.destination, "03-15-2024", "00012345.6", "00012400.0", "-54.40039");
    ++n;
    const std::string rest = ",12345.6,12400.0,-54.40039\r\n";
    csv += "MILEAGE.TRK," + std::to_string(n) + ",2024-03-15," + c.cell + rest;
    raw += "MILEAGE.TRK," + std::to_string(n) + ",2024-03-15," + c.raw + rest;
  }
  // A date and readings kept as text are text cells too; numbers, negative ones too, are not.
  log += logRecord("Depot", "-1-05-2024", "-0001234.5", "00001300.0", " 1300");
  // Record 9 because eight cases come before it; a new case moves this number here and in the raw
  // row. The minus is no digit, so the date fails as a calendar date and the first reading fails
  // as a number, and both are kept as text.
  csv += "MILEAGE.TRK,9,\"'-1-05-2024\",Depot,\"'-0001234.5\",1300.0,1300\r\n";
  raw += "MILEAGE.TRK,9,-1-05-2024,Depot,-0001234.5,1300.0,1300\r\n";
  writeFile("MILEAGE.TRK", log);

  EXPECT_EQ(exportWith({}).out, kHeader + csv);
  EXPECT_EQ(exportWith({"--raw"}).out, kHeader + raw);
  const std::string json = exportWith({"--json"}).out;
  EXPECT_NE(json.find("\"destination\":\"=cmd|' /C calc'!A0\""), std::string::npos);
  EXPECT_NE(json.find("\"date\":\"-1-05-2024\",\"destination\":\"Depot\",\"odometer_start\":"
                      "\"-0001234.5\""),
            std::string::npos);
  // The search gives the first apostrophe in the output. One added before any of the first three
  // destinations would be found earlier than the one inside the third.
  EXPECT_EQ(json.find('\''), json.find("' /C calc'"));  // no apostrophe added anywhere

  // The file's own name is a text cell as well.
  writeFile("=2+2.TRK", logRecord("Depot", "03-15-2024", "00012345.6", "00012400.0", " 54.40039"));
  EXPECT_EQ(exportWith({"=2+2.TRK"}).out,
            std::string(kHeader) + "\"'=2+2.TRK\",1,2024-03-15,Depot,12345.6,12400.0,54.40039\r\n");
}

TEST_F(ExportTest, NamesAreValidUtf8InTheOutputAndOneLineOnStandardError) {
  const std::string record =
      logRecord("Depot", "02-30-2024", "00012345.6", "00012400.0", " 54.40039");
  // The byte E9 followed by a point is not valid UTF-8, and the next name holds a line feed. The
  // date 02-30 gives each log a problem line, so both names also reach standard error.
  writeFile("caf\xE9.TRK", record);
  writeFile("two\nlines.TRK", record);
  const auto csv = exportWith({"caf\xE9.TRK", "two\nlines.TRK", "gone\r.TRK"});
  // In the CSV the bad byte becomes U+FFFD, while the line feed stays as it is inside quotes.
  EXPECT_EQ(csv.out, std::string(kHeader) +
                         "caf\uFFFD.TRK,1,02-30-2024,Depot,12345.6,12400.0,54.40039\r\n"
                         "\"two\nlines.TRK\",1,02-30-2024,Depot,12345.6,12400.0,54.40039\r\n");
  // Here bytes are spelled out as a backslash, x and two hex digits, so a line feed or CR in a
  // name cannot break a message in two.
  EXPECT_EQ(csv.err,
            "caf\\xE9.TRK:1: date \"02-30-2024\" is not a calendar date\n"
            "two\\x0Alines.TRK:1: date \"02-30-2024\" is not a calendar date\n"
            "trekwise: gone\\x0D.TRK: No such file or directory\n");
  const auto json = exportWith({"--json", "caf\xE9.TRK"});
  // Searching backwards from position 0 can only match at the very start, so this tests the prefix
  // of the line.
  EXPECT_EQ(json.out.rfind("{\"file\":\"caf\uFFFD.TRK\",\"record\":1,", 0), 0u) << json.out;
  for (const std::string& text : {csv.out, csv.err, json.out}) {
    // validUtf8 replaces what is not UTF-8, so text that comes back unchanged was valid already.
    EXPECT_EQ(validUtf8(text), text);
  }
}

TEST_F(ExportTest, RecordNumbersCountOnPastEveryPowerOfTenAndStartAgainInEachLog) {
  // The writer makes the next number by raising the last digit and formats afresh after a 9; 1005
  // records take it through 9 to 10, 99 to 100 and 999 to 1000.
  writeFile("MILEAGE.003", testing::sampleRecords(1, 1005));
  // After record 1005 the writer holds 1006 ready, so the second log's 1 must make it drop that
  // text.
  writeFile("MILEAGE.TRK", testing::sampleRecords(1, 12));
  for (const bool json : {false, true}) {
    std::vector<std::string> args = {"MILEAGE.003", "MILEAGE.TRK"};
    if (json) args.insert(args.begin(), "--json");
    const auto run = exportWith(args);
    // The second field of each CSV row, or the record key's value of each JSON line.
    std::vector<std::string> numbers;
    // CSV starts behind its header line, JSON at 0. Each step goes past the next line feed, and
    // the loop ends because the last row ends in one too.
    for (size_t at = json ? 0 : run.out.find('\n') + 1; at < run.out.size();
         at = run.out.find('\n', at) + 1) {
      // The 9 is the length of the quoted record key with its colon. In CSV the number starts
      // behind the first comma, which works as these file names hold none.
      const size_t from = json ? run.out.find("\"record\":", at) + 9 : run.out.find(',', at) + 1;
      numbers.push_back(run.out.substr(from, run.out.find(',', from) - from));
    }
    std::vector<std::string> expected;
    for (int n = 1; n <= 1005; ++n) expected.push_back(std::to_string(n));
    for (int n = 1; n <= 12; ++n) expected.push_back(std::to_string(n));
    EXPECT_EQ(numbers, expected) << (json ? "JSON" : "CSV");
  }
}

}  // namespace
}  // namespace trek
