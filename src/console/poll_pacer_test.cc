// A pause lasts its count of polls at 2 ms a poll, however its polls are spread over waits.
#include "console/poll_pacer.h"

#include <gtest/gtest.h>

namespace trek {
namespace {

using namespace std::chrono_literals;
using Clock = PollPacer::Clock;

/// A pause of n polls on a clock that moves only when a poll waits (for no key, to its end).
/// keyAt: the poll at which a key comes (0: none). Returns how long the pause took.
Clock::duration runPause(long polls, long keyAt = 0, Clock::duration notSeen = {}) {
  Clock::time_point now{};
  PollPacer pacer([&] { return now; });
  pacer.startPause(polls);
  for (long t = 1; t <= polls; ++t) {
    if (t == keyAt) break;
    if (t == 2 && notSeen.count() > 0) {
      now += notSeen;
      pacer.stoodStill(notSeen);
    }
    const auto until = pacer.nextPollUntil();
    EXPECT_TRUE(until.has_value());
    if (until && *until > now) now = *until;
  }
  pacer.endPause();
  EXPECT_FALSE(pacer.nextPollUntil().has_value()) << "outside a pause a poll waits for a key";
  return now - Clock::time_point{};
}

TEST(PollPacer, PausesLastTheirPollsAtTwoMillisecondsEach) {
  const struct {
    long polls;
    Clock::duration lasts;
  } cases[] = {{1501, 3002ms}, {601, 1202ms}, {301, 602ms}, {1, 2ms}};
  for (const auto& c : cases) EXPECT_EQ(runPause(c.polls), c.lasts) << c.polls << " polls";
}

TEST(PollPacer, AKeyEndsThePauseAtOnceAndAnUnseenScreenHoldsItStill) {
  EXPECT_EQ(runPause(1501, 1), 0ms);
  EXPECT_EQ(runPause(1501, 0, 5s), 5s + 3002ms);
}

}  // namespace
}  // namespace trek
