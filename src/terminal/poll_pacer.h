// How long the keyboard polls of a pause wait, so that every pause lasts its time.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

namespace trek {

/// A pause is a count of keyboard polls; each poll stands for kPollTime, which sets the pause's
/// length (a pause of 1,501 polls lasts 3 s). Outside a pause a poll is a wait for a key with
/// no end: nothing wakes the program while it waits for the user. A pause stands still while
/// its screen cannot be seen: while the terminal is too small, and while the program is
/// stopped as a job; afterwards it goes on with the time it had left.
class PollPacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kPollTime = std::chrono::milliseconds(2);

  explicit PollPacer(std::function<Clock::time_point()> now = Clock::now) : now_(std::move(now)) {}

  /// A pause of this many polls begins.
  void startPause(long polls) {
    inPause_ = true;
    hidden_ = false;
    countedTo_ = now_();
    pauseEnd_ = countedTo_ + polls * kPollTime;
  }
  /// The pause has ended, by a key or by its count.
  void endPause() { inPause_ = false; }
  /// Until when the next poll may wait for a key: the end of the pause under way (a poll after
  /// it does not wait), or none when no pause runs.
  std::optional<Clock::time_point> nextPollUntil() const {
    if (!inPause_) return std::nullopt;
    return pauseEnd_;
  }
  /// The screen could not be seen from since on, until seenAgain(): the pause under way ends
  /// that much later. Time before the pause began, or already counted, is not counted again,
  /// so a since that is only known to lie before the real moment holds the pause up no longer
  /// than from its start.
  void hiddenFrom(Clock::time_point since) {
    if (!inPause_ || hidden_) return;
    hidden_ = true;
    hiddenSince_ = std::max(since, countedTo_);
  }
  void seenAgain() {
    if (!hidden_) return;
    hidden_ = false;
    const auto now = now_();
    if (now > hiddenSince_) pauseEnd_ += now - hiddenSince_;
    countedTo_ = std::max(countedTo_, now);
  }
  /// The pause stood still for this long, up to now: it ends that much later.
  void stoodStill(Clock::duration time) {
    hiddenFrom(now_() - time);
    seenAgain();
  }

 private:
  std::function<Clock::time_point()> now_;
  bool inPause_ = false;
  bool hidden_ = false;
  Clock::time_point pauseEnd_{};
  Clock::time_point hiddenSince_{};
  Clock::time_point countedTo_{};  // the pause's start, or the end of its last standstill
};

}  // namespace trek
