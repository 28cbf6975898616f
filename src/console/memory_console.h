// The in-memory console for tests: the cell grid, a bell count and a key script.
#pragma once

#include <deque>
#include <string>

#include "console/grid_console.h"

namespace trek {

/// Thrown by the memory console when a test's key script has run out while
/// the program waits for a key, so that a test of a loop that never returns
/// (the main menu) can end.
struct KeysExhausted {};

class MemoryConsole : public GridConsole {
 public:
  MemoryConsole();

  /// Queues one whole key: a character, or "\0" and a scan code.
  MemoryConsole& key(const std::string& k);
  MemoryConsole& key(int ch) { return key(std::string(1, static_cast<char>(ch))); }
  /// Queues each character of text as its own key.
  MemoryConsole& type(const std::string& text);
  /// Queues a key without a character: 0, then the scan code.
  MemoryConsole& special(int scanCode);
  /// The next count polls find no key.
  MemoryConsole& idle(int count);

  int bells() const { return bells_; }
  /// Polls made so far, with and without a key.
  long polls() const { return polls_; }
  /// Keys still in the script.
  size_t keysLeft() const;
  /// Polls without a key allowed after the script has run out before
  /// KeysExhausted is thrown (a pause of 5 takes 1,501).
  void setIdleLimit(long polls) { idleLimit_ = polls; }

 protected:
  std::string nextKey(bool wait) override;
  void ring() override { ++bells_; }

 private:
  struct Step {
    std::string key;  // empty: no key for idle polls
    int idle = 0;
  };
  std::deque<Step> script_;
  int bells_ = 0;
  long polls_ = 0;
  long idleAtEnd_ = 0;
  long idleLimit_ = 20000;
};

}  // namespace trek
