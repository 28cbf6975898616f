// Waiting on the outside world: a descriptor, a child or a deadline, always watching for a stop.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <chrono>

namespace trek {

using SteadyClock = std::chrono::steady_clock;

/// Notes that a stop signal has arrived and wakes every wait. Safe in a signal handler.
void noteStopSignal(int signal);
/// Wakes every wait without a stop (a resize). Safe in a signal handler.
void wakeWaits();
/// The stop signal that has arrived and not been acted on; 0 when none.
int pendingStop();
/// Forgets a pending stop (when the console that acts on stops goes away).
void clearPendingStop();
/// The descriptor that turns readable when a signal arrives; -1 before openWakePipe().
int wakeDescriptor();
/// Empties the wake-up pipe after a wait that watched it has woken.
void drainWakePipe();
/// Makes the wake-up pipe; safe to call twice.
void openWakePipe();
void closeWakePipe();

enum class WaitResult {
  kReady,     ///< the descriptor has one of the events asked for (or an error or hang-up)
  kTimedOut,  ///< the deadline passed first
  kStopped,   ///< a stop signal is pending
};

/// Waits until fd shows one of events, the deadline passes or a stop is pending, whichever
/// comes first. revents, when given, gets what poll reported for fd.
WaitResult waitForDescriptor(int fd, short events, SteadyClock::time_point deadline,
                             short* revents = nullptr);

/// Waits for a child to end, until the deadline or a stop; true when it was reaped, with its
/// wait status in status. evenWhenStopping waits to the deadline whatever a stop says: the
/// short wait for a child that has been told to end.
bool waitForChild(pid_t pid, SteadyClock::time_point deadline, int& status,
                  bool evenWhenStopping = false);

}  // namespace trek
