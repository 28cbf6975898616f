// Ending the program on a stop signal: the hook, the terminal given back, the exit status.
#include "system/stop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace trek {
namespace {

// Writes to stderr, the only output a death test matches; the newline right after "back" lets the
// tests' pattern fail if afterQuit were true.
void tellGivenBack(bool afterQuit) {
  std::fputs(afterQuit ? "terminal given back after Quit\n" : "terminal given back\n", stderr);
}
int saveThenReturn(int signal) {
  std::fprintf(stderr, "saving on signal %d\n", signal);
  return 128 + signal;
}
// Ignores the signal, so its 3 can't be mistaken for the default, 143 for SIGTERM (15).
int tripsLeftOut(int) { return 3; }

TEST(StopRequestedDeathTest, DefaultGivesTheTerminalBackAndExitsWith128PlusTheSignal) {
  // The block runs in a child process, so what it registers never reaches the other tests.
  EXPECT_EXIT(
      {
        setTerminalGiveBack(tellGivenBack);
        stopRequested(SIGTERM);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "terminal given back\n");
}

TEST(StopRequestedDeathTest, HookRunsFirstAndTheProgramStillEnds) {
  // One pattern spans both lines, which pins the order: hook, then terminal; SIGHUP is 1, so the
  // status is 129.
  EXPECT_EXIT(
      {
        setTerminalGiveBack(tellGivenBack);
        setStopHook(saveThenReturn);
        stopRequested(SIGHUP);
      },
      ::testing::ExitedWithCode(128 + SIGHUP), "saving on signal 1\nterminal given back\n");
}

TEST(StopRequestedDeathTest, TheHookChoosesTheExitStatus) {
  EXPECT_EXIT(
      {
        setTerminalGiveBack(tellGivenBack);
        setStopHook(tripsLeftOut);
        stopRequested(SIGTERM);
      },
      ::testing::ExitedWithCode(3), "terminal given back\n");
}

}  // namespace
}  // namespace trek
