// Prints the load and the save of a full 2,000-record log, each next to its limit measured in the
// same run (one read, one write, one write plus fsync of the same 148,000 bytes) as a ratio, and
// the read and write system calls each makes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "console/console.h"
#include "store/log_file.h"
#include "store/log_in_hand.h"
#include "store/record_files.h"
#include "store/trip_table.h"
#include "support/console/memory_console.h"
#include "support/store/log_records.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kLogBytes = static_cast<size_t>(trek::kMaxRecords) * trek::kRecordBytes;

std::string fullLog() {
  std::string bytes;
  for (int i = 1; i <= trek::kMaxRecords; ++i) bytes += trek::testing::sampleRecord(i);
  return bytes;
}

double msOf(const std::function<void()>& step) {
  const auto start = Clock::now();
  step();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

/// The read and write system calls the process has made (pread64, pwrite64,
/// readv, pwritev and the like count too), from /proc/self/io.
struct IoCalls {
  long reads = 0;
  long writes = 0;
};

IoCalls ioCalls() {
  IoCalls calls;
  char text[1024];
  const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {-1, -1};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return {-1, -1};
  text[n] = '\0';
  if (const char* r = std::strstr(text, "syscr: ")) calls.reads = std::atol(r + 7);
  if (const char* w = std::strstr(text, "syscw: ")) calls.writes = std::atol(w + 7);
  return calls;
}

/// The calls step makes, less those of looking at /proc/self/io itself.
IoCalls callsOf(const std::function<void()>& step) {
  const IoCalls a = ioCalls();
  const IoCalls b = ioCalls();
  step();
  const IoCalls c = ioCalls();
  return {(c.reads - b.reads) - (b.reads - a.reads), (c.writes - b.writes) - (b.writes - a.writes)};
}

/// The limit of a load: open the log, one read of its bytes, close.
void oneRead(std::string& buffer) {
  const int fd = ::open("MILEAGE.TRK", O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::pread(fd, buffer.data(), kLogBytes, 0) != static_cast<ssize_t>(kLogBytes)) {
    std::printf("  (the read of the limit failed)\n");
  }
  ::close(fd);
}

/// The limit of a save: open the log, one write of the same bytes, an fsync when asked, close.
void oneWrite(const std::string& bytes, bool sync) {
  const int fd = ::open("MILEAGE.TRK", O_WRONLY | O_CLOEXEC);
  if (fd < 0 || ::pwrite(fd, bytes.data(), kLogBytes, 0) != static_cast<ssize_t>(kLogBytes) ||
      (sync && ::fsync(fd) != 0)) {
    std::printf("  (the write of the limit failed)\n");
  }
  ::close(fd);
}

void printRow(const char* figure, double ms, const char* limitName, double limitMs, double goal) {
  const double ratio = ms / limitMs;
  std::printf("  %-20s %8.3f ms   %-22s %8.3f ms   %6.2fx   goal at most %.1fx  %s\n", figure, ms,
              limitName, limitMs, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

void printCalls(const char* figure, long calls, long goal) {
  std::printf("  %-34s %6ld          goal at most %ld  %s\n", figure, calls, goal,
              calls >= 0 && calls <= goal ? "met" : "MISSED");
}

}  // namespace

int main() {
  const std::string log = fullLog();
  const trek::bench::LogFolder folder(log);
  trek::MemoryConsole con;  // no failure is expected; a report would land here
  con.setIdleLimit(1L << 30);
  trek::useConsole(&con);
  trek::resetTripTable();
  std::string buffer(kLogBytes, '\0');

  std::printf(
      "Load and save of a 2,000-record log (148,000 bytes) in %s, each against its limit in the "
      "same run (medians)\n",
      folder.parent().c_str());

  // Without fsync: the load, the save and their limits in turn, so that each
  // pair sees the same disk and the same caches.
  trek::PosixRecordFiles noSync(false);
  trek::useRecordFiles(&noSync);
  std::vector<double> loads, reads, saves, writes;
  for (int i = 0; i < 500; ++i) {
    reads.push_back(msOf([&] { oneRead(buffer); }));
    loads.push_back(msOf([] { trek::loadTripTable(); }));
    writes.push_back(msOf([&] { oneWrite(log, false); }));
    saves.push_back(msOf([] { trek::saveTripTable(); }));
    if (trek::recordCount != trek::kMaxRecords) {
      std::printf("  (load read %d records)\n", trek::recordCount);
    }
  }
  const IoCalls loadCalls = callsOf([] { trek::loadTripTable(); });
  const IoCalls saveCalls = callsOf([] { trek::saveTripTable(); });
  trek::releaseLogFile();

  // With fsync.
  trek::PosixRecordFiles withSync(true);
  trek::useRecordFiles(&withSync);
  trek::loadTripTable();
  std::vector<double> syncedSaves, syncedWrites;
  for (int i = 0; i < 50; ++i) {
    syncedWrites.push_back(msOf([&] { oneWrite(log, true); }));
    syncedSaves.push_back(msOf([] { trek::saveTripTable(); }));
  }
  trek::releaseLogFile();
  trek::useRecordFiles(nullptr);

  printRow("load", median(loads), "one read", median(reads), 5);
  printRow("save without fsync", median(saves), "one write", median(writes), 3);
  printRow("save with fsync", median(syncedSaves), "one write plus fsync", median(syncedWrites),
           1.5);
  printCalls("read system calls of the load", loadCalls.reads, 8);
  printCalls("write system calls of the save", saveCalls.writes, 8);
  if (trek::testing::readFile("MILEAGE.TRK") != log) std::printf("warning: the log changed\n");
  if (con.bells() > 0) std::printf("warning: %d failures were reported\n", con.bells());
  return 0;
}
