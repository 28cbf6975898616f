// No trip lost and no hang in a hostile folder or terminal: logs that are not files, logs other
// copies reach by links or through a folder they cannot read, a terminal that takes no output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "as_nobody.h"
#include "e2e_support.h"
#include "pty_terminal.h"
#include "screen_model.h"

namespace trek::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

const std::string kDenied = " Permission Denied,  File in use or Read only!";
const std::string kNotAFile = " Not A Log File,  Must be a regular file!     ";

struct NotAFile {
  const char* name;
  bool asNobody;
  std::function<void(const std::string& log)> make;
  std::function<bool(const std::string& log)> unchanged;
};

void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.name; }

class LogThatIsNotAFile : public ::testing::TestWithParam<NotAFile> {};

// Nothing is read or written, nothing waits: each load, save and close-out is refused with its
// own message, and the program goes on and quits as usual.
TEST_P(LogThatIsNotAFile, IsRefusedAtEveryStepAndLeftAsItWas) {
  const NotAFile& c = GetParam();
  std::optional<AsNobody> nobody;
  if (c.asNobody && !nobody.emplace().whyNot().empty()) GTEST_SKIP() << nobody->whyNot();
  PtyOptions options = nobody ? nobody->options() : PtyOptions{};
  options.prepare = [&](const std::string& folder) { c.make(folder + "/MILEAGE.TRK"); };
  options.keepOutput = true;
  PtyTerminal t(options);
  expectLoadSaveAndCloseOutRefused(t, kNotAFile);
  t.send("q");
  expectFailureReport(t, kNotAFile);  // Quit tries the failed save once more
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  // The trip typed is in a rescue log of its own, and the user is told so.
  EXPECT_EQ(WEXITSTATUS(status), 3);
  expectRestored(t);
  const std::string log = t.folder() + "/MILEAGE.TRK";
  EXPECT_TRUE(c.unchanged(log));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(t.folder())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MILEAGE.SAV", "MILEAGE.TRK"}))
      << "nothing renamed, the rescue log made";
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.SAV"), trip("Intruder"));
  EXPECT_NE(t.output().find("1 trip could not be saved into MILEAGE.TRK (Not A Log File, Must be "
                            "a regular file!); the whole log was written to " +
                            t.folder() + "/MILEAGE.SAV\r\n"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LogThatIsNotAFile,
    ::testing::Values(
        NotAFile{"Fifo", false, [](const std::string& log) { mkfifo(log.c_str(), 0644); },
                 [](const std::string& log) { return fs::is_fifo(log); }},
        // As an ordinary user a FIFO it may only write to would block its open for ever.
        NotAFile{"WriteOnlyFifoAsNobody", true,
                 [](const std::string& log) { mkfifo(log.c_str(), 0222); },
                 [](const std::string& log) { return fs::is_fifo(log); }},
        NotAFile{"LinkToDevNull", false,
                 [](const std::string& log) { fs::create_symlink("/dev/null", log); },
                 [](const std::string& log) { return fs::read_symlink(log) == "/dev/null"; }},
        NotAFile{"Folder", false,
                 [](const std::string& log) {
                   fs::create_directory(log);
                   writeFile(log + "/inside", "kept");
                 },
                 [](const std::string& log) { return readFile(log + "/inside") == "kept"; }}),
    [](const auto& info) { return std::string(info.param.name); });

struct SecondCopyCase {
  const char* name;
  bool asNobody;
  /// Makes the second copy's folder lead to the first copy's log; empty: the same folder.
  std::function<void(const std::string& firstLog, const std::string& folder)> link;
};

void PrintTo(const SecondCopyCase& c, std::ostream* os) { *os << c.name; }

class SecondCopy : public ::testing::TestWithParam<SecondCopyCase> {};

// Two copies never both save into one file, whatever leads the second to it.
TEST_P(SecondCopy, IsRefusedTheFirstCopysLogAndCannotOverwriteIt) {
  const SecondCopyCase& c = GetParam();
  std::optional<AsNobody> nobody;
  if (c.asNobody && !nobody.emplace().whyNot().empty()) GTEST_SKIP() << nobody->whyNot();
  const std::string log = trip("First") + trip("Second");
  PtyOptions options = nobody ? nobody->options() : PtyOptions{};
  options.prepare = [&](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK", log);
    if (c.asNobody) {
      chmod((folder + "/MILEAGE.TRK").c_str(), 0666);
      chmod(folder.c_str(), 0333);  // the folder cannot be read, only entered and written
    }
  };
  PtyTerminal first(options);
  reachMenu(first);

  PtyOptions second = nobody ? nobody->options() : PtyOptions{};
  if (c.link) {
    second.prepare = [&](const std::string& folder) {
      c.link(first.folder() + "/MILEAGE.TRK", folder + "/MILEAGE.TRK");
    };
  } else {
    second.folder = first.folder();
  }
  PtyTerminal other(second);
  expectLoadSaveAndCloseOutRefused(other, kDenied);
  EXPECT_EQ(readFile(first.folder() + "/MILEAGE.TRK"), log);

  first.send("a");
  typeTrip(first, 4, "third");
  first.send("n");
  ASSERT_TRUE(shows(first, menuScreen()));
  EXPECT_EQ(readFile(first.folder() + "/MILEAGE.TRK"), log + trip("Third"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SecondCopy,
    ::testing::Values(SecondCopyCase{"SymlinkFromAnotherFolder", false,
                                     [](const std::string& log, const std::string& link) {
                                       fs::create_symlink(log, link);
                                     }},
                      SecondCopyCase{"HardLinkFromAnotherFolder", false,
                                     [](const std::string& log, const std::string& link) {
                                       fs::create_hard_link(log, link);
                                     }},
                      SecondCopyCase{"SameFolder", false, nullptr},
                      SecondCopyCase{"UnreadableFolderAsNobody", true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

class CloseOutWhileReviewing : public ::testing::TestWithParam<bool> {};

std::string monthFile(int month) {
  return std::string("MILEAGE.0") + (month < 10 ? "0" : "") + std::to_string(month);
}

// Copy A reviews another month and closes out MILEAGE.TRK: refused while copy B holds it,
// renamed when nobody does; either way A keeps the reviewed month, and a copy that reviews it
// next is refused.
TEST_P(CloseOutWhileReviewing, KeepsTheReviewedMonthHeld) {
  const bool otherHoldsTheLog = GetParam();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int thisMonth = local.tm_mon + 1;
  const int reviewed = thisMonth % 12 + 1;  // never the month being closed
  const std::string log = trip("Open month");
  const std::string month = trip("Reviewed");
  PtyOptions options;
  options.prepare = [&](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK", log);
    writeFile(folder + "/" + monthFile(reviewed), month);
  };
  PtyTerminal a(options);
  reachMenu(a);
  a.send("r");
  ASSERT_TRUE(showsText(a, 21, 30, " Month? 1 through 12 "));
  a.send(std::to_string(reviewed) + "\r");
  ASSERT_TRUE(shows(a, menuScreen()));

  PtyOptions same;
  same.folder = a.folder();
  std::unique_ptr<PtyTerminal> b;
  if (otherHoldsTheLog) {
    b = std::make_unique<PtyTerminal>(same);
    reachMenu(*b);  // B has loaded MILEAGE.TRK and holds it
  }
  a.send("c");
  if (otherHoldsTheLog) {
    expectFailureReport(a, kDenied);
    EXPECT_EQ(readFile(a.folder() + "/MILEAGE.TRK"), log);
    EXPECT_FALSE(fileExists(a.folder() + "/" + monthFile(thisMonth)));
  } else {
    ASSERT_TRUE(a.waitUntil([&] { return fileExists(a.folder() + "/" + monthFile(thisMonth)); }));
    EXPECT_EQ(readFile(a.folder() + "/" + monthFile(thisMonth)), log);
  }
  ASSERT_TRUE(shows(a, menuScreen()));

  // A third copy's review of the month A holds is refused, and its save cannot go there.
  PtyTerminal c(same);
  if (otherHoldsTheLog) {
    ASSERT_TRUE(shows(c, titleScreen()));
    c.send(" ");
    expectFailureReport(c, kDenied);  // B's MILEAGE.TRK
    ASSERT_TRUE(shows(c, menuScreen()));
  } else {
    reachMenu(c);
  }
  c.send("r");
  ASSERT_TRUE(showsText(c, 21, 30, " Month? 1 through 12 "));
  c.send(std::to_string(reviewed) + "\r");
  expectFailureReport(c, kDenied);
  ASSERT_TRUE(shows(c, menuScreen()));
  EXPECT_EQ(readFile(a.folder() + "/" + monthFile(reviewed)), month);

  // A goes on with its month.
  a.send("a");
  typeTrip(a, 4, "added");
  a.send("n");
  ASSERT_TRUE(shows(a, menuScreen()));
  EXPECT_EQ(readFile(a.folder() + "/" + monthFile(reviewed)), month + trip("Added"));
}

INSTANTIATE_TEST_SUITE_P(OtherCopy, CloseOutWhileReviewing, ::testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "HoldsTheLog" : "HoldsNothing");
                         });

class StalledTerminal : public ::testing::TestWithParam<int> {};

/// The bytes a process has read through its read calls, the terminal's keys among them.
long long bytesReadBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long long value = -1;
  while (io >> field >> value) {
    if (field == "rchar:") return value;
  }
  return -1;
}

/// The keys that wait at the process's terminal for it to read them, or -1 when that cannot be
/// told.
int keysWaitingFor(pid_t pid) {
  const std::string terminal = "/proc/" + std::to_string(pid) + "/fd/0";
  const int fd = open(terminal.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int waiting = -1;
  if (ioctl(fd, FIONREAD, &waiting) != 0) waiting = -1;
  close(fd);
  return waiting;
}

// The finished trips reach the disk at a stop even when the terminal has stopped taking output
// (a stalled link), and the program still ends, soon, giving the terminal its modes back.
TEST_P(StalledTerminal, StopSavesTheTripsAtOnceAndTheProgramEnds) {
  const int signal = GetParam();
  PtyTerminal t;
  reachMenu(t);
  t.send("a");
  typeTrip(t, 4, "first");
  t.send("y");
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(5, 3).ch == U'_'; })) << t.dump();

  // Keys that redraw the field over and over, far more output than the terminal holds. Keys
  // that come together are drawn as one frame, so each goes once the program has read the one
  // before, until the program's output has filled the terminal and the program waits for it to
  // take more; then many more come at once.
  t.setReading(false);
  int unread = 0;
  for (int i = 0; i < 40000; ++i) {
    const long long before = bytesReadBy(t.pid());
    t.send(i % 2 ? "\x7f" : "x");
    const auto sent = SteadyClock::now();
    bool stalled = false;
    while (!stalled && bytesReadBy(t.pid()) == before) {
      ASSERT_LT(SteadyClock::now() - sent, kDeadline) << "the program took no key";
      ioctl(t.masterForTest(), FIONREAD, &unread);
      // A key not taken for a while with the terminal full: the program waits for the terminal
      // (or is only slow, which does no harm: the keys below fill the terminal all the same).
      stalled = unread >= 4000 && SteadyClock::now() - sent > 200ms;
      usleep(100);
    }
    if (stalled) break;
  }
  std::string keys;
  for (int i = 0; i < 6000; ++i) keys += "x\x7f";
  t.send(keys);
  // The terminal is full once the program's output waits unread, and the program is held up in
  // it once keys wait unread at its end too (as it once was, stuck in a write).
  ASSERT_TRUE(t.waitUntil([&] {
    ioctl(t.masterForTest(), FIONREAD, &unread);
    return unread >= 4000 && keysWaitingFor(t.pid()) > 0;
  })) << unread;
  const std::string log = t.folder() + "/MILEAGE.TRK";
  ASSERT_EQ(readFile(log), "");

  const auto stop = SteadyClock::now();
  kill(t.pid(), signal);
  const bool saved = t.waitUntil([&] { return readFile(log) == trip("First"); });
  const auto savedAfter = SteadyClock::now() - stop;
  EXPECT_TRUE(saved) << "nothing saved while the terminal takes nothing";
  // The exit waits for the terminal a while, but not for ever.
  const int status = t.waitForExit();
  const auto endedAfter = SteadyClock::now() - stop;
  std::printf("stalled terminal, signal %d: saved after %lld ms, ended after %lld ms\n", signal,
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(savedAfter).count()),
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(endedAfter).count()));
  ASSERT_TRUE(WIFEXITED(status)) << "still running: " << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
  EXPECT_EQ(readFile(log), trip("First"));
  const struct termios before = t.modesAtStart();
  const struct termios now = t.modesNow();
  EXPECT_EQ(now.c_lflag, before.c_lflag) << "echo and line mode";
  EXPECT_EQ(now.c_iflag, before.c_iflag);
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return info.param == SIGTERM ? "Term" : "HangUp";
                         });

}  // namespace
}  // namespace trek::e2e
