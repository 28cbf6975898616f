// Prints the export and the summary of large logs next to cat of the same files, run the same
// way in the same run, as ratios against their goals: the time to the end of the output, the time
// to the first byte, and the peak resident memory of each process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "entry/trip_distance.h"
#include "store/log_names.h"
#include "store/log_record.h"
#include "support/temp_folder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

/// What a run of a command gave: its times, its peak resident memory and its exit status.
struct Run {
  double totalMs = 0;       ///< from the start until its output has ended and it has exited
  double firstByteMs = -1;  ///< from the start to the first byte of its output
  long peakKiB = 0;
  int status = -1;
  long long bytes = 0;
};

/// Runs argv in folder with standard output a pipe read to its end, as a program reading the
/// output would, and standard error thrown away. limitBytes > 0: the child's address space is
/// limited to that.
Run run(const std::string& folder, const std::vector<std::string>& argv, long limitBytes = 0) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) std::abort();
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) _exit(126);
    ::dup2(out[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    if (limitBytes > 0) {
      struct rlimit limit = {static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  ::close(out[1]);
  Run r;
  static char buffer[1 << 16];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) continue;
    if (r.firstByteMs < 0) {
      r.firstByteMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    r.bytes += n;
  }
  ::close(out[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  r.totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  r.peakKiB = usage.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

/// The median of runs, and the largest peak memory among them.
Run medianOf(const std::vector<Run>& all) {
  std::vector<double> totals, firsts;
  Run m = all.front();
  for (const Run& r : all) {
    totals.push_back(r.totalMs);
    firsts.push_back(r.firstByteMs);
    m.peakKiB = std::max(m.peakKiB, r.peakKiB);
  }
  std::sort(totals.begin(), totals.end());
  std::sort(firsts.begin(), firsts.end());
  m.totalMs = totals[totals.size() / 2];
  m.firstByteMs = firsts[firsts.size() / 2];
  return m;
}

/// A command and its peer, cat of the same files, run by turns so that whatever else the
/// machine does weighs on both alike: the median of each, and the median of the ratios of the
/// runs of each turn.
struct Pair {
  Run command;
  Run peer;
  double ratio = 0;
};
Pair byTurns(const std::string& folder, const std::vector<std::string>& command,
             const std::vector<std::string>& peer, int runs) {
  std::vector<Run> commands, peers;
  std::vector<double> ratios;
  for (int i = 0; i < runs; ++i) {
    peers.push_back(run(folder, peer));
    commands.push_back(run(folder, command));
    ratios.push_back(commands.back().totalMs / peers.back().totalMs);
  }
  std::sort(ratios.begin(), ratios.end());
  return {medianOf(commands), medianOf(peers), ratios[ratios.size() / 2]};
}

/// count trips as the entry makes them: readings that follow one another, the miles the entry
/// works out, destinations with commas, quotes, code-page-437 letters and a formula, dates over
/// the year.
std::string trips(int count, unsigned seed) {
  static const char* const kPlaces[] = {
      "Acme, Inc.", "Bob's \"Diner\"", "Caf\x82 M\x81nchen", "Main St. Depot", "North Yard, Gate 4",
      "=1+1",       "Harbour Office",  "St. Mary's Clinic",  "Warehouse 7",    "J\x94rg & Sons",
      "City Hall",  "Airport Cargo"};
  std::mt19937 random(seed);
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count) * trek::kRecordBytes);
  long tenths = 10000;
  for (int i = 0; i < count; ++i) {
    char start[16], end[16], date[16];
    std::snprintf(start, sizeof start, "%08ld.%ld", tenths / 10, tenths % 10);
    tenths += 1 + static_cast<long>(random() % 4000);
    if (tenths >= 99999999) tenths = 10000;
    std::snprintf(end, sizeof end, "%08ld.%ld", tenths / 10, tenths % 10);
    std::snprintf(date, sizeof date, "%02d-%02d-2024", 1 + i * 12 / count, 1 + i % 28);
    const std::string place = std::string(kPlaces[random() % 12]) + " " + std::to_string(i % 50);
    const std::string miles = trek::tripDistance(start, end).miles;
    char record[trek::kRecordBytes];
    trek::encodeRecord(record, {place, date, start, end, miles});
    bytes.append(record, sizeof record);
  }
  return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  ::close(fd);
}

int failures = 0;

/// One figure next to what it is measured against, a peer run in the same way (cat) or a
/// limit, with their ratio (figure / peer unless given) and the ratio it must stay within.
void line(const char* what, double figure, const char* unit, const char* against, double peer,
          double goal, double ratioOfRuns = 0) {
  const double ratio = ratioOfRuns > 0 ? ratioOfRuns : figure / peer;
  const bool within = ratio <= goal;
  if (!within) ++failures;
  std::printf("  %-36s %8.2f %-3s  %-5s %7.2f %-3s  %5.2fx  (at most %gx)  %s\n", what, figure,
              unit, against, peer, unit, ratio, goal, within ? "ok" : "OVER");
}

}  // namespace

/// With --keep FOLDER, the logs are made in FOLDER and left there, to profile the commands on;
/// otherwise in a temporary folder that goes at the end.
int main(int argc, char** argv) {
  const std::string binary = TREKWISE_BINARY;
  const std::string cat = "/bin/cat";
  std::optional<trek::testing::TempFolder> temporary;
  std::filesystem::path base;
  if (argc == 3 && std::string(argv[1]) == "--keep") {
    base = std::filesystem::absolute(argv[2]);
    std::filesystem::create_directories(base);
  } else if (argc == 1) {
    base = temporary.emplace("trekwise-bench").path();
  } else {
    std::fprintf(stderr, "usage: export_bench [--keep FOLDER]\n");
    return 2;
  }
  const std::string big = base / "big";
  const std::string months = base / "months";
  const std::string sparse = base / "sparse";
  for (const std::string& d : {big, months, sparse}) std::filesystem::create_directories(d);

  // 100,000 trips in one log; 13 logs of 2,000; a sparse log of 2 GiB, all of it holes.
  writeFile(big + "/MILEAGE.TRK", trips(100000, 1));
  std::vector<std::string> monthNames = trek::monthLogNames();
  for (size_t i = 0; i < monthNames.size(); ++i) {
    writeFile(months + "/" + monthNames[i], trips(2000, static_cast<unsigned>(i + 2)));
  }
  {
    const int fd = ::open((sparse + "/MILEAGE.TRK").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, off_t{2} << 30) != 0) std::abort();
    ::close(fd);
  }

  constexpr int kRuns = 21;
  std::printf(
      "Export and summary against cat of the same files, each a process whose standard\n"
      "output is a pipe read to its end, the two run by turns: the median time of %d runs\n"
      "each, and the median of the ratios of the runs of each turn; in %s\n\n",
      kRuns, base.parent_path().c_str());

  std::vector<std::string> catMonths = {cat};
  std::vector<std::string> exportMonths = {binary, "export"};
  for (const std::string& n : monthNames) {
    catMonths.push_back(n);
    exportMonths.push_back(n);
  }
  const std::vector<std::string> catBigFiles = {cat, "MILEAGE.TRK"};
  // The pages of the files are in memory for every command alike.
  run(big, catBigFiles);
  run(months, catMonths);

  std::printf("Time to the end of the output\n");
  const Pair csvBig = byTurns(big, {binary, "export", "MILEAGE.TRK"}, catBigFiles, kRuns);
  line("CSV, 100,000 records", csvBig.command.totalMs, "ms", "cat", csvBig.peer.totalMs, 3,
       csvBig.ratio);
  const Pair jsonBig =
      byTurns(big, {binary, "export", "--json", "MILEAGE.TRK"}, catBigFiles, kRuns);
  line("JSON Lines, 100,000 records", jsonBig.command.totalMs, "ms", "cat", jsonBig.peer.totalMs, 3,
       jsonBig.ratio);
  const Pair summaryBig = byTurns(big, {binary, "summary", "--rate", "0.655"}, catBigFiles, kRuns);
  line("summary, 100,000 records", summaryBig.command.totalMs, "ms", "cat", summaryBig.peer.totalMs,
       3, summaryBig.ratio);
  const Pair exportMonthsRun = byTurns(months, exportMonths, catMonths, kRuns);
  line("CSV, 13 logs of 2,000 records", exportMonthsRun.command.totalMs, "ms", "cat",
       exportMonthsRun.peer.totalMs, 2, exportMonthsRun.ratio);
  const Pair summaryMonthsRun =
      byTurns(months, {binary, "summary", "--rate", "0.655"}, catMonths, kRuns);
  line("summary, 13 logs of 2,000 records", summaryMonthsRun.command.totalMs, "ms", "cat",
       summaryMonthsRun.peer.totalMs, 2, summaryMonthsRun.ratio);

  std::printf("\nTime to the first byte of the export\n");
  // Under a limit of 64 MiB of address space, where a whole 2 GiB log could never be held.
  const Run sparseCsv = run(sparse, {binary, "export", "MILEAGE.TRK"}, 64L << 20);
  line("CSV, 100,000 records", csvBig.command.firstByteMs, "ms", "limit", 5, 1);
  line("CSV, 13 logs of 2,000 records", exportMonthsRun.command.firstByteMs, "ms", "limit", 5, 1);
  line("CSV, 2 GiB sparse log", sparseCsv.firstByteMs, "ms", "limit", 5, 1);
  std::printf("  %-36s %8.2f ms   (for scale)\n", "cat of 100,000 records",
              csvBig.peer.firstByteMs);

  std::printf("\nPeak resident memory\n");
  const Run sparseSummary = run(sparse, {binary, "summary"});
  const Run pagemap = run(big, {binary, "export", "/proc/self/pagemap"});
  const struct {
    const char* what;
    const Run& r;
  } memory[] = {
      {"CSV, 100,000 records", csvBig.command},
      {"JSON Lines, 100,000 records", jsonBig.command},
      {"summary, 100,000 records", summaryBig.command},
      {"CSV, 13 logs of 2,000 records", exportMonthsRun.command},
      {"summary, 13 logs of 2,000 records", summaryMonthsRun.command},
      {"CSV, 2 GiB sparse log", sparseCsv},
      {"summary, 2 GiB sparse log", sparseSummary},
      {"CSV, /proc/self/pagemap", pagemap},
  };
  for (const auto& m : memory) line(m.what, m.r.peakKiB / 1024.0, "MiB", "limit", 8, 1);
  std::printf("  %-36s %8.2f MiB  (for scale)\n", "cat of 100,000 records",
              csvBig.peer.peakKiB / 1024.0);

  // 29,020,050 records of 74 bytes, the last one partial: a header and a row each.
  std::printf(
      "\nCSV of the 2 GiB sparse log with 64 MiB of address space: %lld bytes out, exit "
      "status %d (1: its records' problems), %.0f ms\n",
      sparseCsv.bytes, sparseCsv.status, sparseCsv.totalMs);
  if (sparseCsv.status != 1) ++failures;
  std::printf("CSV of /proc/self/pagemap, which says it is empty: exit status %d, %lld bytes\n",
              pagemap.status, pagemap.bytes);

  std::printf("\n%s\n", failures == 0 ? "Every figure within its goal."
                                      : "Some figures are OVER their goals.");
  return 0;
}
