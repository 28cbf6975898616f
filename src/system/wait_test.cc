// Waits on a descriptor end when it is ready, at their deadline, or at once on a stop.
#include "system/wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

namespace trek {
namespace {

using namespace std::chrono_literals;

class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openWakePipe();
    ASSERT_EQ(pipe(ends_), 0);
  }
  void TearDown() override {
    clearPendingStop();
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  int ends_[2] = {-1, -1};
};

TEST_F(WaitTest, EndsWhenReadyOrAtTheDeadline) {
  const auto start = SteadyClock::now();
  EXPECT_EQ(waitForDescriptor(ends_[0], POLLIN, start + 50ms), WaitResult::kTimedOut);
  EXPECT_GE(SteadyClock::now() - start, 50ms);
  ASSERT_EQ(::write(ends_[1], "x", 1), 1);
  short revents = 0;
  EXPECT_EQ(waitForDescriptor(ends_[0], POLLIN, SteadyClock::now() + 5s, &revents),
            WaitResult::kReady);
  EXPECT_TRUE(revents & POLLIN);
}

TEST_F(WaitTest, AStopEndsEveryWaitAtOnce) {
  // The stop comes in the middle of a wait: a child process sends it.
  const pid_t self = getpid();
  struct sigaction action {};
  action.sa_handler = [](int s) { noteStopSignal(s); };
  struct sigaction previous {};
  sigaction(SIGUSR1, &action, &previous);
  const pid_t child = fork();
  if (child == 0) {
    usleep(50000);
    kill(self, SIGUSR1);
    _exit(0);
  }
  const auto start = SteadyClock::now();
  // Nothing ever makes the descriptor ready: only the stop can end this wait before its end.
  EXPECT_EQ(waitForDescriptor(ends_[0], POLLIN, start + 60s), WaitResult::kStopped);
  EXPECT_EQ(pendingStop(), SIGUSR1);
  // A stop already pending ends a wait before it starts.
  EXPECT_EQ(waitForDescriptor(ends_[0], POLLIN, SteadyClock::now() + 10s), WaitResult::kStopped);
  clearPendingStop();
  int status = 0;
  EXPECT_TRUE(waitForChild(child, SteadyClock::now() + 10s, status));
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(WaitTest, ChildWaitEndsWithTheChildOrAtTheDeadline) {
  const pid_t sleeper = fork();
  if (sleeper == 0) {
    pause();
    _exit(0);
  }
  int status = 0;
  EXPECT_FALSE(waitForChild(sleeper, SteadyClock::now() + 50ms, status));
  kill(sleeper, SIGTERM);
  ASSERT_TRUE(waitForChild(sleeper, SteadyClock::now() + 5s, status));
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace trek
