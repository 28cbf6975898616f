// Figures of the terminal console: idle CPU at the menu, pause length, bytes per screen, start-up.
//
// Runs the built program on a pseudo-terminal, the way a user's terminal would, and prints:
//   - the time from start to the first frame (the title screen) on the terminal,
//   - the bytes sent to draw the whole menu screen on a cleared terminal,
//   - the wall time of pauseOrKey(2) (how long "Invalid Selection" stays) and of the title's
//     pauseOrKey(5),
//   - the CPU the program uses while it waits at the menu for 10 s.
// Usage: console_bench [path-to-trekwise] [idle-seconds]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// The program on a pseudo-terminal; what it writes is collected with the time it came.
class Program {
 public:
  explicit Program(const std::string& binary) {
    char folder[] = "/tmp/trekwise-bench-XXXXXX";
    if (!mkdtemp(folder)) std::exit(1);
    folder_ = folder;
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    started_ = SteadyClock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(folder_.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Program() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(master_);
    std::filesystem::remove_all(folder_);
  }

  pid_t pid() const { return pid_; }
  SteadyClock::time_point started() const { return started_; }
  void send(const std::string& s) {
    const ssize_t n = write(master_, s.data(), s.size());
    (void)n;
  }

  /// One burst of output: waits up to wait for its first byte, then reads until the program has
  /// been quiet for quiet. first and last are when its first and last bytes came.
  std::string burst(SteadyClock::time_point* first, SteadyClock::time_point* last,
                    SteadyClock::duration quiet = 100ms, SteadyClock::duration wait = 10s) {
    std::string got;
    SteadyClock::duration timeout = wait;
    for (;;) {
      struct pollfd p = {master_, POLLIN, 0};
      const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
      if (poll(&p, 1, static_cast<int>(waitMs)) <= 0) break;
      char buffer[8192];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      const auto now = SteadyClock::now();
      if (got.empty()) *first = now;
      *last = now;
      got.append(buffer, static_cast<size_t>(n));
      timeout = quiet;
    }
    return got;
  }

  /// Reads whatever comes for a while.
  void drainFor(SteadyClock::duration time) {
    const auto deadline = SteadyClock::now() + time;
    SteadyClock::time_point first, last;
    while (SteadyClock::now() < deadline) burst(&first, &last, 1ms, deadline - SteadyClock::now());
  }

  /// Reads until the output holds text; false when it did not come in time.
  bool waitFor(const std::string& text, SteadyClock::time_point* when,
               SteadyClock::duration timeout = 10s) {
    std::string seen;
    const auto deadline = SteadyClock::now() + timeout;
    while (SteadyClock::now() < deadline) {
      SteadyClock::time_point first, last;
      seen += burst(&first, &last, 1ms, 5ms);
      if (seen.find(text) != std::string::npos) {
        *when = last;
        return true;
      }
    }
    return false;
  }

  /// Nanoseconds the program has run on a CPU.
  /// Times the program has gone to sleep and woken up again (each wait that ended).
  long long wakeUps() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stoll(line.substr(24));
    }
    return -1;
  }
  long long cpuNanoseconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
    long long onCpu = -1;
    if (in >> onCpu) return onCpu;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string f;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
      if (i == 14) utime = std::stoll(f);
      if (i == 15) stime = std::stoll(f);
    }
    return (utime + stime) * (1000000000LL / sysconf(_SC_CLK_TCK));
  }

 private:
  std::string folder_;
  int master_ = -1;
  pid_t pid_ = -1;
  SteadyClock::time_point started_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = argc > 1 ? argv[1] : "";
  if (binary.empty()) {
    // Beside this program's folder: build/bench/console_bench -> build/trekwise.
    binary = (std::filesystem::path(argv[0]).parent_path().parent_path() / "trekwise").string();
  }
  binary = std::filesystem::absolute(binary).string();
  const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 10;

  // Start-up: the time until the title screen has been written.
  std::vector<double> startUp;
  for (int run = 0; run < 5; ++run) {
    Program p(binary);
    SteadyClock::time_point first, last;
    p.burst(&first, &last, 50ms);
    startUp.push_back(ms(last - p.started()));
  }

  Program p(binary);
  SteadyClock::time_point first, last;
  const std::string title = p.burst(&first, &last, 50ms);

  // The title's own pause: from its frame to the wipe, with no key.
  const auto titleDrawn = last;
  SteadyClock::time_point wiped;
  const std::string wipeAndMenu = p.burst(&wiped, &last, 50ms);
  const double titlePause = ms(wiped - titleDrawn);

  // The whole menu screen drawn on a cleared terminal: a size change repaints everything.
  kill(p.pid(), SIGWINCH);
  const std::string menu = p.burst(&first, &last);

  // pauseOrKey(2): how long "Invalid Selection" stays on the screen.
  std::vector<double> pause2;
  for (int i = 0; i < 5; ++i) {
    p.send("x");
    SteadyClock::time_point shown, erased, end;
    if (!p.waitFor("Invalid Selection", &shown)) break;
    p.burst(&erased, &end, 20ms, 5s);
    pause2.push_back(ms(erased - shown));
  }

  // Idle at the menu.
  const long long wakeUpsBefore = p.wakeUps();
  const long long cpuBefore = p.cpuNanoseconds();
  const auto idleStart = SteadyClock::now();
  p.drainFor(std::chrono::seconds(idleSeconds));
  const double idleWall = ms(SteadyClock::now() - idleStart) * 1e6;
  const long long cpuAfter = p.cpuNanoseconds();
  const long long wakeUpsAfter = p.wakeUps();

  const double idleCpu = 100.0 * static_cast<double>(cpuAfter - cpuBefore) / idleWall;
  const double wakeUps = static_cast<double>(wakeUpsAfter - wakeUpsBefore);
  std::printf(
      "terminal console (pseudo-terminal, TERM=xterm-256color), each figure beside its limit\n");
  std::printf("  %-32s %12s   %-18s %9s   %6s\n", "figure", "trekwise", "limit", "", "ratio");
  // A figure, its limit and their ratio, and whether the goal (at most the limit, or from low
  // to the limit) is met.
  const auto row = [](const char* name, double value, const char* unit, const char* limitName,
                      double limit, bool met, const char* goal) {
    std::printf("  %-32s %9.3f %-3s  %-18s %9.3f   %5.2fx  goal %s  %s\n", name, value, unit,
                limitName, limit, value / limit, goal, met ? "met" : "MISSED");
  };
  const double start = median(startUp);
  row("start to first frame", start, "ms", "the limit", 20, start < 20, "< 20 ms");
  row("whole menu screen", static_cast<double>(menu.size()), "B", "the limit", 4096,
      menu.size() < 4096, "< 4096 bytes");
  const double pause = median(pause2) / 1000;
  row("pauseOrKey(2)", pause, "s", "the longest", 1.5, pause >= 1.0 && pause <= 1.5,
      "1.0 to 1.5 s");
  row("title pauseOrKey(5)", titlePause / 1000, "s", "about", 3.0,
      titlePause >= 2500 && titlePause <= 3500, "about 3 s");
  row("wake-ups idle at the menu", wakeUps, "", "the limit", 3, wakeUps <= 3, "<= 3");
  row("CPU idle at the menu", idleCpu, "%", "the limit", 0.5, idleCpu < 0.5, "< 0.5 % of a core");
  std::printf(
      "  for scale: title frame %zu bytes, title wiped and menu drawn %zu bytes; idle over "
      "%d s, start-up and pauseOrKey(2) medians of 5\n",
      title.size(), wipeAndMenu.size(), idleSeconds);
  return 0;
}
