// Prints the time to print the report of a full 2,000-record log to a file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "console/printer.h"
#include "report/report.h"
#include "store/trip_table.h"

int main() {
  using namespace trek;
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

  char path[] = "/tmp/trekwise-report-bench-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 1;
  close(fd);
  SystemPrinter file(path);
  usePrinter(&file);

  const int runs = 50;
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    if (truncate(path, 0) != 0) return 1;
    auto start = std::chrono::steady_clock::now();
    printReport();
    auto end = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  // The same report handed to a print command.
  SystemPrinter command("|cat > /dev/null");
  usePrinter(&command);
  std::vector<double> piped;
  for (int i = 0; i < 10; ++i) {
    auto start = std::chrono::steady_clock::now();
    printReport();
    auto end = std::chrono::steady_clock::now();
    piped.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  usePrinter(nullptr);
  FILE* f = std::fopen(path, "rb");
  long bytes = 0;
  if (f) {
    std::fseek(f, 0, SEEK_END);
    bytes = std::ftell(f);
    std::fclose(f);
  }
  unlink(path);
  std::sort(ms.begin(), ms.end());
  std::printf("report_bench: printing the report of %d records to a file (%ld bytes)\n",
              kMaxRecords, bytes);
  std::printf("  median %.2f ms, best %.2f ms, worst %.2f ms over %d runs (goal < 10 ms)\n",
              ms[runs / 2], ms.front(), ms.back(), runs);
  std::sort(piped.begin(), piped.end());
  std::printf("  to the command \"|cat > /dev/null\": median %.2f ms over %zu runs\n",
              piped[piped.size() / 2], piped.size());
  return 0;
}
