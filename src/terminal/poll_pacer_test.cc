// A pause lasts its count of polls at 2 ms a poll, however its polls are spread over waits, and
// not counting the time its screen could not be seen.
#include "terminal/poll_pacer.h"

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

/// A pause of 1,501 polls (3,002 ms) begun at 10 s on a clock the test moves, one standstill
/// in it: the screen hidden from hiddenFrom, as the console knows it at hiddenAt, seen again at
/// seenAt. The pause's end after it.
Clock::duration pauseEndAfterStandstill(Clock::duration hiddenFrom, Clock::duration hiddenAt,
                                        Clock::duration seenAt) {
  Clock::time_point now = Clock::time_point{} + 10s;
  PollPacer pacer([&] { return now; });
  pacer.startPause(1501);
  now = Clock::time_point{} + hiddenAt;
  pacer.hiddenFrom(Clock::time_point{} + hiddenFrom);
  now = Clock::time_point{} + seenAt;
  pacer.seenAgain();
  return *pacer.nextPollUntil() - Clock::time_point{};
}

TEST(PollPacer, APauseGoesOnAfterAJobStopWithTheTimeItHadLeft) {
  const struct {
    const char* what;
    Clock::duration hiddenFrom, hiddenAt, seenAt, endsAt;
  } cases[] = {
      // Given back and stopped 1 s into the pause, continued a minute later: 2,002 ms remain.
      {"a stop seen coming", 11s, 11s, 71s, 71s + 2002ms},
      // A stop known only at the continue, from a wait that began 1 s in.
      {"a stop found at the continue", 11s, 71s, 71s, 71s + 2002ms},
      // From a wait that began before the pause: the pause gets its whole time again, no more.
      {"a stop from before the pause", 4s, 71s, 71s, 71s + 3002ms},
      {"a continue without a stop", 12s, 12s, 12s, 13002ms},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pauseEndAfterStandstill(c.hiddenFrom, c.hiddenAt, c.seenAt), c.endsAt) << c.what;
  }
}

TEST(PollPacer, AStandstillIsCountedOnceAndOnlyInAPause) {
  Clock::time_point now{};
  PollPacer pacer([&] { return now; });
  // Outside a pause nothing stands still, and the next pause lasts its time.
  pacer.hiddenFrom(now);
  now += 20s;
  pacer.seenAgain();
  pacer.startPause(1501);
  EXPECT_EQ(*pacer.nextPollUntil(), now + 3002ms);

  // A screen too small for 5 s, then a continue that takes its stop to have begun with the same
  // wait: the 5 s count once.
  const auto waitBegan = now;
  now += 5s;
  pacer.stoodStill(5s);
  pacer.hiddenFrom(waitBegan);
  pacer.seenAgain();
  EXPECT_EQ(*pacer.nextPollUntil(), waitBegan + 5s + 3002ms);
}

}  // namespace
}  // namespace trek
