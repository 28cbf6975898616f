// The failure report on row 25: its messages, colours, bell, pause and erase.
#include "console/file_errors.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"

namespace trek {
namespace {

/// Notes row 25 and the cursor at the first poll after each bell.
class WatchingConsole : public MemoryConsole {
 public:
  struct Seen {
    std::array<Cell, kScreenCols> row;
    bool cursorVisible;
    int cursorCol;
  };
  std::vector<Seen> seen;

 protected:
  std::string nextKey(bool wait) override {
    if (bells() > static_cast<int>(seen.size())) {
      Seen s{{}, cursorVisible(), cursorCol()};
      for (int col = 1; col <= kScreenCols; ++col) s.row[col - 1] = cell(25, col);
      seen.push_back(s);
    }
    return MemoryConsole::nextKey(wait);
  }
};

class FileErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override { useConsole(&con); }
  /// Row 25 as the entry grid leaves it: a red bar.
  void drawRedBar() {
    setColor(15, 4);
    moveTo(25, 1);
    write(std::string(80, ' '));
  }
  WatchingConsole con;
};

TEST(FailureMessage, SixKindsHaveTheirTextsAndEveryMessageIs46Characters) {
  using K = FileErrorKind;
  const std::pair<K, const char*> kinds[] = {
      {K::FileNotFound, " File Not Found,  Wrong name or path defined! "},
      {K::FileAlreadyExists, " Sorry,  Closeout failed due to name conflict!"},
      {K::DiskFull, " Disk Full,  Free up some space and try again!"},
      {K::PermissionDenied, " Permission Denied,  File in use or Read only!"},
      {K::DiskNotReady, " Drive Not Ready,  Correct and try again!     "},
      {K::DiskMediaError, " Unknown Media Type,  Possibly not formatted! "},
  };
  for (const auto& [kind, text] : kinds) EXPECT_EQ(failureMessage(kind), text);
  EXPECT_EQ(static_cast<int>(K::FileNotFound), 53);
  EXPECT_EQ(static_cast<int>(K::DiskMediaError), 72);

  std::set<std::string> others;
  for (OtherCause cause : {OtherCause::General, OtherCause::DiskRead, OtherCause::DiskWrite,
                           OtherCause::BadFileName, OtherCause::LogTooLong, OtherCause::Printer,
                           OtherCause::LogFull, OtherCause::Odometer, OtherCause::ReportLayout}) {
    const std::string text = failureMessage(K::OtherFailure, cause);
    EXPECT_EQ(text.size(), 46u) << '"' << text << '"';
    EXPECT_EQ(text.front(), ' ');
    others.insert(text);
  }
  EXPECT_EQ(others.size(), 9u);  // one message for each condition
  EXPECT_EQ(failureMessage(K::OtherFailure, OtherCause::ReportLayout),
            " Figure Too Wide,  Report columns were moved! ");
}

TEST_F(FileErrorsTest, ShowsTheMessageWithOneBellThenErasesColumns16To62) {
  drawRedBar();
  reportFileError(FileErrorKind::DiskFull);
  ASSERT_EQ(con.seen.size(), 1u);
  EXPECT_EQ(con.bells(), 1);
  const auto& shown = con.seen[0].row;
  const std::string text = " Disk Full,  Free up some space and try again!";
  for (int col = 17; col <= 62; ++col) {
    EXPECT_EQ(shown[col - 1], (Cell{static_cast<uint8_t>(text[col - 17]), 4, 7, false})) << col;
  }
  EXPECT_EQ(shown[15], (Cell{' ', 15, 4, false}));
  EXPECT_EQ(shown[62], (Cell{' ', 15, 4, false}));
  EXPECT_FALSE(con.seen[0].cursorVisible);
  EXPECT_EQ(con.seen[0].cursorCol, 63);

  // No key: the pause of 3 runs out, then the erase in black.
  EXPECT_EQ(con.polls(), 901);
  for (int col = 1; col <= 80; ++col) {
    const bool erased = col >= 16 && col <= 62;
    EXPECT_EQ(con.cell(25, col), (erased ? Cell{' ', 0, 0, false} : Cell{' ', 15, 4, false}))
        << col;
  }
  EXPECT_EQ(con.foreground(), 0);
  EXPECT_EQ(con.background(), 0);
  EXPECT_FALSE(con.cursorVisible());
}

TEST_F(FileErrorsTest, AKeyEndsTheWaitAndIsConsumed) {
  con.idle(10).key('x').key('y');
  reportFileError(FileErrorKind::OtherFailure, OtherCause::DiskRead);
  EXPECT_EQ(con.polls(), 11);
  EXPECT_EQ(pollKey(), "y");
}

TEST_F(FileErrorsTest, TwoFailuresGiveTwoCompleteReports) {
  drawRedBar();
  reportFileError(FileErrorKind::PermissionDenied);
  reportFileError(FileErrorKind::FileNotFound);
  ASSERT_EQ(con.seen.size(), 2u);
  EXPECT_EQ(con.bells(), 2);
  EXPECT_EQ(con.polls(), 2 * 901);
  std::string second;
  for (int col = 17; col <= 62; ++col)
    second.push_back(static_cast<char>(con.seen[1].row[col - 1].ch));
  EXPECT_EQ(second, " File Not Found,  Wrong name or path defined! ");
  EXPECT_EQ(con.seen[1].row[15], (Cell{' ', 0, 0, false}));  // the first one's erase
  EXPECT_EQ(con.text(25, 16, 47), std::string(47, ' '));
}

}  // namespace
}  // namespace trek
