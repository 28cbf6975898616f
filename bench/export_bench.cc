// Prints the time to export a full 2,000-record log as CSV and as JSON, next to reading it once.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "export/export.h"
#include "store/trip_table.h"

namespace {

using Clock = std::chrono::steady_clock;

/// Trips of 39.5 miles each, some destinations with commas, quotes and code-page-437 letters.
std::string fullLog() {
  const char* const destinations[] = {"Acme, Inc.", "Bob's \"Diner\"", "Caf\x82 M\x81nchen",
                                      "Main St. Depot"};
  std::string bytes;
  for (int i = 1; i <= trek::kMaxRecords; ++i) {
    char record[75];
    std::snprintf(record, sizeof record, "%-34s%02d-%02d-2024%08d.5%08d.0%-10s",
                  destinations[i % 4], 1 + i % 12, 1 + i % 28, i * 100, i * 100 + 40, " 39.5");
    bytes.append(record, 74);
  }
  return bytes;
}

/// Reads the whole file once, the way any reader must.
void readOnce() {
  const int fd = ::open("MILEAGE.TRK", O_RDONLY);
  char buffer[65536];
  std::string bytes;
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  ::close(fd);
  if (bytes.size() != 148000) std::printf("  (read %zu bytes)\n", bytes.size());
}

/// The median of runs of f, in milliseconds.
double medianMs(const std::function<void()>& f, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

/// Exports with the output going where a redirected standard output would.
void exportAs(const std::vector<std::string>& args) {
  std::ofstream out("/dev/null", std::ios::binary);
  std::ostringstream err;
  if (trek::runExport(args, out, err) != 0) std::printf("  (problems: %s)\n", err.str().c_str());
}

}  // namespace

int main() {
  const trek::bench::LogFolder folder(fullLog());

  constexpr int kRuns = 200;
  std::printf("Export of a 2,000-record log (148,000 bytes), in %s, median of %d runs\n",
              folder.parent().c_str(), kRuns);
  const double read = medianMs(readOnce, kRuns);
  const double csv = medianMs([] { exportAs({}); }, kRuns);
  const double json = medianMs([] { exportAs({"--json"}); }, kRuns);
  std::printf("%-24s %8.3f ms\n", "read the file once:", read);
  std::printf("%-24s %8.3f ms   %6.1f x the read\n", "export as CSV:", csv, csv / read);
  std::printf("%-24s %8.3f ms   %6.1f x the read\n", "export as JSON Lines:", json, json / read);

  return 0;
}
