// Stopped as a job and continued: the terminal given back before the stop and taken again
// after it, the whole screen drawn again, and the trip being typed going on where it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "entry/entry.h"
#include "pty_terminal.h"
#include "screen_model.h"

namespace trek::e2e {
namespace {

using namespace std::chrono_literals;

/// The entry grid with the first part of a destination typed, each character a key.
ModelScreen gridWithTyped(const std::string& typed) {
  std::vector<std::string> keys;
  for (char c : typed) keys.emplace_back(1, c);
  return screenWhenKeysRunOut(addRecords, keys);
}

constexpr const char* kFirstPart = "main st";
constexpr const char* kRestOfTrip = ". depot\r11051993000123456000124000";

std::string typedTrip() {
  return logRecord("Main St. Depot", "11-05-1993", "00012345.6", "00012400.0", " 54.40039");
}

/// From the menu: Add Records and the first part of the destination, shown as typed.
void startTrip(PtyTerminal& t) {
  t.send("a");
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(4, 3).ch == U'_'; })) << t.dump();
  t.send(kFirstPart);
  ASSERT_TRUE(shows(t, gridWithTyped(kFirstPart)));
}

/// Types the rest of the trip into the field it was left in and saves it with N.
void finishTrip(PtyTerminal& t) {
  t.send(kRestOfTrip);
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
  EXPECT_EQ(t.text(4, 3, 14), "Main St. Depot");
  t.send("n");
  ASSERT_TRUE(shows(t, menuScreen()));
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), typedTrip());
}

/// What a shell might leave on the screen while the program is stopped.
constexpr const char* kShellLines = "\x1b[2J\x1b[H$ ls\r\nMILEAGE.TRK\r\n$ fg\r\n";

// SIGSTOP cannot be caught: the program finds out at the continue and takes the terminal again.
// SIGTSTP without a shell: the program's process group has no parent in its session, so the
// system drops the stop itself, and the program gives the terminal back and takes it again.
enum class Stop { kStopSignal, kTerminalStopWithoutAShell };

std::string stopName(Stop stop) {
  return stop == Stop::kStopSignal ? "StopThenContinue" : "TerminalStopWithoutAShell";
}

void PrintTo(Stop stop, std::ostream* os) { *os << stopName(stop); }

class JobControlStop : public ::testing::TestWithParam<Stop> {};

TEST_P(JobControlStop, RedrawsTheWholeScreenAndTypingGoesOnInTheSameField) {
  PtyOptions options;
  options.keepOutput = true;
  PtyTerminal t(options);
  reachMenu(t);
  startTrip(t);
  const size_t outputBefore = t.output().size();
  if (GetParam() == Stop::kStopSignal) {
    kill(t.pid(), SIGSTOP);
    ASSERT_TRUE(t.waitUntil([&] { return processState(t.pid()) == 'T'; }));
    t.scribble(kShellLines);
    kill(t.pid(), SIGCONT);
  } else {
    t.scribble(kShellLines);
    kill(t.pid(), SIGTSTP);
  }
  ASSERT_TRUE(shows(t, gridWithTyped(kFirstPart)));
  if (GetParam() == Stop::kTerminalStopWithoutAShell) {
    // The main screen back, and then the second screen again.
    const std::string after = t.output().substr(outputBefore);
    const size_t left = after.find("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos) << "the terminal was not given back";
    EXPECT_NE(after.find("\x1b[?1049h", left), std::string::npos) << "nor taken again";
  }
  finishTrip(t);
}

INSTANTIATE_TEST_SUITE_P(Signals, JobControlStop,
                         ::testing::Values(Stop::kStopSignal, Stop::kTerminalStopWithoutAShell),
                         [](const auto& info) { return stopName(info.param); });

// Taken again after a job stop, the terminal is the program's to give back once more: a crash
// then still puts back its screen, cursor and modes.
TEST(JobControl, ACrashAfterTheTerminalIsTakenAgainStillGivesItBack) {
  PtyOptions options;
  options.keepOutput = true;
  PtyTerminal t(options);
  reachMenu(t);
  const size_t outputBefore = t.output().size();
  kill(t.pid(), SIGTSTP);  // without a shell the system drops the stop
  ASSERT_TRUE(t.waitUntil([&] {
    const std::string after = t.output().substr(outputBefore);
    const size_t left = after.find("\x1b[?1049l");
    return left != std::string::npos && after.find("\x1b[?1049h", left) != std::string::npos;
  })) << "the terminal was not given back and taken again";
  ASSERT_TRUE(shows(t, menuScreen()));
  kill(t.pid(), SIGSEGV);
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  expectRestored(t);
}

TEST(JobControl, APauseDoesNotEndWhileTheProgramIsStopped) {
  const auto started = std::chrono::steady_clock::now();
  PtyTerminal t;
  ASSERT_TRUE(shows(t, titleScreen()));
  kill(t.pid(), SIGSTOP);
  ASSERT_TRUE(t.waitUntil([&] { return processState(t.pid()) == 'T'; }));
  const auto stopped = std::chrono::steady_clock::now();
  // Stopped for longer than the title's whole pause.
  t.drainFor(kTitlePause + 500ms);
  t.scribble(kShellLines);
  const auto continued = std::chrono::steady_clock::now();
  kill(t.pid(), SIGCONT);
  EXPECT_TRUE(titleThenMenuAfterTheRestOfItsPause(t, started, stopped, continued));
}

/// The words of `stty -a` output.
std::vector<std::string> sttyWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  std::istringstream in(text);
  while (in >> word) {
    if (!word.empty() && word.back() == ';') word.pop_back();
    words.push_back(word);
  }
  return words;
}

::testing::AssertionResult lineModesOn(const std::string& stty) {
  const std::vector<std::string> words = sttyWords(stty);
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost"}) {
    if (std::find(words.begin(), words.end(), mode) == words.end()) {
      return ::testing::AssertionFailure() << mode << " is off:\n" << stty;
    }
  }
  return ::testing::AssertionSuccess();
}

/// Kills the program at the end of the test should it still be there: the shell that started it
/// is killed with the terminal, and the program might be stopped.
struct ProgramGuard {
  pid_t pid = -1;
  ~ProgramGuard() {
    if (pid > 0 && processState(pid) != 0) kill(pid, SIGKILL);
  }
};

/// How the program is stopped in the shell, and how it is brought back: with fg at once, or
/// first continued in the background with bg, where it leaves the terminal to the shell and
/// stops itself again until fg. A program stopped by SIGSTOP still holds the terminal; continued
/// in the background it gives it back from there.
struct ShellStop {
  const char* name;
  int signal;
  bool backgroundFirst;
};

void PrintTo(const ShellStop& stop, std::ostream* os) { *os << stop.name; }

class JobControlInAShell : public ::testing::TestWithParam<ShellStop> {};

// dash leaves the terminal's modes as a stopped job left them (bash puts back its own), so only
// the program can give the shell a working terminal here.
TEST_P(JobControlInAShell, SuspendGivesTheTerminalBackAndFgTakesItAgain) {
  if (access("/bin/dash", X_OK) != 0) GTEST_SKIP() << "dash is not installed";
  PtyOptions options;
  options.command = {"/bin/dash", "-i"};
  options.env = {{"PS1", "jobshell$ "}, {"ENV", ""}};
  PtyTerminal t(options);
  const auto file = [&](const std::string& name) { return t.folder() + "/" + name; };
  // A line for the shell; its output goes into a file that appears whole.
  const auto atPrompt = [&](const std::string& command, const std::string& into) {
    // A line feed ends the line even while the terminal is left raw.
    t.send(command + " > out.tmp && mv out.tmp " + into + "\n");
    return t.waitUntil([&] { return fileExists(file(into)); });
  };
  ASSERT_TRUE(atPrompt("stty -a", "before.stty")) << t.dump();
  const std::string before = readFile(file("before.stty"));
  ASSERT_TRUE(lineModesOn(before));

  // The shell starts the program as a job of its own, through a shell that tells its pid.
  t.send("/bin/sh -c 'echo $$ > pid.tmp && mv pid.tmp trekwise.pid && exec \"$0\"' '" +
         programUnderTest() + "'\r");
  ASSERT_TRUE(t.waitUntil([&] { return fileExists(file("trekwise.pid")); })) << t.dump();
  ProgramGuard program{std::stoi(readFile(file("trekwise.pid")))};
  reachMenu(t);
  startTrip(t);

  kill(program.pid, GetParam().signal);
  ASSERT_TRUE(t.waitUntil([&] { return processState(program.pid) == 'T'; })) << t.dump();
  if (GetParam().signal == SIGTSTP) {
    ASSERT_TRUE(t.waitUntil([&] { return !t.altScreen(); })) << "the second screen is still on";
    expectRestored(t);
    ASSERT_TRUE(atPrompt("stty -a", "stopped.stty")) << t.dump();
    EXPECT_EQ(readFile(file("stopped.stty")), before);
  }

  if (GetParam().backgroundFirst) {
    t.send("bg\n");
    // Stopped again as a program that would read the terminal from the background, not by
    // writing to it (tty output), and not running on.
    int asked = 0;
    std::string jobs;
    ASSERT_TRUE(t.waitUntil([&] {
      const std::string name = "jobs" + std::to_string(++asked);
      if (!atPrompt("jobs", name)) return false;
      jobs = readFile(file(name));
      return jobs.find("Stopped (tty input)") != std::string::npos;
    })) << jobs
        << t.dump();
    ASSERT_TRUE(t.waitUntil([&] { return !t.altScreen(); })) << "the second screen is still on";
    expectRestored(t);
    ASSERT_TRUE(atPrompt("stty -a", "background.stty")) << t.dump();
    EXPECT_EQ(readFile(file("background.stty")), before);
  }

  t.send("fg\n");
  ASSERT_TRUE(shows(t, gridWithTyped(kFirstPart)));
  finishTrip(t);
  t.send("q");
  ASSERT_TRUE(shows(t, exitScreen()));
  t.send(" ");
  ASSERT_TRUE(t.waitUntil([&] {
    const char state = processState(program.pid);
    return state == 0 || state == 'Z';
  }));
  program.pid = -1;
  ASSERT_TRUE(atPrompt("stty -a", "after.stty")) << t.dump();
  EXPECT_EQ(readFile(file("after.stty")), before);
  expectRestored(t);

  t.send("exit\n");
  const int status = t.waitForExit();
  EXPECT_TRUE(WIFEXITED(status)) << status;
}

INSTANTIATE_TEST_SUITE_P(Dash, JobControlInAShell,
                         ::testing::Values(ShellStop{"TerminalStopThenFg", SIGTSTP, false},
                                           ShellStop{"TerminalStopThenBgThenFg", SIGTSTP, true},
                                           ShellStop{"StopSignalThenBgThenFg", SIGSTOP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trek::e2e
