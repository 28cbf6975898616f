// Prints the time, the write calls and the signal-action calls of the report of a full
// 2,000-record log, each next to its limit measured in the same run. The report goes to
// PRINTER.TXT in a folder that holds a log, with the check against the logs the program makes.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/log_guard.h"
#include "bench_folder.h"
#include "console/console.h"
#include "printer/printer.h"
#include "report/report.h"
#include "store/trip_table.h"
#include "support/console/memory_console.h"

// The program's own write and sigaction calls, counted while counting is on: the report's code
// is linked into this program, so its calls come here; the C library's own do not.
namespace {
bool counting = false;
long writeCalls = 0;
long sigactionCalls = 0;
}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
  if (counting) ++writeCalls;
  return syscall(SYS_write, fd, buf, count);
}

extern "C" int sigaction(int sig, const struct sigaction* act, struct sigaction* old) {
  using Real = int (*)(int, const struct sigaction*, struct sigaction*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "sigaction"));
  if (counting) ++sigactionCalls;
  return real(sig, act, old);
}

namespace {

using namespace trek;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

/// The median time of runs calls of f, each after prepare (not timed).
double timed(int runs, const std::function<void()>& prepare, const std::function<void()>& f) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const auto start = Clock::now();
    f();
    ms.push_back(msSince(start));
  }
  return median(ms);
}

/// The calls one report makes.
struct Calls {
  long writes = 0, sigactions = 0;
};
Calls countOneReport() {
  writeCalls = sigactionCalls = 0;
  counting = true;
  printReport();
  counting = false;
  return {writeCalls, sigactionCalls};
}

/// Takes every line and sends nothing: the report's own work alone.
class NoPrinter : public Printer {
 public:
  void send(std::string_view, Outcome& outcome) override { outcome.linesSent(); }
  bool finish() override { return true; }
};

}  // namespace

int main() {
  MemoryConsole con;
  FixedClock clock("03-31-1991");
  useConsole(&con);
  useClock(&clock);
  for (int n = 1; n <= kMaxRecords; ++n) {
    // Records as a load leaves them: every field padded to its width.
    std::string dest = "Customer " + std::to_string(n);
    dest.resize(34, ' ');
    char odo1[16], odo2[16], miles[16];
    std::snprintf(odo1, sizeof odo1, "%08d.%d", 10000 + n * 37, n % 10);
    std::snprintf(odo2, sizeof odo2, "%08d.%d", 10000 + n * 37 + n % 250, (n + 3) % 10);
    std::snprintf(miles, sizeof miles, " %d.%d", n % 250, n % 7);
    std::string m = miles;
    m.resize(10, ' ');
    tripTable.setRecord(n, {dest, "01-15-1991", odo1, odo2, m});
  }
  recordCount = kMaxRecords;

  // The folder of a log, as the program runs in: its printer file beside the log, each report
  // looked at against the logs' names before it is written.
  trek::bench::LogFolder folder(std::string(74, 'L'));
  setPrinterLogGuard(leadsToLog);
  const char* path = "PRINTER.TXT";
  // Each report goes to a file made afresh, as the first report of a day does: a file cut
  // back to nothing would have its blocks written out at its close (ext4 does so for a file
  // truncated and written again), which no report to a printer file meets.
  auto empty = [&] { unlink(path); };

  // The report to a file.
  SystemPrinter file(path);
  usePrinter(&file);
  empty();
  const Calls toFile = countOneReport();
  std::string bytes;
  {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 1;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  const int runs = 200;
  const double report = timed(runs, empty, printReport);
  // The limit: the same bytes in one write, with the open and close a report needs too.
  const double oneWrite = timed(runs, empty, [&] {
    const int out = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (::write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::perror("write");
    }
    ::close(out);
  });

  // The write alone, on a file held open.
  int held = -1;
  const double bareWrite = timed(
      runs,
      [&] {
        if (held >= 0) ::close(held);
        empty();
        held = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
      },
      [&] {
        if (::write(held, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
          std::perror("write");
        }
      });
  ::close(held);

  // The report's work without a printer.
  NoPrinter none;
  usePrinter(&none);
  const double formatting = timed(
      runs, [] {}, printReport);

  // The same report handed to a print command.
  SystemPrinter command("|cat > /dev/null");
  usePrinter(&command);
  const Calls toCommand = countOneReport();
  const double piped = timed(
      20, [] {}, printReport);
  usePrinter(nullptr);
  setPrinterLogGuard(nullptr);

  std::printf(
      "report_bench: the report of %d records to PRINTER.TXT beside a log, checked against the "
      "logs as the program does, %zu bytes\n",
      kMaxRecords, bytes.size());
  std::printf(
      "  time: median %.3f ms over %d runs; one write of the same bytes (open, write,\n"
      "        close) %.3f ms; %.2fx (goal at most 2.5x) %s\n",
      report, runs, oneWrite, report / oneWrite, report / oneWrite <= 2.5 ? "met" : "MISSED");
  std::printf("        against the write alone, on a file held open, %.3f ms: %.1fx\n", bareWrite,
              report / bareWrite);
  std::printf(
      "  write calls: %ld against one write, %.1fx (goal 1: a file takes the report whole) %s; "
      "rt_sigaction calls: %ld (goal at most 8)\n",
      toFile.writes, static_cast<double>(toFile.writes), toFile.writes == 1 ? "met" : "MISSED",
      toFile.sigactions);
  std::printf("  formatting alone, no printer: median %.3f ms (%.1fx one write)\n", formatting,
              formatting / oneWrite);
  std::printf(
      "  to the command \"|cat > /dev/null\": median %.2f ms over 20 runs; write calls %ld, "
      "rt_sigaction calls %ld (in this program, the command's own not counted)\n",
      piped, toCommand.writes, toCommand.sigactions);
  return 0;
}
