// Ending the program on a stop signal: the hook, the terminal given back, the exit status.
#include "system/stop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace trek {
namespace {

// Runs stopRequested() in death tests, where a child process does the exiting, so a hook or
// restorer set in one test never reaches the next. The helpers print to stderr because that is the
// text EXPECT_EXIT matches.
void tellRestored() { std::fputs("terminal restored\n", stderr); }
int saveThenReturn(int signal) {
  std::fprintf(stderr, "saving on signal %d\n", signal);
  return 128 + signal;
}
int tripsLeftOut(int) { return 3; }

TEST(StopRequestedDeathTest, DefaultGivesTheTerminalBackAndExitsWith128PlusTheSignal) {
  EXPECT_EXIT(
      {
        setTerminalRestore(tellRestored);
        stopRequested(SIGTERM);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "terminal restored");
}

// The pattern spans both lines, so restoring the terminal before the hook has printed would fail
// it; SIGHUP is 1, giving status 129.
TEST(StopRequestedDeathTest, HookRunsFirstAndTheProgramStillEnds) {
  EXPECT_EXIT(
      {
        setTerminalRestore(tellRestored);
        setStopHook(saveThenReturn);
        stopRequested(SIGHUP);
      },
      ::testing::ExitedWithCode(128 + SIGHUP), "saving on signal 1\nterminal restored");
}

// The hook's 3 comes through unchanged, where the default would give 128 + 15 = 143.
TEST(StopRequestedDeathTest, TheHookChoosesTheExitStatus) {
  EXPECT_EXIT(
      {
        setTerminalRestore(tellRestored);
        setStopHook(tripsLeftOut);
        stopRequested(SIGTERM);
      },
      ::testing::ExitedWithCode(3), "terminal restored");
}

}  // namespace
}  // namespace trek
