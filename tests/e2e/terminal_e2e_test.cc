// The program in a real terminal: its first screens, the menu's keys, sizes, signals, restore.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "screen_model.h"

// Runs the built program as a separate process and checks what its user would notice: screen
// cells, bells, the cursor, the exit status and the terminal left behind. The terminal tests
// construct a PtyTerminal, with PtyOptions filled in first where the type, size or environment
// matters. They wait for an expected screen before sending the next key, because the program draws
// in its own time and a key sent early would go to another screen. Tests of the program's end
// collect its wait status before checking that the terminal was restored. One test uses plain
// pipes instead, and passes environ on itself.
extern char** environ;

namespace trek::e2e {
namespace {

using namespace std::chrono_literals;

TEST(Terminal, TitleScreenWithItsShadow) {
  PtyTerminal t;
  ASSERT_TRUE(shows(t, titleScreen()));
  EXPECT_TRUE(t.altScreen());
  // The arguments are row, column, glyph, foreground and background, with rows and columns counted
  // from 1.
  expectCell(t, 9, 28, U'╔', 11, 1);
  expectCell(t, 9, 52, U' ', 7, 0);  // no shadow beside the top row
  for (int row = 10; row <= 16; ++row) expectCell(t, row, 52, U'█', 15, 1);
  expectCell(t, 17, 28, U' ', 15, 0);
  expectCell(t, 17, 29, U' ', 15, 0);
  // The shadow starts one row below the box's top and two columns right of its left edge, so
  // columns 28 and 29 stay blank here and the half blocks start at 30.
  for (int col = 30; col <= 52; ++col) expectCell(t, 17, col, U'▀', 15, 0);
  EXPECT_EQ(t.text(10, 30, 19), "Trekwise Ledger 1.0");
  expectCell(t, 10, 30, U'T', 14, 1);
  EXPECT_EQ(t.text(11, 34, 13), "for MS/PC-DOS");
  expectCell(t, 11, 34, U'f', 14, 1);
  EXPECT_FALSE(t.cursorVisible());
}

// The title's own pause lasts its time from its start, which comes after the program's: a menu
// seen sooner than that after starting the program came from the key. An attempt that sees it
// later proves nothing either way (the machine was slow), and a fresh copy tries again; with a
// key that does not end the pause, no attempt sees it sooner.
TEST(Terminal, KeyEndsTheTitlePauseWithoutReachingTheMenu) {
  bool soonEnough = false;
  for (int attempt = 1; attempt <= 5 && !soonEnough; ++attempt) {
    const auto started = std::chrono::steady_clock::now();
    PtyTerminal t;
    ASSERT_TRUE(shows(t, titleScreen()));
    t.send("q");  // at the menu this would quit
    ASSERT_TRUE(shows(t, menuScreen()));
    soonEnough = std::chrono::steady_clock::now() - started < kTitlePause;
    t.send("x");
    EXPECT_TRUE(shows(t, menuAfter('x')));
  }
  EXPECT_TRUE(soonEnough) << "the menu never came before the title's pause could have ended";
}

TEST(Terminal, MenuCells) {
  PtyTerminal t;
  reachMenu(t);
  expectCell(t, 9, 28, U'╔', 11, 1);
  expectCell(t, 11, 28, U'╠', 11, 1);
  expectCell(t, 18, 52, U'╝', 11, 1);
  EXPECT_EQ(t.text(10, 30, 20), " Trekwise Ledger 1.0");
  expectCell(t, 10, 30, U' ', 15, 1);
  expectCell(t, 10, 31, U'T', 15, 1);
  const char* rows[] = {"Add Records",          "Close out Month",    "Print Mileage Report",
                        "Quit Trekwise Ledger", "Review Closed File", "View Report"};
  // Entry i stands in row 12 + i with its first letter picked out: for i = 3, row 15 has Q in
  // colour 14 at column 30 and u in colour 7 at column 31.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(t.text(12 + i, 30, static_cast<int>(std::string(rows[i]).size())), rows[i]);
    expectCell(t, 12 + i, 30, static_cast<char32_t>(rows[i][0]), 14, 1);
    expectCell(t, 12 + i, 31, static_cast<char32_t>(rows[i][1]), 7, 1);
  }
  expectCell(t, 1, 1, U' ', 0, 0);
  expectCell(t, 25, 80, U' ', 0, 0);
}

// A key as the terminal sends it. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct RefusedKey {
  const char* name;
  const char* bytes;
};

class MenuRefuses : public ::testing::TestWithParam<RefusedKey> {};

TEST_P(MenuRefuses, WithInvalidSelection) {
  PtyTerminal t;
  reachMenu(t);
  t.send(GetParam().bytes);
  // Whatever key was sent, the refusal looks the same, so the screen after x serves for all of
  // them.
  ASSERT_TRUE(shows(t, menuAfter('x')));
  EXPECT_EQ(t.text(19, 32, 17), "Invalid Selection");
  expectCell(t, 19, 32, U'I', 4, 7);
  // The bell is waited for separately, since it need not arrive together with the text.
  EXPECT_TRUE(t.waitUntil([&] { return t.bells() == 1; }));
  // The message goes after its pause and the menu stays as it was.
  EXPECT_TRUE(shows(t, menuScreen()));
  // Counting again at the end catches a sequence taken apart: Delete is four bytes, and reading
  // them as separate keys could ring more than once.
  EXPECT_EQ(t.bells(), 1);
}

// Up and F1 appear in two encodings each, as terminals differ. Esc alone is also the first byte of
// the longer sequences, so the program has to settle that nothing follows it.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuRefuses,
    ::testing::Values(RefusedKey{"Letter", "x"}, RefusedKey{"Digit", "5"},
                      RefusedKey{"Up", "\x1b[A"}, RefusedKey{"UpInKeypadMode", "\x1bOA"},
                      RefusedKey{"F1", "\x1bOP"}, RefusedKey{"F1OfTheLinuxConsole", "\x1b[[A"},
                      RefusedKey{"Delete", "\x1b[3~"}, RefusedKey{"Esc", "\x1b"},
                      RefusedKey{"CtrlA", "\x01"}, RefusedKey{"Backspace", "\x7f"},
                      RefusedKey{"AccentedLetter", "\xc3\xa9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Terminal, CharacterWithoutACodeIsDroppedWithABell) {
  PtyTerminal t;
  reachMenu(t);
  t.send(
      "\xe2\x82\xac"
      "x");  // the euro sign has no code; x then gets the refusal
  ASSERT_TRUE(shows(t, menuAfter('x')));
  ASSERT_TRUE(shows(t, menuScreen()));
  // One bell is for the dropped character and one for the refused x.
  EXPECT_EQ(t.bells(), 2);
}

TEST(Terminal, LowerCaseVIsRefusedOnAnEmptyTable) {
  PtyTerminal t;
  reachMenu(t);
  t.send("v");
  ASSERT_TRUE(shows(t, menuAfter('v')));
  EXPECT_EQ(t.text(19, 26, 29), " Sorry,  no records to view. ");
  // The message begins with a space in column 26, which puts its S in column 27.
  expectCell(t, 19, 27, U'S', 4, 7);
  EXPECT_TRUE(t.waitUntil([&] { return t.bells() == 1; }));
  EXPECT_TRUE(shows(t, menuScreen()));
}

class Quit : public ::testing::TestWithParam<const char*> {};

TEST_P(Quit, ShowsTheExitScreenAndRestoresTheTerminal) {
  PtyTerminal t;
  reachMenu(t);
  t.send(GetParam());
  ASSERT_TRUE(shows(t, exitScreen()));
  EXPECT_EQ(t.text(1, 1, 51), "       Thank You for using  Trekwise Ledger 1.0    ");
  expectCell(t, 1, 1, U' ', 0, 1);
  expectCell(t, 1, 52, U'«', 12, 1);
  expectCell(t, 1, 53, U'∙', 12, 1);
  expectCell(t, 1, 54, U'»', 12, 1);
  expectCell(t, 1, 55, U' ', 14, 1);
  // The coloured line does not run the full width: column 78 is back to background 0.
  expectCell(t, 1, 78, U' ', 0, 0);
  // Unlike the title, the exit screen shows the cursor, already waiting at the start of row 2.
  EXPECT_TRUE(t.cursorVisible());
  EXPECT_EQ(t.cursorRow(), 2);
  EXPECT_EQ(t.cursorCol(), 1);
  t.send(" ");  // ends the exit screen's pause
  // This is a raw wait status: WEXITSTATUS means something only after WIFEXITED has held.
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectRestored(t);
}

INSTANTIATE_TEST_SUITE_P(Keys, Quit, ::testing::Values("Q", "q"),
                         [](const auto& info) { return std::string(info.param); });

// A terminal without a second screen keeps what the program left: after Quit, the blank screen
// with the cursor at its top left, where the shell goes on.
TEST(Terminal, QuitOnATerminalWithoutASecondScreenLeavesTheCursorAtTheTopLeft) {
  PtyOptions options;
  options.term = "linux";
  PtyTerminal t(options);
  reachMenu(t, Colours::k8);
  t.send("q");
  // Seven spaces come before the text, so it fills columns 8 to 16 and the first 20 columns are
  // enough to find it.
  ASSERT_TRUE(t.waitUntil([&] { return t.text(1, 1, 20).find("Thank You") != std::string::npos; }));
  t.send(" ");
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(t.cursorRow(), 1);
  EXPECT_EQ(t.cursorCol(), 1);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.text(row, 1, 80), std::string(80, ' ')) << row;
}

// A monochrome terminal shows a box wiped in black on black as blanks, as a colour one does: the
// menu's box, wiped while a slow print command holds the print box on the screen.
TEST(Terminal, MonochromeTerminalShowsAWipedBoxBlank) {
  PtyOptions options;
  options.term = "vt220";
  options.env = {{"TREKWISE_PRINTER", heldPrintCommand("report.prn")}};
  PtyTerminal t(options);
  reachMenu(t, Colours::kMonochrome);
  t.send("p");
  ASSERT_TRUE(showsText(t, 10, 26, "   Printing, Please Wait...  "));
  for (int row = 12; row <= 18; ++row) {
    for (int col = 28; col <= 52; ++col) {
      const ScreenCell c = t.cell(row, col);
      EXPECT_EQ(c.ch, U' ') << row << "," << col;
      EXPECT_FALSE(c.reverse) << row << "," << col;
    }
  }
  releasePrintCommand(t);
  EXPECT_TRUE(shows(t, menuScreen(), kDeadline, Colours::kMonochrome));
}

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, RestoresTheTerminalAndExitsWith128PlusTheSignal) {
  PtyTerminal t;
  reachMenu(t);
  kill(t.pid(), GetParam());
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  // The program must catch the signal and exit by itself: SIGTERM, number 15, gives 143.
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
  expectRestored(t);
}

// sigabbrev_np leaves out the SIG prefix, so SIGTERM's test is named TERM.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

class CrashSignal : public ::testing::TestWithParam<int> {};

TEST_P(CrashSignal, RestoresTheTerminalAndDiesOfTheSignal) {
  PtyTerminal t;
  reachMenu(t);
  kill(t.pid(), GetParam());
  const int status = t.waitForExit();
  // Here a normal exit would be wrong: the terminal is restored first, yet the parent must still
  // see the signal as the cause of death.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), GetParam());
  expectRestored(t);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignal, ::testing::Values(SIGSEGV, SIGABRT, SIGBUS),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(Terminal, GoneTerminalEndsTheProgramAsAHangUp) {
  PtyOptions options;
  options.ignoreHangup = true;  // no SIGHUP arrives: the program must see the terminal go
  PtyTerminal t(options);
  reachMenu(t);
  t.hangUp();
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  // SIGHUP is 1, so the status is 129, the same as if the signal had arrived. Nothing is left to
  // check for restoring.
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
}

TEST(Terminal, TooSmallShowsANoticeThenTheScreenOnceLargeEnough) {
  PtyOptions options;
  // One row and ten columns short of the 80x25 needed.
  options.rows = 24;
  options.cols = 70;
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitUntil([&] { return t.text(1, 1, 70).find("80x25") != std::string::npos; }))
      << t.dump();
  EXPECT_EQ(t.text(10, 28, 5), "     ");  // no part of the title box
  t.resize(25, 80);
  EXPECT_TRUE(shows(t, titleScreen()));
}

TEST(Terminal, ShrunkAtTheMenuTakesNoKeysAndRepaintsWhenLargeAgain) {
  PtyTerminal t;
  reachMenu(t);
  t.resize(20, 60);
  ASSERT_TRUE(t.waitUntil([&] { return t.text(1, 1, 60).find("80x25") != std::string::npos; }))
      << t.dump();
  // q would quit; every key the notice takes is refused with the bell.
  t.send("q\xe2\x82\xac");
  // Both bells must be heard before the terminal grows again; otherwise the q could still be
  // unread and reach the menu, where it quits.
  ASSERT_TRUE(t.waitUntil([&] { return t.bells() == 2; }));
  t.resize(25, 80);
  ASSERT_TRUE(shows(t, menuScreen()));
  t.send("x");
  EXPECT_TRUE(shows(t, menuAfter('x')));
}

TEST(Terminal, ThePauseOfAScreenNobodyCanSeeStandsStill) {
  const auto started = std::chrono::steady_clock::now();
  PtyTerminal t;
  ASSERT_TRUE(shows(t, titleScreen()));
  t.resize(20, 60);
  ASSERT_TRUE(t.waitUntil([&] { return t.text(1, 1, 60).find("80x25") != std::string::npos; }))
      << t.dump();
  const auto hidden = std::chrono::steady_clock::now();
  // Longer than the title's whole pause: it must not pass unseen.
  t.drainFor(kTitlePause + 1s);
  const auto shown = std::chrono::steady_clock::now();
  t.resize(25, 80);
  // Then it ends by itself, as ever.
  EXPECT_TRUE(titleThenMenuAfterTheRestOfItsPause(t, started, hidden, shown));
}

TEST(Terminal, LargerTerminalHasTheScreenAtTheTopLeft) {
  PtyOptions options;
  options.rows = 30;
  options.cols = 100;
  PtyTerminal t(options);
  ASSERT_TRUE(shows(t, titleScreen()));
  // Around the screen the terminal keeps its own colours.
  for (int row = 1; row <= 30; ++row) {
    EXPECT_EQ(t.cell(row, 81).ch, U' ');
    // A background of -1 is the terminal's default, distinct from colour 0, which the program
    // paints inside its 80 columns. Column 81 is the first one outside them.
    EXPECT_EQ(t.cell(row, 81).bg, -1) << row;
  }
  EXPECT_EQ(t.text(26, 1, 100), std::string(100, ' '));
  for (int col = 1; col <= 100; ++col) EXPECT_EQ(t.cell(26, col).bg, -1) << col;
}

TEST(Terminal, EightColourTerminalShowsBrightColoursInBold) {
  PtyOptions options;
  options.term = "xterm";
  PtyTerminal t(options);
  ASSERT_TRUE(shows(t, titleScreen(), kDeadline, Colours::k8));
}

TEST(Terminal, PlainCLocaleStillShowsTheGlyphs) {
  PtyOptions options;
  // LC_ALL outranks the other locale settings. The C locale has no box-drawing characters, so the
  // glyphs must not depend on the locale's encoding.
  options.env = {{"LANG", ""}, {"LC_ALL", "C"}};
  PtyTerminal t(options);
  EXPECT_TRUE(shows(t, titleScreen()));
}

/// Runs the program with standard input and output redirected; its exit status, and what it
/// wrote to standard output and standard error.
struct Outcome {
  // The raw status from waitpid, to be read with WIFEXITED and WEXITSTATUS.
  int status = -1;
  std::string out, err;
};

// Reads until end of file or an error. A pipe reaches its end only when every copy of its write
// end is closed, so the caller must close its own first.
std::string readAll(int fd) {
  std::string s;
  char buffer[512];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) s.append(buffer, static_cast<size_t>(n));
  return s;
}

Outcome runWithoutTerminal() {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  const char* binary = programUnderTest().c_str();
  char* argv[] = {const_cast<char*>(binary), nullptr};
  pid_t pid = -1;
  Outcome run;
  EXPECT_EQ(posix_spawn(&pid, binary, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  run.out = readAll(out[0]);
  run.err = readAll(err[0]);
  close(out[0]);
  close(err[0]);
  waitpid(pid, &run.status, 0);
  return run;
}

TEST(Terminal, WithoutATerminalSaysWhyInOneLineAndExits2) {
  const Outcome run = runWithoutTerminal();
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 2);
  EXPECT_EQ(run.out, "");
  // This check also guards the next one: for empty text, find gives npos and size() - 1 wraps
  // round to the same value, so the comparison would pass.
  ASSERT_FALSE(run.err.empty());
  // The first newline must also be the last character, which means exactly one complete line.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_NE(run.err.find("not a terminal"), std::string::npos) << run.err;
}

class UnusableTerminalType : public ::testing::TestWithParam<const char*> {};

TEST_P(UnusableTerminalType, SaysWhyInOneLineDrawsNothingAndExits2) {
  PtyOptions options;
  options.term = GetParam();  // empty: TERM not set
  PtyTerminal t(options);
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_FALSE(t.altScreen());
  EXPECT_EQ(t.text(1, 1, 10), "trekwise: ");
  // An empty second row with the cursor at its start shows that the message took one row and ended
  // with a newline.
  EXPECT_EQ(t.text(2, 1, 80), std::string(80, ' ')) << t.dump();
  EXPECT_EQ(t.cursorRow(), 2);
  EXPECT_TRUE(t.penIsReset());
}

INSTANTIATE_TEST_SUITE_P(Types, UnusableTerminalType,
                         ::testing::Values("no-such-terminal", "", "dumb"), [](const auto& info) {
                           // As a std::string, the value is compared by its text, not by its
                           // address. Names are spelled out because neither an empty string nor
                           // one with hyphens is a valid test name; another unknown type would
                           // need its own, as names must be unique.
                           const std::string p = info.param;
                           return p.empty()     ? std::string("Unset")
                                  : p == "dumb" ? std::string("Dumb")
                                                : std::string("Unknown");
                         });

}  // namespace
}  // namespace trek::e2e
