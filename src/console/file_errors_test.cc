// The failure report on row 25: its messages, colours, bell, pause and erase.
#include "console/file_errors.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "support/console/memory_console.h"

namespace trek {
namespace {

// Runs the failure reports against an in-memory console and checks the texts, the cells of row 25,
// the bells, the polls and the keys left over. SetUp() makes con the console in use, so what
// reportFileError() draws can be read back from it. con.reports() gives row 25 as it stood during
// each wait, while con.cell() gives it after the erase. The reporter's own state outlives a test,
// but no test here opens a run or a hold.
class FileErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override { useConsole(&con); }
  /// Row 25 as the entry grid leaves it: a red bar.
  void drawRedBar() {
    // White on red differs from the message's 4 on 7 and the erase's 0 on 0, so a cell that
    // neither touched can be told apart.
    setColor(15, 4);
    moveTo(25, 1);
    write(std::string(80, ' '));
  }
  MemoryConsole con;  // notes row 25 and the cursor at the first poll after each bell
};

TEST(FailureMessage, EveryKindAndCauseHasItsOwn46CharacterText) {
  using K = FileErrorKind;
  using C = OtherCause;
  const struct {
    K kind;
    C cause;
    const char* text;
  } cases[] = {
      {K::FileNotFound, C::General, " File Not Found,  Wrong name or path defined! "},
      {K::FileAlreadyExists, C::General, " Sorry,  Closeout failed due to name conflict!"},
      {K::DiskFull, C::General, " Disk Full,  Free up some space and try again!"},
      {K::PermissionDenied, C::General, " Permission Denied,  File in use or Read only!"},
      {K::DiskNotReady, C::General, " Drive Not Ready,  Correct and try again!     "},
      {K::DiskMediaError, C::General, " Unknown Media Type,  Possibly not formatted! "},
      // A kind with a text of its own keeps it whatever the cause.
      {K::DiskFull, C::DiskWrite, " Disk Full,  Free up some space and try again!"},
      {K::OtherFailure, C::General, " Operation Failed,  Correct and try again!    "},
      {K::OtherFailure, C::DiskRead, " Disk Error,  The file could not be read!     "},
      {K::OtherFailure, C::DiskWrite, " Disk Error,  The file could not be written!  "},
      {K::OtherFailure, C::BadFileName, " Bad File Name,  Type a month 1 through 12!   "},
      {K::OtherFailure, C::LogTooLong, " Log Too Long,  Only 2000 trips were loaded!  "},
      {K::OtherFailure, C::Printer, " Printer Error,  Check printer and setting!   "},
      {K::OtherFailure, C::LogFull, " Log Full,  Close out the month to go on!     "},
      {K::OtherFailure, C::Odometer, " Odometer Unreadable,  Counted as zero!       "},
      {K::OtherFailure, C::NotRegularFile, " Not A Log File,  Must be a regular file!     "},
      {K::OtherFailure, C::ReportLayout, " Figure Too Wide,  Report columns were moved! "},
  };
  for (const auto& c : cases) {
    const std::string text = failureMessage(c.kind, c.cause);
    EXPECT_EQ(text, c.text);
    // The length fixes the columns the centred text takes, and the 47-space erase is sized for it;
    // a longer text could leave characters behind.
    EXPECT_EQ(text.size(), 46u) << '"' << text << '"';
  }
  // Pins the numeric values, which a reordering of the enumerators alone would not change but an
  // edit of their numbers would.
  EXPECT_EQ(static_cast<int>(K::FileNotFound), 53);
  EXPECT_EQ(static_cast<int>(K::FileAlreadyExists), 58);
  EXPECT_EQ(static_cast<int>(K::DiskFull), 61);
  EXPECT_EQ(static_cast<int>(K::PermissionDenied), 70);
  EXPECT_EQ(static_cast<int>(K::DiskNotReady), 71);
  EXPECT_EQ(static_cast<int>(K::DiskMediaError), 72);
}

TEST_F(FileErrorsTest, ShowsTheMessageWithOneBellThenErasesColumns16To62) {
  drawRedBar();
  reportFileError(FileErrorKind::DiskFull);
  ASSERT_EQ(con.reports().size(), 1u);
  EXPECT_EQ(con.bells(), 1);
  const auto& shown = con.reports()[0].row;
  const std::string text = " Disk Full,  Free up some space and try again!";
  for (int col = 17; col <= 62; ++col) {
    // The row is indexed from 0, the text from column 17: column 17 is shown[16] and text[0],
    // column 62 is shown[61] and text[45].
    EXPECT_EQ(shown[col - 1], (Cell{static_cast<uint8_t>(text[col - 17]), 4, 7, false})) << col;
  }
  // Columns 16 and 63, the neighbours of the message, are still the red bar during the wait.
  // Column 16 turns black only with the erase.
  EXPECT_EQ(shown[15], (Cell{' ', 15, 4, false}));
  EXPECT_EQ(shown[62], (Cell{' ', 15, 4, false}));
  EXPECT_FALSE(con.reports()[0].cursorVisible);
  EXPECT_EQ(con.reports()[0].cursorCol, 63);

  // No key: the pause of 3 runs out, then the erase in black.
  EXPECT_EQ(con.polls(), 901);
  for (int col = 1; col <= 80; ++col) {
    const bool erased = col >= 16 && col <= 62;
    // The erase reaches one column left of the message and stops at its right end; the rest of the
    // bar must stay red.
    EXPECT_EQ(con.cell(25, col), (erased ? Cell{' ', 0, 0, false} : Cell{' ', 15, 4, false}))
        << col;
  }
  EXPECT_EQ(con.foreground(), 0);
  EXPECT_EQ(con.background(), 0);
  EXPECT_FALSE(con.cursorVisible());
}

TEST_F(FileErrorsTest, AKeyEndsTheWaitAndIsConsumed) {
  // Ten empty polls and the one that finds x make 11. The y is queued to show that the wait takes
  // one key and leaves the next for the caller.
  con.idle(10).key('x').key('y');
  reportFileError(FileErrorKind::OtherFailure, OtherCause::DiskRead);
  EXPECT_EQ(con.polls(), 11);
  EXPECT_EQ(pollKey(), "y");
}

TEST_F(FileErrorsTest, TwoFailuresGiveTwoCompleteReports) {
  drawRedBar();
  reportFileError(FileErrorKind::PermissionDenied);
  reportFileError(FileErrorKind::FileNotFound);
  ASSERT_EQ(con.reports().size(), 2u);
  EXPECT_EQ(con.bells(), 2);
  // Each report waits out its own full pause, so the second is not cut short by the first.
  EXPECT_EQ(con.polls(), 2 * 901);
  std::string second;
  for (int col = 17; col <= 62; ++col)
    second.push_back(static_cast<char>(con.reports()[1].row[col - 1].ch));
  EXPECT_EQ(second, " File Not Found,  Wrong name or path defined! ");
  EXPECT_EQ(con.reports()[1].row[15], (Cell{' ', 0, 0, false}));  // the first one's erase
  EXPECT_EQ(con.text(25, 16, 47), std::string(47, ' '));
}

}  // namespace
}  // namespace trek
