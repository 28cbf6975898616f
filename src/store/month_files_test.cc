// Closing out a month and reviewing a closed one, on the files of a fresh folder.
#include "store/month_files.h"

#include <cerrno>

#include "store/log_file.h"
#include "support/store/store_testing.h"

namespace trek {
namespace {

using testing::fileExists;
using testing::folderNames;
using testing::readFile;
using testing::sampleRecord;
using testing::writeFile;
using Names = std::vector<std::string>;

// Runs closeOutMonth and reviewClosedMonth with a fixed date, typed keys and failures ordered by
// operation and call number. The tests then compare the folder's names and bytes, the messages
// shown, and the shared state: recordCount, logFileName and tripTable. A test that closes out
// calls today() first, since the closed log's name comes from the date.
class MonthFilesTest : public testing::StoreTest {
 protected:
  // useClock gets a plain pointer; the fixture owns the clock and must keep it as long as it is in
  // use.
  void today(const std::string& date) {
    clock = std::make_unique<FixedClock>(date);
    useClock(clock.get());
  }
  /// The open log of three trips, loaded.
  void openLog() {
    writeFile("MILEAGE.TRK", sampleRecord(1) + sampleRecord(2) + sampleRecord(3));
    loadTripTable();
  }
  std::unique_ptr<FixedClock> clock;
};

// The first two characters of the date choose the month: "10-31-2023" gives code "10" and so
// MILEAGE.010.
TEST_F(MonthFilesTest, CloseOutRenamesTheLogToTheMonthsFileAndEmptiesTheTable) {
  const std::pair<const char*, const char*> cases[] = {{"03-15-2024", "MILEAGE.003"},
                                                       {"01-01-2025", "MILEAGE.001"},
                                                       {"10-31-2023", "MILEAGE.010"},
                                                       {"12-31-2024", "MILEAGE.012"}};
  for (const auto& [date, closed] : cases) {
    SCOPED_TRACE(date);
    today(date);
    openLog();
    closeOutMonth();
    EXPECT_EQ(folderNames(), Names{closed});
    EXPECT_EQ(readFile(closed), sampleRecord(1) + sampleRecord(2) + sampleRecord(3));
    EXPECT_EQ(recordCount, 0);
    EXPECT_EQ(logFileName, "MILEAGE.TRK");
    // Removed so that the next case again finds a folder with only its own log.
    std::filesystem::remove(closed);
  }
  EXPECT_TRUE(con.messages().empty());
}

TEST_F(MonthFilesTest, CloseOutSyncsTheFolderOnceItHasRenamedAndNotOtherwise) {
  today("03-15-2024");
  openLog();
  writeFile("MILEAGE.003", "last year");
  // The rename fails, so closeOutMonth returns before it reaches the folder's sync.
  closeOutMonth();  // a name conflict
  EXPECT_EQ(faulty.calls(FileOp::SyncFolder), 0);
  std::filesystem::remove("MILEAGE.003");
  // The 1 picks the first SyncFolder call, which is still to come because the conflict made none.
  faulty.fail(FileOp::SyncFolder, 1, EIO);
  closeOutMonth();  // renamed; the folder's sync fails, unreported
  EXPECT_EQ(faulty.calls(FileOp::SyncFolder), 1);
  EXPECT_EQ(folderNames(), Names{"MILEAGE.003"});
  EXPECT_EQ(recordCount, 0);
  // The one message is from the conflict; the result of the folder's sync is ignored.
  EXPECT_EQ(con.messages(), Names{" Sorry,  Closeout failed due to name conflict!"});
}

TEST_F(MonthFilesTest, CloseOutWithoutALogReportsFileNotFound) {
  today("03-15-2024");
  openLog();
  // The log goes missing after it was loaded. The close-out's identify gives ENOENT, which is
  // reported as a failed rename, and the table keeps its three trips.
  std::filesystem::remove("MILEAGE.TRK");
  closeOutMonth();
  EXPECT_EQ(con.messages(), Names{" File Not Found,  Wrong name or path defined! "});
  EXPECT_EQ(recordCount, 3);
  EXPECT_TRUE(folderNames().empty());
}

TEST_F(MonthFilesTest, CloseOutOntoAnExistingMonthReportsTheConflictAndChangesNothing) {
  today("03-02-2024");
  openLog();
  writeFile("MILEAGE.003", "last year");
  closeOutMonth();
  EXPECT_EQ(con.messages(), Names{" Sorry,  Closeout failed due to name conflict!"});
  EXPECT_EQ(readFile("MILEAGE.003"), "last year");
  EXPECT_EQ(readFile("MILEAGE.TRK"), sampleRecord(1) + sampleRecord(2) + sampleRecord(3));
  // The count is set to 0 only after a rename that worked, so the trips stay in the table.
  EXPECT_EQ(recordCount, 3);
}

TEST_F(MonthFilesTest, FailedRenameIsReportedByItsKind) {
  const std::pair<int, std::string> cases[] = {
      {EACCES, " Sorry,  Closeout failed due to name conflict!"},
      {ENOMEDIUM, " Drive Not Ready,  Correct and try again!     "},
      {EXDEV, " Operation Failed,  Correct and try again!    "},
  };
  today("07-04-2024");
  // One log serves all three cases, because a failed rename leaves both the file and the table in
  // place.
  openLog();
  int renames = 0;
  for (const auto& [error, shown] : cases) {
    // Each close-out makes one rename, so the call to fail is number 1, then 2, then 3.
    faulty.fail(FileOp::Rename, ++renames, error);
    closeOutMonth();
    EXPECT_EQ(con.messages().back(), shown);
  }
  EXPECT_EQ(con.messages().size(), 3u);
  EXPECT_EQ(folderNames(), Names{"MILEAGE.TRK"});
  EXPECT_EQ(recordCount, 3);
}

// The log closed out is not the one in the table. closeOutMonth opens and locks it just for the
// rename, and since logFileName is MILEAGE.004 it does not empty the table.
TEST_F(MonthFilesTest, CloseOutWhileReviewingKeepsTheReviewedTable) {
  today("05-20-2024");
  writeFile("MILEAGE.TRK", sampleRecord(9));
  writeFile("MILEAGE.004", sampleRecord(1) + sampleRecord(2));
  con.type("4\r");
  reviewClosedMonth();
  ASSERT_EQ(recordCount, 2);
  closeOutMonth();
  EXPECT_EQ(readFile("MILEAGE.005"), sampleRecord(9));
  EXPECT_FALSE(fileExists("MILEAGE.TRK"));
  EXPECT_EQ(recordCount, 2);
  EXPECT_EQ(logFileName, "MILEAGE.004");
}

TEST_F(MonthFilesTest, ReviewPromptIsDrawnAndTypedKeysAreNotShown) {
  // A poll without a key gives an empty string, which adds nothing to the month and does not end
  // the loop.
  con.idle(3).type("1").idle(2).type("2\r");
  reviewClosedMonth();
  const std::string box[] = {"\xC9" + std::string(23, '\xCD') + "\xBB",
                             "\xBA" + std::string(23, ' ') + "\xBA",
                             "\xC8" + std::string(23, '\xCD') + "\xBC"};
  for (int row = 20; row <= 22; ++row) {
    const std::string& line = box[row - 20];
    // The box is 25 columns wide, 28 to 52. The prompt's 21 characters lie over columns 30 to 50
    // of its middle row, in their own colour, so the box shows on both sides of them.
    for (int col = 28; col <= 52; ++col) {
      const bool inPrompt = row == 21 && col >= 30 && col <= 50;
      const Cell expected =
          inPrompt ? Cell{static_cast<uint8_t>(" Month? 1 through 12 "[col - 30]), 4, 1, false}
                   : Cell{static_cast<uint8_t>(line[col - 28]), 11, 1, false};
      EXPECT_EQ(con.cell(row, col), expected) << row << "," << col;
    }
  }
  EXPECT_EQ(con.cell(20, 27), Cell{});
  EXPECT_EQ(con.cell(22, 53), Cell{});
  EXPECT_FALSE(con.cursorVisible());
  // The prompt is printed last, on row 21, which leaves the cursor at the start of the next row.
  EXPECT_EQ(con.cursorRow(), 22);
  EXPECT_EQ(con.cursorCol(), 1);
  EXPECT_EQ(logFileName, "MILEAGE.012");
  EXPECT_EQ(con.bells(), 0);
}

// A single key gets a 0 in front, and Enter alone leaves just that 0. On disk the part after the
// dot is cut to three characters, so 1234 is stored as MILEAGE.123, while logFileName keeps all
// four. The byte 0x81 is one character in the name but two bytes in the folder.
TEST_F(MonthFilesTest, ReviewMakesTheNameFromTheTypedKeysAndLoadsIt) {
  struct Case {
    std::string keys;
    std::string logName;
    std::string onDisk;
  };
  const Case cases[] = {
      {"3\r", "MILEAGE.003", "MILEAGE.003"},     {"03\r", "MILEAGE.003", "MILEAGE.003"},
      {"12\r", "MILEAGE.012", "MILEAGE.012"},    {"\r", "MILEAGE.0", "MILEAGE.0"},
      {"13\r", "MILEAGE.13", "MILEAGE.13"},      {"003\r", "MILEAGE.003", "MILEAGE.003"},
      {"1234\r", "MILEAGE.1234", "MILEAGE.123"}, {"\x81\r", "MILEAGE.0\x81", "MILEAGE.0\xC3\xBC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logName);
    // Asked before the review, because loading a missing log creates it.
    const bool existed = fileExists(c.onDisk);
    if (c.onDisk == "MILEAGE.003") writeFile("MILEAGE.003", sampleRecord(5) + sampleRecord(6));
    // Nine trips are in the table beforehand, so the counts below must come from the review's own
    // load.
    loadedTrips(9);
    con.type(c.keys);
    reviewClosedMonth();
    EXPECT_EQ(logFileName, c.logName);
    ASSERT_TRUE(fileExists(c.onDisk));
    if (c.onDisk == "MILEAGE.003") {
      EXPECT_EQ(recordCount, 2);
      // Table rows count from 1: the second record of the file is row 2. Its first 34 bytes are
      // the destination.
      EXPECT_EQ(tripTable.destination[2], sampleRecord(6).substr(0, 34));
    } else {
      EXPECT_FALSE(existed);
      EXPECT_EQ(readFile(c.onDisk), "");  // created empty
      EXPECT_EQ(recordCount, 0);
    }
  }
  EXPECT_TRUE(con.messages().empty());
  EXPECT_EQ(folderNames(), (Names{"MILEAGE.0", "MILEAGE.003", "MILEAGE.012", "MILEAGE.0\xC3\xBC",
                                  "MILEAGE.123", "MILEAGE.13"}));
}

// A backspace is kept as a character, not obeyed, so 3, backspace, 4 gives a name with a control
// character in it. A slash or a code 0 makes a name that is refused as well. logFileName is still
// set to the refused name, which is why a later save has to refuse it again.
TEST_F(MonthFilesTest, ReviewOfANameTheFolderCannotHoldIsReportedAndLeavesTheTableEmpty) {
  const std::pair<std::string, std::string> cases[] = {
      {"3\b4\r", "MILEAGE.3\b4"},
      {"1/2\r", "MILEAGE.1/2"},
      {"../x\r", "MILEAGE.../x"},
      {std::string("\0H\r", 3), std::string("MILEAGE.\0H", 10)},  // an arrow key
      {"\x1b\r", "MILEAGE.0\x1b"},
  };
  openLog();
  for (const auto& [keys, logName] : cases) {
    SCOPED_TRACE(logName);
    const size_t before = con.messages().size();
    // Refilled for each case, so that a count of 0 shows this review emptied the table.
    loadedTrips(3);
    // An arrow key arrives as one key of two characters, code 0 and 'H'. With two characters
    // typed, no 0 is put in front.
    if (keys[0] == '\0') {
      con.special('H').type("\r");
    } else {
      con.type(keys);
    }
    reviewClosedMonth();
    EXPECT_EQ(logFileName, logName);
    EXPECT_EQ(recordCount, 0);
    ASSERT_EQ(con.messages().size(), before + 1);
    EXPECT_EQ(con.messages().back(), " Bad File Name,  Type a month 1 through 12!   ");
    // The save under that name is refused as well and writes nowhere.
    saveTripTable();
    EXPECT_EQ(con.messages().size(), before + 2);
  }
  EXPECT_EQ(folderNames(), Names{"MILEAGE.TRK"});
  // The one open is from openLog; the refused reviews and saves stop before they open a file.
  EXPECT_EQ(faulty.calls(FileOp::Open), 1);  // the first load only
}

TEST_F(MonthFilesTest, EachReviewUsesOnlyItsOwnKeys) {
  writeFile("MILEAGE.003", sampleRecord(1));
  writeFile("MILEAGE.005", sampleRecord(7) + sampleRecord(8));
  // Both months are queued at once. The first review stops reading at its Enter and leaves "5" and
  // the second Enter for the next.
  con.type("3\r5\r");
  reviewClosedMonth();
  EXPECT_EQ(logFileName, "MILEAGE.003");
  EXPECT_EQ(recordCount, 1);
  reviewClosedMonth();
  EXPECT_EQ(logFileName, "MILEAGE.005");
  EXPECT_EQ(recordCount, 2);
  // Row 1 now holds record 7, so the second load replaced the first month's trip.
  EXPECT_EQ(tripTable.destination[1], sampleRecord(7).substr(0, 34));
}

TEST_F(MonthFilesTest, ReviewingAMonthNeverClosedMakesItsCloseOutConflict) {
  today("06-10-2024");
  writeFile("MILEAGE.TRK", sampleRecord(1));
  con.type("6\r");
  reviewClosedMonth();
  // The review created this empty file, and it now takes the name that a close-out in June needs.
  EXPECT_EQ(readFile("MILEAGE.006"), "");
  closeOutMonth();
  EXPECT_EQ(con.messages(), Names{" Sorry,  Closeout failed due to name conflict!"});
  EXPECT_EQ(readFile("MILEAGE.TRK"), sampleRecord(1));
}

TEST_F(MonthFilesTest, FailedOpenAtAReviewLeavesTheTableEmpty) {
  writeFile("MILEAGE.004", sampleRecord(1));
  loadedTrips(5);
  // The first open is the one the review makes to load the month.
  faulty.fail(FileOp::Open, 1, ENOMEDIUM);
  con.type("4\r");
  reviewClosedMonth();
  // The name is set before the load, so it changes even when the load fails, and the five earlier
  // trips are gone from the table.
  EXPECT_EQ(logFileName, "MILEAGE.004");
  EXPECT_EQ(recordCount, 0);
  EXPECT_EQ(con.messages(), Names{" Drive Not Ready,  Correct and try again!     "});
}

}  // namespace
}  // namespace trek
