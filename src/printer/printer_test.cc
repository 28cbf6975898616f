// The real printer on files and commands, and printLine on the program-wide printer.
#include "printer/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "support/console/memory_console.h"
#include "support/printer/recording_printer.h"
#include "system/wait.h"

namespace trek {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Polls until done() holds or a minute has gone by, which only a stalled machine would need.
template <typename Done>
bool eventually(Done done) {
  for (const auto end = Clock::now() + 60s; Clock::now() < end; usleep(1000)) {
    if (done()) return true;
  }
  return done();
}

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("trekwise-printer-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    useConsole(&con);
    unsetenv("TREKWISE_PRINTER");
  }
  void TearDown() override {
    clearPendingStop();
    setPrinterLogGuard(nullptr);
    usePrinter(nullptr);
    unsetenv("TREKWISE_PRINTER");
    fs::remove_all(dir);
  }
  /// A command line that first writes its shell's process id, which is also its process
  /// group's, to the file "group" (read back by group()), then runs command.
  std::string telling(const std::string& command) const {
    return "|echo $$ > '" + (dir / "group").string() + "'; " + command;
  }
  /// The process group telling() wrote, once the shell has written it.
  pid_t group() const {
    std::string s;
    if (eventually([&] {
          s = contents(dir / "group");
          return !s.empty() && s.back() == '\n';
        })) {
      return std::stoi(s);
    }
    ADD_FAILURE() << "the command did not say its process group";
    return -1;
  }
  fs::path dir;
  MemoryConsole con;
};

/// The processes of the group that are still running (an ended one whose parent has gone may
/// stay a zombie for a while; it runs nothing).
int runningInGroup(pid_t group) {
  int running = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = contents(entry.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0, pgrp = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) != 3) continue;
    running += pgrp == group && state != 'Z';
  }
  return running;
}

/// What a send told, one letter a telling: s for lines sent, f for a line failed.
struct Telling : Printer::Outcome {
  std::string told;
  void linesSent() override { told += 's'; }
  void lineFailed() override { told += 'f'; }
};

/// Sends lines to p; what the send told.
std::string told(Printer& p, std::string_view lines) {
  Telling outcome;
  p.send(lines, outcome);
  return outcome.told;
}

TEST_F(PrinterTest, ReportGoesToThePrinterInOneSendAtItsEndEachLineEndedByCrLf) {
  RecordingPrinter rec;
  usePrinter(&rec);
  // Lines of 98 characters, 100 bytes with their line ends: 200,000 bytes, far more than the
  // room first made for them. Every other one is set out in place.
  std::vector<std::string> expected;
  for (int i = 0; i < 2000; ++i) {
    std::string line(98, static_cast<char>('a' + i % 26));
    line.replace(0, std::to_string(i).size(), std::to_string(i));
    if (i % 2 == 0) {
      printLine(line);
    } else {
      char* room = printedLineRoom(line.size());
      std::memcpy(room, line.data(), line.size());
      endPrintedLine(room + line.size());
    }
    expected.push_back(line + "\r\n");
  }
  printLine("");
  expected.push_back("\r\n");
  EXPECT_TRUE(rec.sends().empty());  // kept until the report ends
  finishPrinting();
  EXPECT_EQ(rec.sends(), std::vector<size_t>{200002});
  EXPECT_EQ(rec.sent(), expected);
  EXPECT_EQ(rec.finishes(), 1);
  EXPECT_EQ(con.bells(), 0);
}

struct LimitCase {
  rlim_t limit;
  std::string told;
  size_t kept;
};

TEST_F(PrinterTest, WriteThatFailsPartWayFailsItsLineAndGoesOnWithTheNextNeverTwice) {
  // Five lines of 100 bytes in one send, to a file that takes only limit bytes: a short
  // write, then the rest from the first byte not taken, which fails; the line it is in
  // fails, and each line after it is tried on its own.
  std::string lines;
  for (char c = 'a'; c <= 'e'; ++c) lines += std::string(98, c) + "\r\n";
  const LimitCase cases[] = {
      {300, "sff", 300},  // lines 1 to 3 go; 4 and 5 fail
      {350, "sff", 350},  // line 4 gets half its bytes to the file, and is not sent again
      {1000, "s", 500},
      {0, "fffff", 0},  // a file in a folder that is not there: each of the five fails
  };
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  struct rlimit kept {};
  getrlimit(RLIMIT_FSIZE, &kept);
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.limit);
    const fs::path file = dir / ("limited" + std::to_string(c.limit));
    SystemPrinter p(c.limit == 0 ? (dir / "no-folder" / "x").string() : file.string());
    Telling outcome;
    struct rlimit limit = {c.limit, kept.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    p.send(lines, outcome);
    setrlimit(RLIMIT_FSIZE, &kept);
    p.finish();
    EXPECT_EQ(outcome.told, c.told);
    if (c.limit != 0) {
      EXPECT_EQ(contents(file), lines.substr(0, c.kept));
    }
  }
  sigaction(SIGXFSZ, &before, nullptr);
}

TEST_F(PrinterTest, SigpipeIsIgnoredWhileACommandPrintsAReport) {
  auto pipeAction = [] {
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    return now.sa_handler;
  };
  SystemPrinter p("|cat > /dev/null");
  EXPECT_EQ(pipeAction(), SIG_DFL);
  ASSERT_EQ(told(p, "one\r\n"), "s");
  EXPECT_EQ(pipeAction(), SIG_IGN);  // from the first line
  ASSERT_EQ(told(p, "two\r\n"), "s");
  EXPECT_EQ(pipeAction(), SIG_IGN);
  EXPECT_TRUE(p.finish());
  EXPECT_EQ(pipeAction(), SIG_DFL);  // to the end of the report
  // A report given up gives it back as well.
  SystemPrinter gone("|exec 0<&-; sleep 0.1");
  const std::string line(1000, 'x');
  eventually([&] { return told(gone, line) != "s"; });
  EXPECT_TRUE(gone.abandoned());
  EXPECT_EQ(pipeAction(), SIG_DFL);
  gone.finish();
  // A file, which never raises it, leaves it alone.
  SystemPrinter file((dir / "report.prn").string());
  ASSERT_EQ(told(file, "one\r\n"), "s");
  EXPECT_EQ(pipeAction(), SIG_DFL);
  EXPECT_TRUE(file.finish());
}

TEST_F(PrinterTest, FileIsAppendedToReportAfterReport) {
  const fs::path file = dir / "report.txt";
  { std::ofstream(file, std::ios::binary) << "kept\n"; }
  SystemPrinter p(file.string());
  EXPECT_EQ(told(p, "one\r\n"), "s");
  EXPECT_EQ(told(p, "\xba two\r\n"), "s");
  EXPECT_TRUE(p.finish());
  EXPECT_EQ(told(p, "three\r\n"), "s");
  EXPECT_TRUE(p.finish());
  // Code 186 is the double vertical line, U+2551, three bytes in UTF-8.
  EXPECT_EQ(contents(file), "kept\none\r\n\xe2\x95\x91 two\r\nthree\r\n");
}

// Codes 128 to 255 and the glyphs of code page 437 they stand for, in UTF-8.
const std::string kHigh = "\x80\x82\x9e\xba\xdb\xe1\xff";
const std::string kHighInUtf8 =
    "\xc3\x87"      // 128, C with cedilla, U+00C7
    "\xc3\xa9"      // 130, e with acute, U+00E9
    "\xe2\x82\xa7"  // 158, peseta sign, U+20A7
    "\xe2\x95\x91"  // 186, double vertical line, U+2551
    "\xe2\x96\x88"  // 219, full block, U+2588
    "\xc3\x9f"      // 225, sharp s, U+00DF
    "\xc2\xa0";     // 255, no-break space, U+00A0

TEST_F(PrinterTest, FileAndCommandGetUtf8AndADeviceTheCodePageBytes) {
  const fs::path file = dir / "file.prn";
  SystemPrinter toFile(file.string());
  ASSERT_EQ(told(toFile, "Caf" + kHigh + "\r\n"), "s");
  EXPECT_TRUE(toFile.finish());
  EXPECT_EQ(contents(file), "Caf" + kHighInUtf8 + "\r\n");

  const fs::path piped = dir / "piped.prn";
  SystemPrinter toCommand("|cat > '" + piped.string() + "'");
  ASSERT_EQ(told(toCommand, kHigh + "\r\n"), "s");
  EXPECT_TRUE(toCommand.finish());
  EXPECT_EQ(contents(piped), kHighInUtf8 + "\r\n");

  // A device under /dev/: the file behind a descriptor, opened again by its /dev/fd name.
  const fs::path behind = dir / "device.prn";
  const int fd = ::open(behind.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  SystemPrinter toDevice("/dev/fd/" + std::to_string(fd));
  ASSERT_EQ(told(toDevice, "Caf" + kHigh + "\r\n"), "s");
  EXPECT_TRUE(toDevice.finish());
  ::close(fd);
  EXPECT_EQ(contents(behind), "Caf" + kHigh + "\r\n");
}

TEST_F(PrinterTest, SettingThatStartsWithTildeSlashIsInTheHomeFolder) {
  const char* home = std::getenv("HOME");
  const std::string kept = home ? home : "";
  setenv("HOME", dir.c_str(), 1);
  EXPECT_EQ(SystemPrinter::destinationFor("~/reports.prn"), dir.string() + "/reports.prn");
  EXPECT_EQ(SystemPrinter::destinationFor("~/"), dir.string() + "/");
  // Only a leading "~/" is the home folder, as in a shell.
  EXPECT_EQ(SystemPrinter::destinationFor("~reports.prn"), "~reports.prn");
  EXPECT_EQ(SystemPrinter::destinationFor("~root/reports.prn"), "~root/reports.prn");
  EXPECT_EQ(SystemPrinter::destinationFor("reports/~/x"), "reports/~/x");
  EXPECT_EQ(SystemPrinter::destinationFor("|cat > ~/x"), "|cat > ~/x");  // the shell's own

  setenv("TREKWISE_PRINTER", "~/reports.prn", 1);
  printLine("home");
  finishPrinting();
  EXPECT_EQ(contents(dir / "reports.prn"), "home\r\n");
  EXPECT_FALSE(fs::exists("~"));
  EXPECT_EQ(con.bells(), 0);

  // HOME unset: the user's own entry, as a shell has it.
  unsetenv("HOME");
  const struct passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(SystemPrinter::destinationFor("~/reports.prn"),
            std::string(user->pw_dir) + "/reports.prn");
  if (home) {
    setenv("HOME", kept.c_str(), 1);
  }
}

TEST_F(PrinterTest, SettingChoosesWhereLinesGo) {
  EXPECT_EQ(SystemPrinter::destinationFor(nullptr), "PRINTER.TXT");
  EXPECT_EQ(SystemPrinter::destinationFor(""), "PRINTER.TXT");
  EXPECT_EQ(SystemPrinter::destinationFor("|lp"), "|lp");

  // Unset: PRINTER.TXT in the current folder.
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  printLine("unset");
  finishPrinting();
  fs::current_path(before);
  EXPECT_EQ(contents(dir / "PRINTER.TXT"), "unset\r\n");

  // A path, read afresh at the start of each report.
  const fs::path file = dir / "kept.prn";
  setenv("TREKWISE_PRINTER", file.c_str(), 1);
  printLine("set");
  finishPrinting();
  setenv("TREKWISE_PRINTER", ("|cat >> '" + file.string() + "'").c_str(), 1);
  printLine("piped");
  finishPrinting();
  EXPECT_EQ(contents(file), "set\r\npiped\r\n");
  EXPECT_EQ(con.bells(), 0);
}

TEST_F(PrinterTest, CommandGetsTheReportOnItsStandardInput) {
  const fs::path file = dir / "spooled";
  SystemPrinter p("|cat > '" + file.string() + "'");
  std::string expected;
  for (int i = 0; i < 2000; ++i) {  // more than a pipe holds, in one send
    expected += "line " + std::to_string(i) + std::string(70, '.') + "\r\n";
  }
  EXPECT_EQ(told(p, expected), "s");
  EXPECT_TRUE(p.finish());
  EXPECT_EQ(contents(file), expected);
}

TEST_F(PrinterTest, CommandThatFailsIsAFailedReport) {
  SystemPrinter p("|cat > /dev/null; exit 3");
  EXPECT_EQ(told(p, "x\r\n"), "s");
  EXPECT_FALSE(p.finish());
  SystemPrinter missing("|trekwise-no-such-command");
  told(missing, "x\r\n");  // may still fit into the pipe
  EXPECT_FALSE(missing.finish());
}

TEST_F(PrinterTest, CommandThatHasClosedItsInputGivesUpTheReportWithoutEndingTheProgram) {
  const fs::path flag = dir / "gone";
  // It reads the first line, so that one always goes, then closes its input.
  SystemPrinter p("|read first; exec 0<&-; touch '" + flag.string() + "'");
  EXPECT_EQ(told(p, "first\r\n"), "s");
  ASSERT_TRUE(eventually([&] { return fs::exists(flag); }));
  EXPECT_FALSE(p.abandoned());
  EXPECT_EQ(told(p, "second\r\n"), "f");
  EXPECT_TRUE(p.abandoned());           // it will never take another byte
  EXPECT_EQ(told(p, "third\r\n"), "");  // given up: the line goes nowhere and is not told
  EXPECT_FALSE(p.finish());
  EXPECT_FALSE(p.abandoned());  // the next report starts afresh
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // only ignored while a report is under way
}

TEST_F(PrinterTest, FifoNobodyReadsGivesUpTheReportAtOnceAndOneWithAReaderTakesIt) {
  const fs::path fifo = dir / "printer.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  SystemPrinter p(fifo.string());
  const auto start = Clock::now();
  EXPECT_EQ(told(p, "a\r\n"), "f");
  EXPECT_TRUE(p.abandoned());
  EXPECT_EQ(told(p, "b\r\n"), "");
  EXPECT_FALSE(p.finish());
  // Well short of the stall limit of 30 s that a wait for a reader would run into.
  EXPECT_LT(Clock::now() - start, 10s);
  EXPECT_TRUE(fs::is_fifo(fifo));

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(told(p, "one\r\n"), "s");
  EXPECT_EQ(told(p, "two\r\n"), "s");
  EXPECT_TRUE(p.finish());
  char got[64];
  const ssize_t n = ::read(reader, got, sizeof got);
  ::close(reader);
  EXPECT_EQ(std::string(got, n > 0 ? static_cast<size_t>(n) : 0), "one\r\ntwo\r\n");
}

TEST_F(PrinterTest, CommandThatTakesNothingGivesUpTheReportAfterTheStallLimit) {
  SystemPrinter p(telling("exec sleep 100731"), 300ms, 10s);
  const std::string line(1000, 'x');
  int sent = 0;
  auto lineStart = Clock::now();
  while (told(p, line) == "s") {
    ASSERT_LT(++sent, 1000);
    lineStart = Clock::now();
  }
  const auto stalled = Clock::now() - lineStart;
  EXPECT_GE(stalled, 300ms);
  EXPECT_LT(stalled, 30s);  // the command itself would take the next day
  EXPECT_GE(sent, 60);      // what the pipe holds went first
  EXPECT_TRUE(p.abandoned());
  EXPECT_EQ(runningInGroup(group()), 0);
  EXPECT_EQ(told(p, line), "");  // given up: nothing more is tried
  EXPECT_FALSE(p.finish());
}

struct GraceCase {
  const char* name;
  const char* command;  ///< run after its input has closed
  std::chrono::milliseconds grace;
  bool ok;  ///< it ends within its grace
};

class CommandAtTheEnd : public PrinterTest, public ::testing::WithParamInterface<GraceCase> {};

TEST_P(CommandAtTheEnd, GetsItsGraceAndIsThenEndedWithItsGroup) {
  SystemPrinter p(telling(std::string("cat > /dev/null; ") + GetParam().command), 30s,
                  GetParam().grace);
  ASSERT_EQ(told(p, "x\r\n"), "s");
  const pid_t g = group();
  ASSERT_GT(runningInGroup(g), 0);  // the command leads a group of its own
  const auto start = Clock::now();
  EXPECT_EQ(p.finish(), GetParam().ok);
  const auto took = Clock::now() - start;
  // One that ends in time is waited for, not ended: finish() says so. One that does not is
  // given its grace, then ended, long before its sleep would be over.
  if (!GetParam().ok) {
    EXPECT_GE(took, GetParam().grace);
    EXPECT_LT(took, GetParam().grace + 30s);
  }
  EXPECT_EQ(runningInGroup(g), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandAtTheEnd,
                         ::testing::Values(GraceCase{"EndsWithinTheGrace", "sleep 0.2", 60s, true},
                                           GraceCase{"StillRunning", "sleep 100731", 2s, false},
                                           GraceCase{"IgnoringTerminate",
                                                     "trap '' TERM; sleep 100731", 2s, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class StopWhilePrinting : public PrinterTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StopWhilePrinting, AbandonsTheReportAndEndsTheCommandAtOnce) {
  const bool atFinish = GetParam();
  SystemPrinter p(telling("trap '' TERM; cat > /dev/null; sleep 100731"), 30s, 30s);
  ASSERT_EQ(told(p, "first\r\n"), "s");
  const pid_t g = group();
  ASSERT_GT(runningInGroup(g), 0);
  noteStopSignal(SIGTERM);
  const auto start = Clock::now();
  if (atFinish) {
    EXPECT_FALSE(p.finish());
  } else {
    EXPECT_EQ(told(p, "second\r\n"), "f");
    EXPECT_TRUE(p.abandoned());
    EXPECT_EQ(told(p, "third\r\n"), "");
  }
  // Well short of the 30 s the command's stall limit and grace would allow.
  EXPECT_LT(Clock::now() - start, 10s);
  EXPECT_EQ(runningInGroup(g), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, StopWhilePrinting, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "AtTheEnd" : "BeforeALine");
});

TEST_F(PrinterTest, MissingDeviceFailsEveryLineAndIsNotCreated) {
  SystemPrinter p("/dev/trekwise-no-such-printer");
  EXPECT_EQ(told(p, "a\r\n"), "f");
  EXPECT_EQ(told(p, "b\r\n"), "f");
  EXPECT_FALSE(p.abandoned());  // each line is tried
  EXPECT_TRUE(p.finish());
  EXPECT_FALSE(fs::exists("/dev/trekwise-no-such-printer"));
  SystemPrinter noFolder((dir / "no-such-folder" / "report.txt").string());
  EXPECT_EQ(told(noFolder, "a\r\n"), "f");
}

TEST_F(PrinterTest, FullDeviceFailsTheLine) {
  SystemPrinter p("/dev/full");
  EXPECT_EQ(told(p, "a\r\n"), "f");
  p.finish();
}

/// The file the tests' log guard takes for a log, and the looks it has been asked for.
struct GuardedLog {
  uint64_t device = 0;
  uint64_t inode = 0;
  fs::path log;
  /// A name that the first look finds elsewhere and then turns into a name of the log, as if
  /// it were renamed over at that moment; empty for none.
  fs::path swapped;
  int looks = 0;
};
GuardedLog guarded;

/// Takes a name the printer says is the file's only link at its word, as the program's guard
/// does, so that a name said to be one wrongly lets the report into the log.
bool isGuardedLog(uint64_t device, uint64_t inode, const char* onlyLink) {
  if (++guarded.looks == 1 && !guarded.swapped.empty()) {
    const fs::path link = guarded.swapped.string() + ".new";
    fs::create_hard_link(guarded.log, link);
    fs::rename(link, guarded.swapped);
  }
  if (onlyLink != nullptr && fs::path(onlyLink).filename() != "MILEAGE.TRK") return false;
  return device == guarded.device && inode == guarded.inode;
}

struct LogDestinationCase {
  const char* name;
  /// The printer setting, from the log's path and a descriptor open on the log for reading.
  std::string (*destination)(const fs::path& log, int fd);
  bool swapped;  ///< the setting leads elsewhere at the first look, and to the log once opened
};

const LogDestinationCase kLogDestinations[] = {
    {"ItsPath", [](const fs::path& log, int) { return log.string(); }, false},
    {"PathWithDots",
     [](const fs::path& log, int) {
       return (log.parent_path() / "sub/../." / "MILEAGE.TRK").string();
     },
     false},
    {"RelativePath", [](const fs::path& log, int) { return fs::relative(log).string(); }, false},
    {"SymbolicLink",
     [](const fs::path& log, int) { return (log.parent_path() / "soft.prn").string(); }, false},
    {"HardLink", [](const fs::path& log, int) { return (log.parent_path() / "hard.prn").string(); },
     false},
    {"DeviceOfItsDescriptor",
     [](const fs::path&, int fd) { return "/dev/fd/" + std::to_string(fd); }, false},
    {"LogOnlyOnceOpened",
     [](const fs::path& log, int) { return (log.parent_path() / "swapped.prn").string(); }, true},
};

TEST_F(PrinterTest, DestinationThatLeadsToALogIsOneFailureAndNothingGoesIntoIt) {
  const std::string failure = " Printer Error,  Check printer and setting!   ";
  const std::string kept(74 * 3, 'L');
  const fs::path log = dir / "MILEAGE.TRK";
  fs::create_directories(dir / "sub");
  // A report of many lines, refused as a whole: one failure, not one a line.
  const std::string line(98, 'x');
  const int lines = 1000;
  for (const LogDestinationCase& c : kLogDestinations) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "soft.prn");
    fs::remove(dir / "hard.prn");
    fs::remove(log);
    { std::ofstream(log, std::ios::binary) << kept; }
    fs::create_symlink(log, dir / "soft.prn");
    fs::create_hard_link(log, dir / "hard.prn");
    { std::ofstream(dir / "swapped.prn", std::ios::binary) << "elsewhere"; }
    struct stat st {};
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    guarded = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), log,
               c.swapped ? dir / "swapped.prn" : fs::path(), 0};
    setPrinterLogGuard(isGuardedLog);
    const int reading = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, log.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB), 0);
    const std::string destination = c.destination(log, reading);
    setenv("TREKWISE_PRINTER", destination.c_str(), 1);
    MemoryConsole fresh;
    useConsole(&fresh);
    for (int i = 0; i < lines; ++i) printLine(line);
    finishPrinting();
    EXPECT_EQ(fresh.messages(), std::vector<std::string>{failure}) << destination;
    EXPECT_EQ(contents(log), kept);
    char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    if (!c.swapped) {
      EXPECT_EQ(got, -1) << "the log was opened for writing or changed";
    }
    ::close(watch);
    ::close(reading);
  }
  useConsole(&con);
  // A file that is no log takes the next report, with the guard still there.
  const fs::path other = dir / "other.prn";
  setenv("TREKWISE_PRINTER", other.c_str(), 1);
  printLine("next");
  finishPrinting();
  EXPECT_EQ(contents(other), "next\r\n");
  EXPECT_EQ(contents(log), kept);
  EXPECT_EQ(con.bells(), 0);
}

/// The names the printer has told the guard were a file's only link, one a look ("-" for a
/// look without one).
std::vector<std::string> onlyLinksTold;
bool recordOnlyLink(uint64_t, uint64_t, const char* onlyLink) {
  onlyLinksTold.push_back(onlyLink != nullptr ? onlyLink : "-");
  return false;
}

// The guard may skip its search of the folder only for a name that is its file's one link.
TEST_F(PrinterTest, GuardIsToldANameIsTheOnlyLinkOnlyOfAPlainFileOfOneLink) {
  const fs::path plain = dir / "plain.prn";
  const fs::path hard = dir / "hard.prn";
  const fs::path soft = dir / "soft.prn";
  const fs::path dangling = dir / "dangling.prn";
  const fs::path fresh = dir / "fresh.prn";
  { std::ofstream(plain) << ""; }
  { std::ofstream(dir / "linked.prn") << ""; }
  { std::ofstream(dir / "target.prn") << ""; }
  fs::create_hard_link(dir / "linked.prn", hard);
  fs::create_symlink(dir / "target.prn", soft);
  fs::create_symlink(dir / "made.prn", dangling);
  const struct {
    fs::path destination;
    std::vector<std::string> told;
  } cases[] = {
      {plain, {plain.string()}}, {hard, {"-"}}, {soft, {"-"}},
      {dangling, {"-"}},          // made through the link, at a name of its own
      {fresh, {fresh.string()}},  // made afresh under its name
  };
  setPrinterLogGuard(recordOnlyLink);
  for (const auto& c : cases) {
    onlyLinksTold.clear();
    setenv("TREKWISE_PRINTER", c.destination.c_str(), 1);
    printLine("line");
    finishPrinting();
    EXPECT_EQ(onlyLinksTold, c.told) << c.destination;
    EXPECT_EQ(contents(c.destination), "line\r\n") << c.destination;
  }
  EXPECT_EQ(con.bells(), 0);
}

// A log mounted over another name is still the log, though that name has one link.
TEST_F(PrinterTest, LogMountedOverTheDestinationIsOneFailureAndNothingGoesIntoIt) {
  const fs::path log = dir / "MILEAGE.TRK";
  const fs::path bound = dir / "bound.prn";
  { std::ofstream(log, std::ios::binary) << "kept"; }
  { std::ofstream(bound, std::ios::binary) << ""; }
  const std::string mount =
      "mount --bind '" + log.string() + "' '" + bound.string() + "' 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no bind mount can be made here";
  struct stat st {};
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  guarded = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), log, {}, 0};
  setPrinterLogGuard(isGuardedLog);
  setenv("TREKWISE_PRINTER", bound.c_str(), 1);
  MemoryConsole fresh;
  useConsole(&fresh);
  printLine("line");
  finishPrinting();
  useConsole(&con);
  const std::string unmount = "umount '" + bound.string() + "'";
  EXPECT_EQ(std::system(unmount.c_str()), 0);
  EXPECT_EQ(fresh.messages(),
            std::vector<std::string>{" Printer Error,  Check printer and setting!   "});
  EXPECT_EQ(contents(log), "kept");
}

TEST_F(PrinterTest, CommandRunsInASessionOfItsOwnWithoutAControllingTerminal) {
  const fs::path stat = dir / "stat";
  SystemPrinter p("|cat > /dev/null; cat /proc/$$/stat > '" + stat.string() + "'");
  ASSERT_EQ(told(p, "x\r\n"), "s");
  ASSERT_TRUE(p.finish());  // the command has ended, its file written
  // pid (name) state parent group session terminal ...
  const std::string line = contents(stat);
  const size_t close = line.rfind(')');
  ASSERT_NE(close, std::string::npos) << line;
  const pid_t shell = std::stoi(line);
  char state = 0;
  int parent = 0, group = 0, session = 0, terminal = -1;
  ASSERT_EQ(std::sscanf(line.c_str() + close + 1, " %c %d %d %d %d", &state, &parent, &group,
                        &session, &terminal),
            5)
      << line;
  EXPECT_EQ(session, shell);  // it leads a session
  EXPECT_EQ(group, shell);    // and the process group the printer ends
  EXPECT_NE(session, getsid(0));
  EXPECT_EQ(terminal, 0);  // no controlling terminal
}

struct UnreadCase {
  const char* command;  ///< empty: cat into a file, which must then hold the whole report
  int lines;
  int failures;
};

TEST_F(PrinterTest, CommandThatEndsWithoutReadingTheWholeReportIsOneFailure) {
  const std::string failure = " Printer Error,  Check printer and setting!   ";
  // 3 lines fit in a pipe whole, so every write goes; 2,000 of some 80 bytes are about
  // 160,000, more than a pipe holds.
  const UnreadCase cases[] = {
      {"true", 3, 1},
      {"exit 0", 3, 1},
      {"head -c 10 > /dev/null", 3, 1},
      {"read first; exit 0", 3, 1},  // the shell reads its line a byte at a time
      {"exit 3", 3, 1},              // failed and left the report unread: one failure
      {"true", 2000, 1},
      {"head -c 10 > /dev/null", 2000, 1},
      {"cat > /dev/null", 3, 0},
      {"cat > /dev/null", 2000, 0},
      {"", 3, 0},
      {"", 2000, 0},
  };
  const fs::path out = dir / "out.txt";
  for (const UnreadCase& c : cases) {
    const std::string command = *c.command ? c.command : "cat > '" + out.string() + "'";
    SCOPED_TRACE(command + ", " + std::to_string(c.lines) + " lines");
    fs::remove(out);
    setenv("TREKWISE_PRINTER", ("|" + command).c_str(), 1);
    MemoryConsole fresh;
    useConsole(&fresh);
    std::string report;
    for (int i = 0; i < c.lines; ++i) {
      const std::string line = "line " + std::to_string(i) + std::string(70, '.');
      printLine(line);
      report += line + "\r\n";
    }
    finishPrinting();
    EXPECT_EQ(fresh.messages(), std::vector<std::string>(c.failures, failure));
    if (*c.command == '\0') {
      EXPECT_EQ(contents(out), report);
    }
  }
  useConsole(&con);
}

}  // namespace
}  // namespace trek
