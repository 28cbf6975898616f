// Figures of the program on a terminal next to their limits and to peers measured in the same
// run: a paste into a field, system calls per key, screen changes on terminals without
// background-colour erase, the cursor after Quit, the calls of a load and of a report, and the
// memory at the menu.
//
// Runs the built program (and nano and whiptail, where installed) on an 80x25 pseudo-terminal
// read back through libvterm. Counts of system calls come from strace; a figure whose tool or
// peer is missing says so and is skipped.
// Usage: terminal_bench
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace {

using trek::e2e::PtyOptions;
using trek::e2e::PtyTerminal;
using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double msBetween(SteadyClock::time_point a, SteadyClock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

/// The path of a program on PATH, or empty.
std::string installed(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void fail(const PtyTerminal& t, const char* what) {
  std::fprintf(stderr, "terminal_bench: %s\n%s", what, t.dump().c_str());
  std::exit(1);
}

/// Waits until the program has been quiet for quiet after pred holds; when its last byte came.
SteadyClock::time_point settle(PtyTerminal& t, const std::function<bool()>& pred,
                               SteadyClock::duration quiet = 60ms) {
  size_t seen = t.bytesReceived();
  auto last = SteadyClock::now();
  const bool ok = t.waitUntil(
      [&] {
        const auto now = SteadyClock::now();
        if (t.bytesReceived() != seen) {
          seen = t.bytesReceived();
          last = now;
        }
        return pred() && now - last >= quiet;
      },
      10s);
  if (!ok) fail(t, "the screen never settled");
  return last;
}

bool showsText(const PtyTerminal& t, int row, int col, const std::string& text) {
  return t.text(row, col, static_cast<int>(text.size())) == text;
}

/// A log of count trips, as the program writes them.
std::string logOf(int count) {
  std::string log;
  for (int n = 1; n <= count; ++n) {
    char record[128];
    std::snprintf(record, sizeof record, "%-34s%-10s%08d.%d%08d.%d%-10s",
                  ("Customer " + std::to_string(n)).c_str(), "01-15-1991", 10000 + n * 37, n % 10,
                  10000 + n * 37 + n % 250, (n + 3) % 10,
                  (" " + std::to_string(n % 250) + ".5").c_str());
    log += record;
  }
  return log;
}

PtyOptions withLog(int records) {
  PtyOptions options;
  options.prepare = [records](const std::string& folder) {
    if (records == 0) return;
    std::ofstream(folder + "/MILEAGE.TRK", std::ios::binary) << logOf(records);
  };
  return options;
}

void reachMenu(PtyTerminal& t) {
  if (!t.waitUntil([&] { return showsText(t, 10, 30, "Trekwise Ledger 1.0"); }, 10s)) {
    fail(t, "no title screen");
  }
  t.send(" ");
  if (!t.waitUntil([&] { return showsText(t, 12, 30, "Add Records"); }, 10s)) fail(t, "no menu");
}

/// The report has been written and the menu is whole again, its print box gone.
bool menuAfterReport(const PtyTerminal& t, const std::string& report) {
  struct stat st {};
  return stat(report.c_str(), &st) == 0 && st.st_size > 0 &&
         showsText(t, 10, 31, "Trekwise Ledger 1.0");
}

void reachDestination(PtyTerminal& t) {
  reachMenu(t);
  t.send("a");
  if (!t.waitUntil([&] { return t.cell(4, 3).ch == U'_'; }, 10s)) fail(t, "no entry grid");
  settle(t, [] { return true; });
}

void printRatio(const char* figure, double ours, const char* unit, const char* against,
                double theirs, double goal, const char* goalText) {
  const double ratio = theirs > 0 ? ours / theirs : 0;
  std::printf("  %-44s %9.2f %-6s %-22s %9.2f   %5.2fx  goal %s  %s\n", figure, ours, unit, against,
              theirs, ratio, goalText, ratio <= goal ? "met" : "MISSED");
}

void skipped(const char* figure, const char* why) {
  std::printf("  %-44s skipped: %s\n", figure, why);
}

// ---------------------------------------------------------------------------------------------
// 2,000 keys at once: letter and Backspace pairs, and a last letter that shows they were all
// taken.

constexpr int kPastePairs = 1000;

std::string pasteKeys() {
  std::string keys;
  for (int i = 0; i < kPastePairs; ++i) keys += "a\x7f";
  return keys + "z";
}

struct Paste {
  double bytes = 0;
  double ms = 0;
};

/// Sends the paste and measures until its last letter shows and the screen is quiet.
Paste measurePaste(PtyTerminal& t, const std::function<bool()>& lastLetterShown) {
  const size_t before = t.bytesReceived();
  const auto sent = SteadyClock::now();
  t.send(pasteKeys());
  const auto last = settle(t, lastLetterShown);
  return {static_cast<double>(t.bytesReceived() - before), msBetween(sent, last)};
}

Paste pasteIntoTrekwise() {
  std::vector<double> bytes, ms;
  for (int run = 0; run < 5; ++run) {
    PtyTerminal t;
    reachDestination(t);
    const Paste p =
        measurePaste(t, [&] { return t.cell(4, 3).ch == U'Z' && t.cell(4, 4).ch == U'_'; });
    bytes.push_back(p.bytes);
    ms.push_back(p.ms);
  }
  return {median(bytes), median(ms)};
}

/// nano on an empty file: the text goes on its first line.
PtyOptions nanoOptions(const std::string& nano) {
  PtyOptions options;
  options.command = {nano, "--ignorercfiles", "paste.txt"};
  return options;
}

bool nanoReady(const PtyTerminal& t) {
  return t.text(1, 1, 80).find("GNU nano") != std::string::npos;
}

Paste pasteIntoNano(const std::string& nano) {
  std::vector<double> bytes, ms;
  for (int run = 0; run < 5; ++run) {
    PtyTerminal t(nanoOptions(nano));
    if (!t.waitUntil([&] { return nanoReady(t); }, 10s)) fail(t, "nano did not start");
    settle(t, [] { return true; });
    const Paste p = measurePaste(t, [&] {
      for (int row = 2; row <= 4; ++row) {
        if (t.cell(row, 1).ch == U'z') return true;
      }
      return false;
    });
    bytes.push_back(p.bytes);
    ms.push_back(p.ms);
  }
  return {median(bytes), median(ms)};
}

// ---------------------------------------------------------------------------------------------
// System calls per key typed, from strace: the calls from the read of one key to the read of
// the next.

constexpr int kTracedKeys = 40;

/// The median count of calls from the read of one key to the read of the next, in a trace of
/// one process.
double callsPerKey(const std::string& tracePath) {
  const std::vector<std::string> lines = linesOf(tracePath);
  std::vector<size_t> keyReads;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A read of the terminal that took one key: whiptail reads /dev/tty, a byte at a time.
    const std::string& l = lines[i];
    const size_t comma = l.find(", \"");
    if (l.starts_with("read(") && comma != std::string::npos && comma < 8 && l.ends_with(" = 1")) {
      keyReads.push_back(i);
    }
  }
  std::vector<double> calls;
  // The last keys of the trace: those typed one at a time into the field.
  const size_t from = keyReads.size() > kTracedKeys ? keyReads.size() - kTracedKeys : 0;
  for (size_t k = from + 1; k < keyReads.size(); ++k) {
    calls.push_back(static_cast<double>(keyReads[k] - keyReads[k - 1]));
  }
  return median(calls);
}

/// Types keys one at a time, each once the screen has shown the one before.
void typeOneByOne(PtyTerminal& t, const std::function<bool(int)>& shown) {
  for (int i = 0; i < kTracedKeys; ++i) {
    t.send(i % 2 == 0 ? "b" : "\x7f");
    if (!t.waitUntil([&] { return shown(i); }, 5s)) fail(t, "a key did not show");
  }
}

/// Ends the program strace runs, so that strace writes the rest of its trace and ends too.
void endTraced(PtyTerminal& t) {
  std::ifstream children("/proc/" + std::to_string(t.pid()) + "/task/" + std::to_string(t.pid()) +
                         "/children");
  pid_t traced = 0;
  if (children >> traced && traced > 0) kill(traced, SIGTERM);
  t.waitForExit(10s);
}

std::string traceFile(const char* name) {
  return "/tmp/trekwise-bench-" + std::string(name) + "-" + std::to_string(getpid()) + ".trace";
}

double trekwiseCallsPerKey(const std::string& strace) {
  const std::string trace = traceFile("keys");
  {
    PtyOptions options;
    options.command = {strace, "-o", trace, TREKWISE_BINARY};
    PtyTerminal t(options);
    reachDestination(t);
    typeOneByOne(t, [&](int i) {
      return i % 2 == 0 ? t.cell(4, 3).ch == U'B' && t.cell(4, 4).ch == U'_'
                        : t.cell(4, 3).ch == U'_';
    });
    settle(t, [] { return true; });
    endTraced(t);
  }
  const double calls = callsPerKey(trace);
  unlink(trace.c_str());
  return calls;
}

double whiptailCallsPerKey(const std::string& strace, const std::string& whiptail) {
  const std::string trace = traceFile("whiptail");
  {
    PtyOptions options;
    options.command = {strace, "-o", trace, whiptail, "--inputbox", "Destination", "10", "40"};
    PtyTerminal t(options);
    if (!t.waitUntil([&] { return t.dump().find("Destination") != std::string::npos; }, 10s)) {
      fail(t, "whiptail did not start");
    }
    settle(t, [] { return true; });
    typeOneByOne(t, [&](int i) {
      const bool typed = t.dump().find('b') != std::string::npos;
      return i % 2 == 0 ? typed : !typed;
    });
    settle(t, [] { return true; });
    endTraced(t);
    settle(t, [] { return true; });
  }
  const double calls = callsPerKey(trace);
  unlink(trace.c_str());
  return calls;
}

// ---------------------------------------------------------------------------------------------
// Screen changes after the first frame: the title's key, the menu, P, the menu again.

double screenChangeBytes(const std::string& term) {
  PtyOptions options = withLog(3);
  options.term = term;
  options.env = {{"TREKWISE_PRINTER", "report.txt"}};
  PtyTerminal t(options);
  if (!t.waitUntil([&] { return showsText(t, 10, 30, "Trekwise Ledger 1.0"); }, 10s)) {
    fail(t, "no title screen");
  }
  settle(t, [] { return true; });
  const size_t firstFrame = t.bytesReceived();
  t.send(" ");
  settle(t, [&] { return showsText(t, 12, 30, "Add Records"); });
  t.send("p");
  const std::string report = t.folder() + "/report.txt";
  settle(t, [&] { return menuAfterReport(t, report); });
  return static_cast<double>(t.bytesReceived() - firstFrame);
}

/// How often the cursor is sent to the top left after the exit screen's key, where it must end
/// (through other words, such as the row alone and a carriage return, when they are shorter).
int homesAfterQuit(const std::string& term) {
  PtyOptions options;
  options.term = term;
  options.keepOutput = true;
  PtyTerminal t(options);
  reachMenu(t);
  t.send("q");
  if (!t.waitUntil([&] { return t.text(1, 1, 30).find("Thank You") != std::string::npos; }, 10s)) {
    fail(t, "no exit screen");
  }
  settle(t, [] { return true; });
  const size_t mark = t.output().size();
  t.send(" ");
  t.waitForExit(10s);
  if (t.cursorRow() != 1 || t.cursorCol() != 1) fail(t, "the cursor is not at the top left");
  const std::string after = t.output().substr(mark);
  int homes = 0;
  for (const std::string home : {"\x1b[H", "\x1b[1;1H"}) {
    for (size_t at = after.find(home); at != std::string::npos; at = after.find(home, at + 1)) {
      ++homes;
    }
  }
  return homes;
}

// ---------------------------------------------------------------------------------------------
// The calls of a load of a 2,000-record log and the write calls of its report to a file.

struct StoreCalls {
  int load = -1;
  int reportWrites = -1;
};

/// The descriptor a traced openat of name returned, or -1; line is where it was.
int openedAt(const std::vector<std::string>& lines, const std::string& name, size_t& line) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("\"" + name + "\"") == std::string::npos) continue;
    if (lines[i].rfind("openat(", 0) != 0) continue;
    const size_t eq = lines[i].rfind("= ");
    if (eq == std::string::npos) continue;
    line = i;
    return std::atoi(lines[i].c_str() + eq + 2);
  }
  return -1;
}

bool onDescriptor(const std::string& line, int fd) {
  const size_t paren = line.find('(');
  if (paren == std::string::npos) return false;
  const std::string first = std::to_string(fd);
  return line.compare(paren + 1, first.size(), first) == 0 &&
         (line[paren + 1 + first.size()] == ',' || line[paren + 1 + first.size()] == ')');
}

StoreCalls storeCalls(const std::string& strace) {
  const std::string trace = traceFile("store");
  {
    PtyOptions options = withLog(2000);
    options.command = {strace, "-o", trace, TREKWISE_BINARY};
    options.env = {{"TREKWISE_PRINTER", "report.txt"}};
    PtyTerminal t(options);
    reachMenu(t);
    settle(t, [] { return true; });
    t.send("p");
    const std::string report = t.folder() + "/report.txt";
    settle(t, [&] { return menuAfterReport(t, report); });
    endTraced(t);
  }
  const std::vector<std::string> lines = linesOf(trace);
  unlink(trace.c_str());
  StoreCalls calls;
  size_t logLine = 0, reportLine = 0;
  const int log = openedAt(lines, "MILEAGE.TRK", logLine);
  const int report = openedAt(lines, "report.txt", reportLine);
  if (log < 0 || report < 0) return calls;
  // The load: the looks at the name, the open, and the calls on its descriptor until the menu
  // waits for a key.
  calls.load = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("ppoll(", 0) == 0 && i > logLine) break;
    if (lines[i].find("\"MILEAGE.TRK\"") != std::string::npos ||
        (i > logLine && onDescriptor(lines[i], log))) {
      ++calls.load;
    }
  }
  calls.reportWrites = 0;
  for (size_t i = reportLine + 1; i < lines.size(); ++i) {
    if (lines[i].rfind("close(", 0) == 0 && onDescriptor(lines[i], report)) break;
    if (lines[i].rfind("write(", 0) == 0 && onDescriptor(lines[i], report)) ++calls.reportWrites;
  }
  return calls;
}

// ---------------------------------------------------------------------------------------------
// Resident memory once the first screen waits for the user.

double residentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return -1;
}

double trekwiseResident() {
  std::vector<double> mb;
  for (int run = 0; run < 3; ++run) {
    PtyTerminal t;
    reachMenu(t);
    settle(t, [] { return true; });
    mb.push_back(residentMegabytes(t.pid()));
  }
  return median(mb);
}

double nanoResident(const std::string& nano) {
  std::vector<double> mb;
  for (int run = 0; run < 3; ++run) {
    PtyTerminal t(nanoOptions(nano));
    if (!t.waitUntil([&] { return nanoReady(t); }, 10s)) fail(t, "nano did not start");
    settle(t, [] { return true; });
    mb.push_back(residentMegabytes(t.pid()));
  }
  return median(mb);
}

}  // namespace

int main() {
  const std::string nano = installed("nano");
  const std::string whiptail = installed("whiptail");
  const std::string strace = installed("strace");
  std::printf(
      "terminal figures (pseudo-terminal 80x25, TERM=xterm-256color unless named), each with its "
      "limit or peer from this run\n");
  std::printf("  %-44s %16s %-22s %9s   %6s\n", "figure", "trekwise", "limit or peer", "", "ratio");

  // A paste.
  const Paste ours = pasteIntoTrekwise();
  if (nano.empty()) {
    skipped("2,000 keys at once: bytes", "nano is not installed");
  } else {
    const Paste theirs = pasteIntoNano(nano);
    printRatio("2,000 keys at once: bytes", ours.bytes, "bytes", "nano", theirs.bytes, 2.0,
               "<= 2x nano");
    printRatio("2,000 keys at once: time to the last frame", ours.ms, "ms", "nano", theirs.ms, 1.5,
               "<= 1.5x nano");
  }

  // System calls per key.
  if (strace.empty()) {
    skipped("system calls per key", "strace is not installed");
  } else {
    const double calls = trekwiseCallsPerKey(strace);
    printRatio("system calls per key", calls, "calls", "the floor", 3, 1.0, "3");
    if (whiptail.empty()) {
      skipped("system calls per key, against whiptail", "whiptail is not installed");
    } else {
      printRatio("system calls per key, against whiptail", calls, "calls", "whiptail",
                 whiptailCallsPerKey(strace, whiptail), 1.0, "<= whiptail");
    }
  }

  // Screen changes without background-colour erase, against a terminal with it.
  const double withErase = screenChangeBytes("xterm-256color");
  for (const char* term : {"tmux-256color", "screen-256color", "vt220"}) {
    const std::string figure = std::string("title key, menu, P, menu: ") + term;
    printRatio(figure.c_str(), screenChangeBytes(term), "bytes", "xterm-256color", withErase, 1.2,
               "<= 1.2x");
  }

  // The cursor home after Quit.
  for (const char* term : {"linux", "vt220"}) {
    const std::string figure = std::string("cursor homes after Quit: ") + term;
    printRatio(figure.c_str(), homesAfterQuit(term), "sent", "once", 1, 1.0, "<= 1");
  }

  // The store's calls.
  if (strace.empty()) {
    skipped("calls of a load, 2,000 records", "strace is not installed");
  } else {
    const StoreCalls calls = storeCalls(strace);
    printRatio("calls on the log in a load, 2,000 records", calls.load, "calls",
               "open, fstat, pread", 3, 2.0, "<= 6 calls");
    printRatio("write calls of a report to a file", calls.reportWrites, "calls", "one write", 1,
               1.0, "1");
  }

  // Memory.
  const double resident = trekwiseResident();
  printRatio("resident memory at the menu", resident, "MB", "the limit", 3.5, 1.0, "<= 3.5 MB");
  if (nano.empty()) {
    skipped("resident memory, against nano", "nano is not installed");
  } else {
    printRatio("resident memory, against nano", resident, "MB", "nano", nanoResident(nano), 1.2,
               "<= 3.5 MB (nano for scale)");
  }
  return 0;
}
