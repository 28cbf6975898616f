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

volatile sig_atomic_t stopSignal = 0;
int wakeRead = -1;
int wakeWrite = -1;

int millisecondsUntil(SteadyClock::time_point deadline) {
  const auto left = deadline - SteadyClock::now();
  if (left <= SteadyClock::duration::zero()) return 0;
  // Rounded up, so that a wait never ends just before its deadline and spins.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, 1000000));
}

}  // namespace

void wakeWaits() {
  if (wakeWrite >= 0) {
    const int saved = errno;
    const char b = 0;
    const ssize_t r = ::write(wakeWrite, &b, 1);
    (void)r;
    errno = saved;
  }
}

void noteStopSignal(int signal) {
  stopSignal = signal;
  wakeWaits();
}

int pendingStop() { return stopSignal; }
void clearPendingStop() { stopSignal = 0; }
int wakeDescriptor() { return wakeRead; }

void drainWakePipe() {
  if (wakeRead < 0) return;
  char drain[64];
  while (::read(wakeRead, drain, sizeof drain) > 0) {
  }
}

void openWakePipe() {
  if (wakeRead >= 0) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
}

void closeWakePipe() {
  if (wakeRead >= 0) ::close(wakeRead);
  if (wakeWrite >= 0) ::close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

WaitResult waitForDescriptor(int fd, short events, SteadyClock::time_point deadline,
                             short* revents) {
  for (;;) {
    if (stopSignal) return WaitResult::kStopped;
    struct pollfd fds[2] = {{fd, events, 0}, {wakeRead, POLLIN, 0}};
    const nfds_t count = wakeRead >= 0 ? 2 : 1;
    // Without a wake-up pipe a signal still ends the poll (EINTR), but one that comes just
    // before it would be seen only at the deadline: such waits look again every 100 ms.
    int timeout = millisecondsUntil(deadline);
    if (wakeRead < 0) timeout = std::min(timeout, 100);
    const int ready = ::poll(fds, count, timeout);
    if (ready < 0 && errno != EINTR) return WaitResult::kTimedOut;
    if (ready > 0 && (fds[0].revents & (events | POLLERR | POLLHUP | POLLNVAL))) {
      if (revents) *revents = fds[0].revents;
      return stopSignal ? WaitResult::kStopped : WaitResult::kReady;
    }
    if (count == 2 && (fds[1].revents & POLLIN)) drainWakePipe();
    if (stopSignal) return WaitResult::kStopped;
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
    const bool stopping = stopSignal && !evenWhenStopping;
    if (stopping || SteadyClock::now() >= deadline) return false;
    const auto next = std::min(deadline, SteadyClock::now() + 10ms);
    if (wakeRead >= 0 && !evenWhenStopping) {
      waitForDescriptor(wakeRead, POLLIN, next);
      drainWakePipe();
    } else {
      ::poll(nullptr, 0, millisecondsUntil(next));
    }
  }
}

}  // namespace trek
