// Prints the time to load and save a full 2,000-record log, with and without the sync to disk.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "console/console.h"
#include "console/memory_console.h"
#include "store/log_file.h"
#include "store/record_files.h"
#include "store/trip_table.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string fullLog() {
  std::string bytes;
  for (int i = 1; i <= trek::kMaxRecords; ++i) {
    char record[75];
    std::snprintf(record, sizeof record, "%-34s%-10s%08d.5%08d.0%-10s",
                  ("Customer " + std::to_string(i)).c_str(), "03-15-2024", i, i + 40, " 40.5");
    bytes.append(record, 74);
  }
  return bytes;
}

/// Median and best of runs of one load and one save, in milliseconds.
void measure(const char* label, trek::RecordFiles& files, int runs) {
  trek::useRecordFiles(&files);
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    trek::loadTripTable();
    trek::saveTripTable();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (trek::recordCount != trek::kMaxRecords)
      std::printf("  (load read %d records)\n", trek::recordCount);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-32s median %7.3f ms   best %7.3f ms   (%d runs)\n", label, ms[ms.size() / 2],
              ms.front(), runs);
}

}  // namespace

int main() {
  const trek::bench::LogFolder folder(fullLog());
  trek::MemoryConsole con;  // no failure is expected; a report would land here
  trek::useConsole(&con);
  trek::resetTripTable();

  std::printf("Load and save of a 2,000-record log (148,000 bytes), in %s\n",
              folder.parent().c_str());
  trek::PosixRecordFiles noSync(false);
  measure("load + save, without fsync:", noSync, 500);
  trek::PosixRecordFiles withSync(true);
  measure("load + save, with fsync:", withSync, 50);
  std::printf("goal: below 5 ms for the pair without fsync\n");
  if (con.bells() > 0) std::printf("warning: %d failures were reported\n", con.bells());

  return 0;
}
