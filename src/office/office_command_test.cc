// trekwise-office's command line: what goes together, what is refused, and that a refusal
// writes nothing.
#include "office/office_command.h"

#include <gtest/gtest.h>

#include "support/export/command_testing.h"
#include "support/store/log_records.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

using testing::folderNames;
using testing::readFile;
using testing::runCommand;
using testing::writeFile;

// Calls runOffice in the test's own process, through runCommand, and compares the exit status,
// both streams and the folder's names with what is expected. The fixture lays out the same two
// logs before each test, one under a log's own name and one under a free name, so that both ways
// of refusing an output can be provoked. Refusals share one table and one list of the folder's
// names; successful runs are judged by their status and by the files they leave.
const std::string kTrip =
    testing::logRecord("Acme, Inc.", "03-04-2024", "00012345.6", "00012400.0", " 54.40039");
const std::string kOtherTrip =
    testing::logRecord("Depot", "03-11-2024", "00012400.0", "00012412.5", " 12.5");

class OfficeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile("MILEAGE.TRK", kTrip);
    writeFile("trips.log", kOtherTrip);
  }
  testing::TempFolder folder;
};

// The rows go from what the arguments say, through the rates and the year, to where the output
// would go. MILEAGE.005 is refused by its name alone, although no such file is there, while
// trips.log is refused because the same command reads it. Where a message points to a help, a
// wrong rate or year points to that of the plain summary.
TEST_F(OfficeCommandTest, WrongArgumentsAreSaidInOneLineAndNothingIsWritten) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"export", "--pdf", "-o", "t.pdf"},
       "trekwise: export: --pdf is for the summary: trekwise summary --pdf (see trekwise export "
       "--xlsx --help)\n"},
      {{"export", "--xlsx", "--json", "-o", "t.xlsx"},
       "trekwise: export: --json cannot go with --xlsx (see trekwise export --xlsx --help)\n"},
      {{"export", "--xlsx", "-o", "t.xlsx", "--year", "2024"},
       "trekwise: export: --year is not an export option (see trekwise export --xlsx --help)\n"},
      {{"summary", "--xlsx", "--csv", "-o", "s.xlsx"},
       "trekwise: summary: --csv cannot go with --xlsx (see trekwise summary --xlsx --help)\n"},
      {{"summary", "--pdf", "--xlsx", "-o", "s.xlsx"},
       "trekwise: summary: --xlsx and --pdf go one at a time (see trekwise summary --xlsx "
       "--help)\n"},
      {{"summary", "--pdf"},
       "trekwise: summary: --pdf needs -o FILE (see trekwise summary --xlsx --help)\n"},
      {{"summary", "--pdf", "-o", "a.pdf", "--output=b.pdf"},
       "trekwise: summary: -o is given twice (see trekwise summary --xlsx --help)\n"},
      {{"summary", "--pdf", "-o"},
       "trekwise: summary: -o needs a value (see trekwise summary --xlsx --help)\n"},
      {{"summary", "--pdf", "-o", "s.pdf", "--rate"},
       "trekwise: summary: --rate needs a value (see trekwise summary --xlsx --help)\n"},
      {{"summary", "--pdf", "-o", "s.pdf", "MILEAGE.TRK"},
       "trekwise: summary: unknown argument MILEAGE.TRK (see trekwise summary --xlsx --help)\n"},
      {{"summary", "--pdf", "-o", "s.pdf", "--bogus"},
       "trekwise: summary: unknown option --bogus (see trekwise summary --xlsx --help)\n"},
      {{"export", "--xlsx", "-x", "-o", "t.xlsx"},
       "trekwise: export: unknown option -x (see trekwise export --xlsx --help)\n"},
      {{"export", "--xlsx=yes", "-o", "t.xlsx"},
       "trekwise: export: unknown option --xlsx=yes (see trekwise export --xlsx --help)\n"},
      // The rates and the year are read as the summary reads them.
      {{"summary", "--pdf", "-o", "s.pdf", "--rate", "0.655", "--rate", "0.67"},
       "trekwise: summary: two rates from the start (see trekwise summary --help)\n"},
      {{"summary", "--xlsx", "-o", "s.xlsx", "--year", "24"},
       "trekwise: summary: --year 24 is not a year YYYY (see trekwise summary --help)\n"},
      {{"summary", "--xlsx", "-o", "s.xlsx", "--rate", "2024-13:0.5"},
       "trekwise: summary: --rate 2024-13:0.5 is not AMOUNT or YYYY-MM:AMOUNT (see trekwise "
       "summary --help)\n"},
      // Never into a log, nor into a file read.
      {{"export", "--xlsx", "-o", "MILEAGE.TRK"},
       "trekwise: export: MILEAGE.TRK: is a log's name; nothing was written\n"},
      {{"export", "--xlsx", "-o", "trips.log", "MILEAGE.TRK", "trips.log"},
       "trekwise: export: trips.log: is trips.log, a log read; nothing was written\n"},
      {{"summary", "--pdf", "-o", "MILEAGE.005"},
       "trekwise: summary: MILEAGE.005: is a log's name; nothing was written\n"},
      {{"trips", "--xlsx", "-o", "t.xlsx"},
       "trekwise-office: run as trekwise export --xlsx or trekwise summary --xlsx|--pdf (see "
       "trekwise-office --help)\n"},
  };
  // Taken once before the loop: no case may write, so the same names must stand after each of
  // them, and a temporary file left behind would show too.
  const std::vector<std::string> names = folderNames();
  for (const auto& c : cases) {
    std::string line;
    // The joined arguments become the trace, so that a failure tells which row it came from.
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const auto run = runCommand(runOffice, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folderNames(), names);
  }
  // The names would not show a log overwritten in place, so the contents are compared as well.
  EXPECT_EQ(readFile("MILEAGE.TRK"), kTrip);
  EXPECT_EQ(readFile("trips.log"), kOtherTrip);
}

TEST_F(OfficeCommandTest, OptionsGoInAnyOrderBeforeAndAfterTheFilesUntilTwoDashes) {
  // --output= and a file after the options; "--" makes a file of a name that starts with "-".
  writeFile("-trips", kOtherTrip);
  EXPECT_EQ(runCommand(runOffice, {"export", "MILEAGE.TRK", "--output=a.xlsx", "--xlsx"}).status,
            0);
  // Without the two dashes -trips would be read as an option and refused, as -x is in the table
  // above.
  EXPECT_EQ(runCommand(runOffice, {"export", "--xlsx", "-o", "b.xlsx", "--", "-trips"}).status, 0);
  // -ob.pdf carries its value in the same word. No file is named, because the summary refuses one
  // as an unknown argument.
  EXPECT_EQ(runCommand(runOffice, {"summary", "--year=2024", "-ob.pdf", "--pdf"}).status, 0);
  // The status alone would not show that the files came into being under the names asked for.
  for (const char* name : {"a.xlsx", "b.xlsx", "b.pdf"}) {
    EXPECT_FALSE(readFile(name).empty()) << name;
  }
}

TEST_F(OfficeCommandTest, HelpShowsAnExampleOfEachOption) {
  // No -o is given, which is an error with status 2 when --help is not there, so the help must win
  // over that check.
  const auto run = runCommand(runOffice, {"summary", "--pdf", "--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* example :
       {"trekwise export --xlsx -o trips.xlsx MILEAGE.003 MILEAGE.TRK\n",
        "trekwise summary --xlsx -o summary.xlsx --rate 0.655\n",
        "trekwise summary --pdf -o 2024.pdf --year 2024 --rate 0.655 --rate 2024-07:0.67\n"}) {
    // Each example ends with its line break, so nothing may follow it on its line, while the text
    // around it is free to change.
    EXPECT_NE(run.out.find(example), std::string::npos) << example;
  }
  // The help is one text for both commands, and -h gives it even without --xlsx.
  EXPECT_EQ(runCommand(runOffice, {"export", "-h"}).out, run.out);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"MILEAGE.TRK", "trips.log"}));
}

}  // namespace
}  // namespace trek
