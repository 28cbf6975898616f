// The printer in a real terminal: a file past its size limit, a FIFO nobody reads, and a stop
// while a print command holds the report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "as_nobody.h"
#include "e2e_support.h"
#include "pty_terminal.h"
#include "screen_model.h"

namespace trek::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kPrinterFailure = " Printer Error,  Check printer and setting!   ";

long long millisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

/// Quits from the menu and checks that the program ended well.
void quitAndExpectRestored(PtyTerminal& t) {
  t.send("q");
  ASSERT_TRUE(shows(t, exitScreen()));
  t.send(" ");
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectRestored(t);
}

/// Waits for count printer failure reports, one after another, each with its bell (counted
/// from bellsBefore), and ends each one's pause with a key that would quit at the menu were it not
/// taken. Reports that follow each other are told apart by their bells: the erase of one and the
/// message of the next can reach the terminal together.
void takePrinterFailures(PtyTerminal& t, int count, int bellsBefore) {
  for (int i = 1; i <= count; ++i) {
    ASSERT_TRUE(t.waitUntil([&] {
      return t.bells() == bellsBefore + i && t.text(25, 17, 46) == kPrinterFailure;
    })) << "report "
        << i << ", bells " << t.bells() - bellsBefore << "\n"
        << t.dump();
    expectCell(t, 25, 17, U' ', 4, 7);
    expectCell(t, 25, 62, U' ', 4, 7);
    t.send("q");
  }
  ASSERT_TRUE(shows(t, menuScreen()));
  EXPECT_EQ(t.bells(), bellsBefore + count);
}

/// The report of an empty log, as the printer gets it.
std::string emptyLogReport() {
  const std::string rule(80, '-');
  return "                     Mileage Report for Period Ending: " + today() + "\r\n" + rule +
         "\r\n"
         "     Destination                       Date       Start       End        Total\r\n"
         "\r\n" +
         rule +
         "\r\n"
         "                          Total Mileage:  0.0\r\n";
}

TEST(Printer, FileSizeLimitFailsTheLinesPastItOnceAndTheProgramGoesOn) {
  PtyOptions options;
  options.inChild = [] {
    struct rlimit limit = {300, 300};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  PtyTerminal t(options);
  reachMenu(t);
  const int bellsBefore = t.bells();
  t.send("p");
  // 67 + 82 + 80 + 2 bytes for the heading, the rule, the column header and the empty line;
  // the second rule gets 69 of its 82 to the limit, and the total line none: two lines fail
  // one after the other, one fault, one report.
  takePrinterFailures(t, 1, bellsBefore);
  t.drainFor(500ms);
  EXPECT_EQ(t.bells(), bellsBefore + 1);
  EXPECT_EQ(readFile(t.folder() + "/PRINTER.TXT"), emptyLogReport().substr(0, 300));
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), "");
  quitAndExpectRestored(t);
}

std::string trips(int count) {
  std::string log;
  for (int i = 1; i <= count; ++i) {
    log += logRecord("Customer " + std::to_string(i), "11-05-1993", "00012345.6", "00012400.0",
                     " 54.40039");
  }
  return log;
}

TEST(Printer, FifoNobodyReadsIsOneFailureAndTheMenuComesBack) {
  const std::string log = trips(3);
  PtyOptions options;
  options.env = {{"TREKWISE_PRINTER", "printer.fifo"}};
  options.prepare = [&](const std::string& folder) {
    ASSERT_EQ(mkfifo((folder + "/printer.fifo").c_str(), 0644), 0);
    writeFile(folder + "/MILEAGE.TRK", log);
  };
  PtyTerminal t(options);
  reachMenu(t);
  const int bellsBefore = t.bells();
  const auto start = Clock::now();
  t.send("p");
  ASSERT_TRUE(showsText(t, 25, 17, kPrinterFailure));
  std::printf("printer failure shown %lld ms after P\n", millisecondsSince(start));
  takePrinterFailures(t, 1, bellsBefore);
  struct stat st {};
  ASSERT_EQ(stat((t.folder() + "/printer.fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), log);
  quitAndExpectRestored(t);
}

/// A full log: 2,000 trips.
std::string fullLog() { return trips(2000); }

TEST(Printer, UnreachablePrinterIsOneFailureForA2000RecordReport) {
  PtyOptions options;
  options.env = {{"TREKWISE_PRINTER", "no-such-folder/report.prn"}};
  options.prepare = [](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK", fullLog());
  };
  PtyTerminal t(options);
  reachMenu(t);
  const int bellsBefore = t.bells();
  const auto start = Clock::now();
  t.send("p");
  ASSERT_TRUE(showsText(t, 25, 17, kPrinterFailure));
  const long long shown = millisecondsSince(start);
  // Every one of the 2,006 lines is tried and fails; the report is shown once, and its pause
  // is the only wait: left alone, the menu comes back after that one pause.
  ASSERT_TRUE(shows(t, menuScreen()));
  const long long back = millisecondsSince(start);
  t.drainFor(1s);
  EXPECT_EQ(t.bells(), bellsBefore + 1);
  std::printf(
      "unreachable printer, 2,000 records: %d failure report(s), shown %lld ms after P, "
      "menu back %lld ms after P with nothing pressed\n",
      t.bells() - bellsBefore, shown, back);
  EXPECT_FALSE(fileExists(t.folder() + "/no-such-folder"));

  // The same with a key to end the pause.
  const auto again = Clock::now();
  t.send("p");
  takePrinterFailures(t, 1, bellsBefore + 1);
  std::printf("  with a key at the report: menu back %lld ms after P\n", millisecondsSince(again));
  t.drainFor(500ms);
  EXPECT_EQ(t.bells(), bellsBefore + 2);
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), fullLog());
  quitAndExpectRestored(t);
}

// A log that cannot be written needs another user than root.
TEST(Printer, ReadOnlyLogOf2000RecordsIsOneFailureAtItsSaveAsNobody) {
  AsNobody nobody;
  if (!nobody.whyNot().empty()) GTEST_SKIP() << nobody.whyNot();
  const std::string log = fullLog();
  PtyOptions options = nobody.options();
  options.prepare = [&](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK", log);
    chmod((folder + "/MILEAGE.TRK").c_str(), 0444);
  };
  PtyTerminal t(options);
  reachMenu(t);
  const int bellsBefore = t.bells();
  // Add Records on a full log: the refusal, then the save of all 2,000 records.
  t.send("a");
  const std::string full = " Log Full,  Close out the month to go on!     ";
  ASSERT_TRUE(showsText(t, 25, 17, full));
  const auto start = Clock::now();
  t.send("x");  // ends the refusal's pause; the save starts
  const std::string unwritable = " Disk Error,  The file could not be written!  ";
  ASSERT_TRUE(showsText(t, 25, 17, unwritable));
  const long long shown = millisecondsSince(start);
  ASSERT_TRUE(shows(t, menuScreen()));
  const long long back = millisecondsSince(start);
  t.drainFor(1s);
  // The refusal's bell and one failure report.
  EXPECT_EQ(t.bells(), bellsBefore + 2);
  std::printf(
      "read-only log, 2,000 records: %d failure report(s) at the save, shown %lld ms "
      "after the save began, menu back %lld ms after it with nothing pressed\n",
      t.bells() - bellsBefore - 1, shown, back);

  // Again, with a key to end the report's pause.
  t.send("a");
  ASSERT_TRUE(showsText(t, 25, 17, full));
  const auto again = Clock::now();
  t.send("x");
  expectFailureReport(t, unwritable);
  ASSERT_TRUE(shows(t, menuScreen()));
  std::printf("  with a key at the report: menu back %lld ms after the save began\n",
              millisecondsSince(again));
  t.drainFor(500ms);
  EXPECT_EQ(t.bells(), bellsBefore + 4);
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), log);
  quitAndExpectRestored(t);
}

/// A fresh folder of the test's own, so that a setting can name a file in it by its full path;
/// removed with everything in it afterwards.
class OwnFolder {
 public:
  OwnFolder() {
    char name[] = "/tmp/trekwise-e2e-own-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~OwnFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

enum class Link { kNone, kSymbolic, kHard };

struct LogPrinterCase {
  const char* name;
  const char* setting;  ///< TREKWISE_PRINTER; empty: unset, so PRINTER.TXT
  bool fullPath;        ///< the setting is a name in the program's folder, given by its full path
  Link link;            ///< a link to MILEAGE.TRK made as linkName
  const char* linkName;
};

void PrintTo(const LogPrinterCase& c, std::ostream* os) { *os << c.name; }

class PrinterLeadingToALog : public ::testing::TestWithParam<LogPrinterCase> {};

TEST_P(PrinterLeadingToALog, IsOneFailureAndTheLogsStayAsTheyWere) {
  const LogPrinterCase& c = GetParam();
  OwnFolder own;
  ASSERT_FALSE(own.path().empty());
  const std::string log = trips(3);
  const std::string closed =
      logRecord("Closed Month", "03-14-1993", "00001000.0", "00001012.5", " 12.5");
  PtyOptions options;
  options.folder = own.path();
  const std::string setting = c.fullPath ? own.path() + "/" + c.setting : std::string(c.setting);
  options.env = {{"TREKWISE_PRINTER", setting}};
  options.prepare = [&](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK", log);
    writeFile(folder + "/MILEAGE.003", closed);
    const std::string trk = folder + "/MILEAGE.TRK", linked = folder + "/" + c.linkName;
    if (c.link == Link::kSymbolic) {
      ASSERT_EQ(symlink("MILEAGE.TRK", linked.c_str()), 0);
    }
    if (c.link == Link::kHard) {
      ASSERT_EQ(link(trk.c_str(), linked.c_str()), 0);
    }
  };
  PtyTerminal t(options);
  reachMenu(t);
  // Neither log may be opened for writing, let alone changed.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  const uint32_t changes = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
  ASSERT_GE(inotify_add_watch(watch, (own.path() + "/MILEAGE.TRK").c_str(), changes), 0);
  ASSERT_GE(inotify_add_watch(watch, (own.path() + "/MILEAGE.003").c_str(), changes), 0);
  const int bellsBefore = t.bells();
  t.send("p");
  takePrinterFailures(t, 1, bellsBefore);
  t.drainFor(500ms);
  EXPECT_EQ(t.bells(), bellsBefore + 1);
  EXPECT_EQ(readFile(own.path() + "/MILEAGE.TRK"), log);
  EXPECT_EQ(readFile(own.path() + "/MILEAGE.003"), closed);
  char events[4096];
  EXPECT_EQ(read(watch, events, sizeof events), -1) << "a log was opened for writing or changed";
  close(watch);
  // The report went nowhere else either.
  if (*c.setting != '\0') {
    EXPECT_FALSE(fileExists(own.path() + "/PRINTER.TXT"));
  }
  quitAndExpectRestored(t);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PrinterLeadingToALog,
    ::testing::Values(
        LogPrinterCase{"LogsFullPath", "MILEAGE.TRK", true, Link::kNone, ""},
        LogPrinterCase{"RelativePath", "./MILEAGE.TRK", false, Link::kNone, ""},
        LogPrinterCase{"SymbolicLink", "report.prn", false, Link::kSymbolic, "report.prn"},
        LogPrinterCase{"HardLink", "report.prn", false, Link::kHard, "report.prn"},
        LogPrinterCase{"ClosedMonth", "MILEAGE.003", false, Link::kNone, ""},
        LogPrinterCase{"PrinterFileLinkedToTheLog", "", false, Link::kSymbolic, "PRINTER.TXT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Printer, CommandCannotWriteOnTheScreenThroughTheTerminal) {
  PtyOptions options;
  // The status of the write to the terminal goes to a file the test waits for.
  options.env = {{"TREKWISE_PRINTER",
                  "|cat > /dev/null; echo hello > /dev/tty; echo $? > tty.status.new; "
                  "mv tty.status.new tty.status"}};
  PtyTerminal t(options);
  reachMenu(t);
  const int bellsBefore = t.bells();
  t.send("p");
  const std::string status = t.folder() + "/tty.status";
  ASSERT_TRUE(t.waitUntil([&] { return fileExists(status); })) << t.dump();
  EXPECT_NE(readFile(status), "0\n") << "the command opened the terminal";
  // Whatever it could have written was written before its status: it is on the screen now.
  t.drainFor(300ms);
  EXPECT_EQ(t.dump().find("hello"), std::string::npos) << t.dump();
  ASSERT_TRUE(shows(t, menuScreen()));
  EXPECT_EQ(t.dump().find("hello"), std::string::npos) << t.dump();
  EXPECT_EQ(t.bells(), bellsBefore);  // the command read the whole report and ended well
  quitAndExpectRestored(t);
}

/// The processes still running whose command line has mark as one of its words (one that
/// has ended has no command line, even while no one has reaped it).
std::vector<pid_t> runningNaming(const std::string& mark) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string words = readFile(entry.path() / "cmdline");
    std::replace(words.begin(), words.end(), '\0', ' ');
    if ((" " + words).find(" " + mark + " ") != std::string::npos) {
      found.push_back(std::stoi(name));
    }
  }
  return found;
}

/// Whether the pipe the process reads is within a page of full.
bool inputPipeNearlyFull(pid_t pid) {
  const std::string input = "/proc/" + std::to_string(pid) + "/fd/0";
  const int fd = open(input.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int waiting = 0;
  const int size = fcntl(fd, F_GETPIPE_SZ);
  const bool pipe = ioctl(fd, FIONREAD, &waiting) == 0 && size > 0;
  close(fd);
  return pipe && waiting > 0 && waiting >= size - 4096;
}

struct StopCase {
  const char* name;
  /// The command, with %s where a word that no other process has goes (the number of seconds
  /// it sleeps): the test finds the command's processes by it, even while another run of the
  /// tests on the same machine runs this test too.
  const char* command;
  /// The command closes its input: the report is given up and its failure shown. Otherwise
  /// the command takes nothing and the printer waits on a full pipe.
  bool closesItsInput;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopWhilePrinting : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopWhilePrinting, EndsTheProgramAtOnceAndLeavesNoCommandBehind) {
  const StopCase& c = GetParam();
  const std::string mark = std::to_string(1000000 + getpid());
  std::string command = c.command;
  command.replace(command.find("%s"), 2, mark);
  const std::string log = trips(1000);  // 79,000 bytes of report: more than a pipe holds
  PtyOptions options;
  options.env = {{"TREKWISE_PRINTER", "|" + command}};
  options.prepare = [&](const std::string& folder) { writeFile(folder + "/MILEAGE.TRK", log); };
  PtyTerminal t(options);
  reachMenu(t);
  t.send("p");
  if (c.closesItsInput) {
    ASSERT_TRUE(showsText(t, 25, 17, kPrinterFailure));
    // The report was given up, and the command ended, before its failure was shown.
    EXPECT_TRUE(runningNaming(mark).empty());
  } else {
    pid_t reader = -1;
    ASSERT_TRUE(t.waitUntil([&] {
      for (pid_t p : runningNaming(mark)) {
        if (inputPipeNearlyFull(p)) reader = p;
      }
      return reader > 0;
    })) << t.dump();
    // Out of the terminal's process group, the hang-up that group gets when the program ends
    // does not reach the command: only the program ends it.
    EXPECT_NE(getpgid(reader), getpgid(t.pid()));
  }

  const auto start = Clock::now();
  kill(t.pid(), SIGTERM);
  // At once: the program does not wait for the command to take its report or to end, which it
  // never would. It takes some milliseconds; five seconds are plenty even on a busy machine.
  const int status = t.waitForExit(5s);
  std::printf("%s: ended %lld ms after SIGTERM\n", c.name, millisecondsSince(start));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  expectRestored(t);
  EXPECT_TRUE(t.waitUntil([&] { return runningNaming(mark).empty(); }))
      << "left running: " << runningNaming(mark).size();
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), log);
}

INSTANTIATE_TEST_SUITE_P(Commands, StopWhilePrinting,
                         ::testing::Values(StopCase{"ClosesItsInput", "exec sleep %s <&-", true},
                                           StopCase{"NeverReads", "sleep %s", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trek::e2e
