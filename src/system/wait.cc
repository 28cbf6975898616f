// Waiting on the outside world: one poll over the descriptor and the signals' wake-up pipe.
#include "system/wait.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace trek {

namespace {

/// The stop signal noted and not acted on yet, and the pipe that wakes the waits.
struct WakeState {
  volatile sig_atomic_t stopSignal = 0;
  int readEnd = -1;
  int writeEnd = -1;
};

WakeState wake;

int millisecondsUntil(SteadyClock::time_point deadline) {
  const auto left = deadline - SteadyClock::now();
  if (left <= SteadyClock::duration::zero()) return 0;
  // Rounded up, so that a wait never ends just before its deadline and spins.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, 1000000));
}

}  // namespace

void wakeWaits() {
  if (wake.writeEnd >= 0) {
    const int saved = errno;
    const char b = 0;
    const ssize_t r = ::write(wake.writeEnd, &b, 1);
    (void)r;
    errno = saved;
  }
}

void noteStopSignal(int signal) {
  wake.stopSignal = signal;
  wakeWaits();
}

int pendingStop() { return wake.stopSignal; }
void clearPendingStop() { wake.stopSignal = 0; }
int wakeDescriptor() { return wake.readEnd; }

void drainWakePipe() {
  if (wake.readEnd < 0) return;
  char drain[64];
  while (::read(wake.readEnd, drain, sizeof drain) > 0) {
  }
}

void openWakePipe() {
  if (wake.readEnd >= 0) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake.readEnd = fds[0];
    wake.writeEnd = fds[1];
  }
}

void closeWakePipe() {
  if (wake.readEnd >= 0) ::close(wake.readEnd);
  if (wake.writeEnd >= 0) ::close(wake.writeEnd);
  wake.readEnd = wake.writeEnd = -1;
}

WaitResult waitForDescriptor(int fd, short events, SteadyClock::time_point deadline,
                             short* revents) {
  for (;;) {
    if (wake.stopSignal) return WaitResult::kStopped;
    struct pollfd fds[2] = {{fd, events, 0}, {wake.readEnd, POLLIN, 0}};
    const nfds_t count = wake.readEnd >= 0 ? 2 : 1;
    // Without a wake-up pipe a signal still ends the poll (EINTR), but one that comes just
    // before it would be seen only at the deadline: such waits look again every 100 ms.
    int timeout = millisecondsUntil(deadline);
    if (wake.readEnd < 0) timeout = std::min(timeout, 100);
    const int ready = ::poll(fds, count, timeout);
    if (ready < 0 && errno != EINTR) return WaitResult::kTimedOut;
    if (ready > 0 && (fds[0].revents & (events | POLLERR | POLLHUP | POLLNVAL))) {
      if (revents) *revents = fds[0].revents;
      return wake.stopSignal ? WaitResult::kStopped : WaitResult::kReady;
    }
    if (count == 2 && (fds[1].revents & POLLIN)) drainWakePipe();
    if (wake.stopSignal) return WaitResult::kStopped;
    if (SteadyClock::now() >= deadline) return WaitResult::kTimedOut;
  }
}

bool waitForChild(pid_t pid, SteadyClock::time_point deadline, int& status, bool evenWhenStopping) {
  // A child's end has no descriptor to poll here; it is looked for every 10 ms.
  using namespace std::chrono_literals;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    const bool stopping = wake.stopSignal && !evenWhenStopping;
    if (stopping || SteadyClock::now() >= deadline) return false;
    const auto next = std::min(deadline, SteadyClock::now() + 10ms);
    if (wake.readEnd >= 0 && !evenWhenStopping) {
      waitForDescriptor(wake.readEnd, POLLIN, next);
      drainWakePipe();
    } else {
      ::poll(nullptr, 0, millisecondsUntil(next));
    }
  }
}

}  // namespace trek
