// How long the keyboard polls of a pause wait, so that every pause lasts its time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace trek {

/// A pause is a count of keyboard polls; each poll stands for kPollTime, which sets the pause's
/// length (a pause of 1,501 polls lasts 3 s). Outside a pause a poll is a wait for a key with
/// no end: nothing wakes the program while it waits for the user.
class PollPacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kPollTime = std::chrono::milliseconds(2);

  explicit PollPacer(std::function<Clock::time_point()> now = Clock::now) : now_(std::move(now)) {}

  /// A pause of this many polls begins.
  void startPause(long polls) {
    inPause_ = true;
    pauseEnd_ = now_() + polls * kPollTime;
  }
  /// The pause has ended, by a key or by its count.
  void endPause() { inPause_ = false; }
  /// Until when the next poll may wait for a key: the end of the pause under way (a poll after
  /// it does not wait), or none when no pause runs.
  std::optional<Clock::time_point> nextPollUntil() const {
    if (!inPause_) return std::nullopt;
    return pauseEnd_;
  }
  /// The pause stood still for this long (its screen could not be seen): it ends that much later.
  void stoodStill(Clock::duration time) {
    if (inPause_) pauseEnd_ += time;
  }

 private:
  std::function<Clock::time_point()> now_;
  bool inPause_ = false;
  Clock::time_point pauseEnd_{};
};

}  // namespace trek
