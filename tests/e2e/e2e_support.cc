// Helpers the end-to-end tests share: waiting for screens and texts, prepared log files.
#include "e2e_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

namespace trek::e2e {

::testing::AssertionResult shows(PtyTerminal& t, const ModelScreen& model,
                                 std::chrono::milliseconds timeout, Colours colours) {
  // screenDifferences gives an empty text for a matching screen, so the wait ends at the first
  // match.
  if (t.waitUntil([&] { return screenDifferences(t, model, colours).empty(); }, timeout)) {
    return ::testing::AssertionSuccess();
  }
  // Compared again after the wait, so the message fits the screen dumped with it.
  return ::testing::AssertionFailure() << screenDifferences(t, model, colours) << t.dump();
}

::testing::AssertionResult showsText(PtyTerminal& t, int row, int col, const std::string& text,
                                     std::chrono::milliseconds timeout) {
  // The count of characters, not of UTF-8 bytes.
  int count = 0;
  // UTF-8 continuation bytes have the top bits 10 and are skipped: C3 A9 counts as one character.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  if (t.waitUntil([&] { return t.text(row, col, count) == text; }, timeout)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "row " << row << " col " << col << " shows \""
                                       << t.text(row, col, count) << "\", want \"" << text << "\"\n"
                                       << t.dump();
}

// A failed ASSERT ends only this helper; the calling test runs on with the failure recorded.
void reachMenu(PtyTerminal& t, Colours colours) {
  ASSERT_TRUE(shows(t, titleScreen(), kDeadline, colours));
  t.send(" ");
  ASSERT_TRUE(shows(t, menuScreen(), kDeadline, colours));
}

void expectCell(const PtyTerminal& t, int row, int col, char32_t ch, int fg, int bg) {
  const ScreenCell c = t.cell(row, col);
  EXPECT_EQ(c.ch, ch) << "row " << row << " col " << col;
  // A negative foreground is compared even where foregroundShows says no.
  if (c.fg < 0 || foregroundShows(t, row, col)) {
    EXPECT_EQ(c.fg, fg) << "row " << row << " col " << col;
  }
  EXPECT_EQ(c.bg, bg) << "row " << row << " col " << col;
}

void expectFailureReport(PtyTerminal& t, const std::string& message) {
  // The columns below rest on this length: 17 + 46 - 1 = 62.
  ASSERT_EQ(message.size(), 46u);
  // Counted before the wait, so that a bell arriving together with the message is seen as new.
  const int bellsBefore = t.bells();
  ASSERT_TRUE(showsText(t, 25, 17, message));
  expectCell(t, 25, 17, U' ', 4, 7);
  expectCell(t, 25, 62, static_cast<char32_t>(message.back()), 4, 7);
  EXPECT_TRUE(t.waitUntil([&] { return t.bells() > bellsBefore; })) << "no bell";
  // At the menu q would quit; the pause must take it.
  t.send("q");
  // One column more than the message is blank: 16 + 47 - 1 = 62.
  ASSERT_TRUE(showsText(t, 25, 16, std::string(47, ' ')));
  expectCell(t, 25, 16, U' ', 0, 0);
  expectCell(t, 25, 62, U' ', 0, 0);
}

::testing::AssertionResult titleThenMenuAfterTheRestOfItsPause(
    PtyTerminal& t, std::chrono::steady_clock::time_point started,
    std::chrono::steady_clock::time_point hidden, std::chrono::steady_clock::time_point shown) {
  using std::chrono::milliseconds;
  // Hidden 400 ms after started leaves 2600 ms; hidden after 3 s or more leaves nothing, and the
  // menu may come at once.
  const milliseconds left =
      kTitlePause - std::chrono::duration_cast<milliseconds>(hidden - started);
  if (left > std::chrono::seconds(1)) {
    ::testing::AssertionResult title = shows(t, titleScreen());
    if (!title) return title << "the title did not come back";
  }
  ::testing::AssertionResult menu = shows(t, menuScreen());
  if (!menu) return menu;
  const auto came =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - shown);
  if (came >= left) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the menu came " << came.count() << " ms after the title could be seen again, "
         << "before the " << left.count() << " ms its pause still had: it went on unseen";
}

std::string heldPrintCommand(const std::string& file) {
  // 6000 sleeps of 0.01 s make the minute; cat then runs even without a release.
  const std::string wait =
      "i=0; until [ -e print.go ] || [ $i -ge 6000 ]; do sleep 0.01; i=$((i+1)); done";
  return "|" + wait + "; cat > " + file;
}

// The loop tests only that print.go exists, so an empty file will do. It is not removed here: a
// later held command in the same folder would not wait.
void releasePrintCommand(const PtyTerminal& t) { writeFile(t.folder() + "/print.go", ""); }

char processState(pid_t pid) {
  // Read with plain calls: the process may end between the open and the read.
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY);
  if (fd < 0) return 0;
  char buffer[512];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  // A failed or empty read gives an empty text, and so 0 below.
  const std::string stat(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  // The name in parentheses may itself hold blanks or a ')', so the last one counts: in "12 (a) b)
  // S 1" the state is two places after it.
  const size_t end = stat.rfind(')');
  return end == std::string::npos || end + 2 >= stat.size() ? 0 : stat[end + 2];
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

// Nothing here waits: call it once the program has ended or is known to have given the terminal
// back.
void expectRestored(const PtyTerminal& t) {
  EXPECT_FALSE(t.altScreen());
  EXPECT_TRUE(t.cursorVisible());
  EXPECT_TRUE(t.penIsReset());
  const struct termios before = t.modesAtStart();
  const struct termios now = t.modesNow();
  EXPECT_EQ(now.c_lflag, before.c_lflag) << "echo and line mode";
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
}

void typeTrip(PtyTerminal& t, int row, const std::string& destination) {
  // The underscore shows the empty field is ready for keys.
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(row, 3).ch == U'_'; })) << t.dump();
  // Enter ends the destination; the digits fill 11-05-1993, 00012345.6 and 00012400.0 without
  // their dashes and points.
  t.send(destination + "\r11051993000123456000124000");
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
}

std::string trip(const std::string& destination) {
  // The distance is 54.4 in single precision: 12345.6 is held as about 12345.59961, which leaves
  // 54.40039.
  return logRecord(destination, "11-05-1993", "00012345.6", "00012400.0", " 54.40039");
}

void expectLoadSaveAndCloseOutRefused(PtyTerminal& t, const std::string& message) {
  ASSERT_TRUE(shows(t, titleScreen()));
  t.send(" ");
  expectFailureReport(t, message);  // the load
  ASSERT_TRUE(shows(t, menuScreen()));
  t.send("a");
  typeTrip(t, 4, "intruder");
  // Answers the prompt typeTrip waited for, which ends the entry and starts the save.
  t.send("n");
  expectFailureReport(t, message);  // the save
  ASSERT_TRUE(shows(t, menuScreen()));
  t.send("c");
  expectFailureReport(t, message);  // the close-out
  ASSERT_TRUE(shows(t, menuScreen()));
}

}  // namespace trek::e2e
