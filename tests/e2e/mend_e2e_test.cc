// Mending a log: trips typed in the program, exported, corrected as text, imported and checked by
// the built program as commands, then the mended log and the old one loaded on the screen.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "run_command.h"
#include "screen_model.h"

namespace trek::e2e {
namespace {

/// A folder that outlives one run of the program, removed at the end of the test.
class SharedFolder {
 public:
  SharedFolder() {
    char pattern[] = "/tmp/trekwise-mend-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~SharedFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// Types the keys of one trip at the destination's first position on row; waits for
/// "Continue Entry? ".
void typeKeys(PtyTerminal& t, int row, const std::string& keys) {
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(row, 3).ch == U'_'; })) << t.dump();
  t.send(keys);
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
}

void quit(PtyTerminal& t) {
  t.send("q");
  ASSERT_TRUE(shows(t, exitScreen()));
  t.send(" ");
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

/// Replaces the one place text stands in csv.
void edit(std::string& csv, const std::string& text, const std::string& by) {
  const size_t at = csv.find(text);
  ASSERT_NE(at, std::string::npos) << text;
  ASSERT_EQ(csv.find(text, at + 1), std::string::npos) << text;
  csv.replace(at, text.size(), by);
}

const std::string kTyped =
    logRecord("Acme, Inc.", "03-04-2024", "00012345.6", "00012400.0", " 54.40039") +
    logRecord("X", "03-05-2024", "00012400.0", "00012400.0", " 0") +
    logRecord("Main St. Depto", "03-06-2024", "00012400.0", "00012412.5", " 12.5") +
    logRecord("Bank", "03-07-2024", "00012412.5", "00012500.0", " 87.5") +
    logRecord("Post Office", "03-08-2024", "00012450.0", "00012460.0", " 10");

const std::string kMended =
    logRecord("Acme, Inc.", "03-04-2024", "00012345.6", "00012400.0", " 54.40039") +
    logRecord("Main St. Depot", "03-06-2024", "00012400.0", "00012412.5", " 12.5") +
    logRecord("Bank", "03-07-2024", "00012412.5", "00012450.0", " 37.5") +
    logRecord("Post Office", "03-08-2024", "00012450.0", "00012460.0", " 10");

TEST(Mending, AJunkTripAReadingAndANameMendedInTheExportComeBackAndTheOldLogStaysOpenable) {
  SharedFolder folder;
  const std::string log = folder.path() + "/MILEAGE.TRK";
  PtyOptions options;
  options.folder = folder.path();
  {
    // A week of trips: a stray key started a junk trip, a name has a typo, a reading is wrong.
    PtyTerminal t(options);
    reachMenu(t);
    t.send("a");
    typeKeys(t, 4, "acme, inc.\r03042024000123456000124000");
    t.send("y");
    typeKeys(t, 5, "x\r03052024000124000000124000");
    t.send("y");
    typeKeys(t, 6, "main st. depto\r03062024000124000000124125");
    t.send("y");
    typeKeys(t, 7, "bank\r03072024000124125000125000");
    t.send("y");
    typeKeys(t, 8, "post office\r03082024000124500000124600");
    t.send("n");
    ASSERT_TRUE(shows(t, menuScreen()));
    ASSERT_EQ(readFile(log), kTyped);
    quit(t);
  }

  // What a reviewer would see first: the odometer runs backwards after the wrong reading.
  const CommandRun before = runCommandIn(folder.path(), {"check"});
  EXPECT_EQ(before.out,
            "MILEAGE.TRK:5: the start reading 12450.0 is below 12500.0, the end reading of record "
            "4\n"
            "Checked 1 file, 5 records: 1 finding; no gaps\n");
  EXPECT_EQ(before.status, 1);

  const CommandRun exported = runCommandIn(folder.path(), {"export"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  std::string csv = exported.out;
  edit(csv, "MILEAGE.TRK,2,2024-03-05,X,12400.0,12400.0,0\r\n", "");
  edit(csv, "Main St. Depto", "Main St. Depot");
  edit(csv, "12412.5,12500.0", "12412.5,12450.0");
  writeFile(folder.path() + "/trips.csv", csv);

  const CommandRun dry = runCommandIn(folder.path(), {"import", "--dry-run", "trips.csv"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "Dry run: 4 trips from trips.csv would be written into MILEAGE.TRK; the old log would "
            "be kept as MILEAGE.B01 (B01 at the review prompt opens it); nothing was written\n");
  EXPECT_EQ(readFile(log), kTyped);

  const CommandRun imported = runCommandIn(folder.path(), {"import", "trips.csv"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out,
            "4 trips from trips.csv written into MILEAGE.TRK; the old log is kept as MILEAGE.B01 "
            "(B01 at the review prompt opens it)\n");
  EXPECT_EQ(imported.err, "");
  EXPECT_EQ(readFile(log), kMended);
  EXPECT_EQ(readFile(folder.path() + "/MILEAGE.B01"), kTyped);

  const CommandRun after = runCommandIn(folder.path(), {"check"});
  EXPECT_EQ(after.out, "Checked 1 file, 4 records: no findings; no gaps\n");
  EXPECT_EQ(after.status, 0);
  // No gaps: every mile driven from 12345.6 to 12460.0 is in the log.
  const CommandRun summary = runCommandIn(folder.path(), {"summary"});
  EXPECT_NE(summary.out.find("Miles driven      114.4\nBusiness share   100.0%\n"),
            std::string::npos)
      << summary.out;

  {
    PtyTerminal t(options);
    reachMenu(t);
    // The program holds the log now: another import is refused and changes nothing.
    const CommandRun refused = runCommandIn(folder.path(), {"import", "trips.csv"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "trekwise: import: MILEAGE.TRK is in use by another copy of the program; nothing "
              "was changed\n");
    EXPECT_EQ(readFile(log), kMended);
    EXPECT_FALSE(fileExists(folder.path() + "/MILEAGE.B02"));

    // The mended trips, as loaded.
    t.send("v");
    ASSERT_TRUE(showsText(t, 25, 26, " Press Any Key to Continue "));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(t.text(4 + i, 3, 34), kMended.substr(i * 74, 34)) << "row " << 4 + i;
      EXPECT_EQ(t.text(4 + i, 55, 10), kMended.substr(i * 74 + 44, 10)) << "row " << 4 + i;
      EXPECT_EQ(t.text(4 + i, 69, 10), kMended.substr(i * 74 + 54, 10)) << "row " << 4 + i;
    }
    EXPECT_EQ(t.text(8, 3, 34), std::string(34, ' '));
    t.send(" ");
    ASSERT_TRUE(shows(t, menuScreen()));

    // The old log, by review.
    t.send("r");
    ASSERT_TRUE(showsText(t, 21, 30, " Month? 1 through 12 "));
    t.send("B01\r");
    ASSERT_TRUE(shows(t, menuScreen()));
    t.send("v");
    ASSERT_TRUE(showsText(t, 25, 26, " Press Any Key to Continue "));
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(t.text(4 + i, 3, 34), kTyped.substr(i * 74, 34)) << "row " << 4 + i;
      EXPECT_EQ(t.text(4 + i, 69, 10), kTyped.substr(i * 74 + 54, 10)) << "row " << 4 + i;
    }
    t.send(" ");
    ASSERT_TRUE(shows(t, menuScreen()));
    quit(t);
  }
  EXPECT_EQ(readFile(log), kMended);
  EXPECT_EQ(readFile(folder.path() + "/MILEAGE.B01"), kTyped);
}

}  // namespace
}  // namespace trek::e2e
