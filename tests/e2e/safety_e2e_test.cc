// No trip lost in a real terminal: a stop in mid-entry.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <string>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "screen_model.h"

namespace trek::e2e {
namespace {

// Checks that being stopped in mid-entry costs only the trip still being typed. The parameterised
// test runs once for each way of stopping: it enters two trips, types part of a third, makes the
// stop, then looks at the exit status and the saved log. The log must be read after the exit,
// since nothing is written before the stop.
enum class Stop { kHangUpSignal, kTerminateSignal, kTerminalGone };

// Also the suffix of the test's name, where googletest takes only letters, digits and underscores.
std::string stopName(Stop stop) {
  switch (stop) {
    case Stop::kHangUpSignal:
      return "HangUpSignal";
    case Stop::kTerminateSignal:
      return "TerminateSignal";
    default:
      return "TerminalGone";
  }
}

void PrintTo(Stop stop, std::ostream* os) { *os << stopName(stop); }

class StopInMidEntry : public ::testing::TestWithParam<Stop> {};

TEST_P(StopInMidEntry, SavesTheFinishedTripsAndNotTheOneBeingTyped) {
  PtyOptions options;
  // Without SIGHUP the program has only the closed terminal to go by.
  options.ignoreHangup = GetParam() == Stop::kTerminalGone;
  PtyTerminal t(options);
  reachMenu(t);
  t.send("a");
  typeTrip(t, 4, "first");
  t.send("y");
  typeTrip(t, 5, "second");
  t.send("y");
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(6, 3).ch == U'_'; })) << t.dump();
  t.send("thi");
  ASSERT_TRUE(showsText(t, 6, 3, "Thi_"));
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), "");  // nothing saved before the stop

  // Stays SIGHUP for the lost terminal too, so both hang-ups expect 128 + 1 = 129, and SIGTERM
  // expects 128 + 15 = 143.
  int signal = SIGHUP;
  switch (GetParam()) {
    case Stop::kHangUpSignal:
      kill(t.pid(), SIGHUP);
      break;
    case Stop::kTerminateSignal:
      signal = SIGTERM;
      kill(t.pid(), SIGTERM);
      break;
    case Stop::kTerminalGone:
      t.hangUp();
      break;
  }
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), trip("First") + trip("Second"));
}

INSTANTIATE_TEST_SUITE_P(Ways, StopInMidEntry,
                         ::testing::Values(Stop::kHangUpSignal, Stop::kTerminateSignal,
                                           Stop::kTerminalGone),
                         [](const auto& info) { return stopName(info.param); });

}  // namespace
}  // namespace trek::e2e
