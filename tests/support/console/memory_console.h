// The console seam's double for tests: the cell grid, a key script, and a log of row 25 at each
// bell.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "console/grid_console.h"
#include "support/console/fixed_clock.h"  // the clock's double, which dated screens use with this one

namespace trek {

/// Thrown by the memory console when a test's key script has run out while
/// the program waits for a key, so that a test of a loop that never returns
/// (the main menu) can end.
struct KeysExhausted {};

class MemoryConsole : public GridConsole {
 public:
  /// Row 25 as it stood at the first poll after a bell: while a failure
  /// report waits, its message.
  struct Report {
    std::array<Cell, kScreenCols> row;  ///< columns 1 to 80
    std::string text;                   ///< columns 17 to 62, where a message stands
    bool redOnGrey;                     ///< every one of those cells in 4 on 7
    bool cursorVisible;
    int cursorCol;
  };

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

  /// Row 25 at the first poll after each bell, in order (bells rung with no
  /// poll in between are noted once).
  const std::vector<Report>& reports() const { return reports_; }
  /// The messages of the reports, in order.
  std::vector<std::string> messages() const;
  /// True when columns 16 to 62 of row 25 are blanks in 0 on 0, as a report
  /// leaves them.
  bool messageErased() const;

 protected:
  std::string nextKey(bool wait) override;
  void ring() override { ++bells_; }

 private:
  struct Step {
    std::string key;  // empty: no key for idle polls
    int idle = 0;
  };
  void noteRow25();

  std::deque<Step> script_;
  int bells_ = 0;
  int bellsNoted_ = 0;
  std::vector<Report> reports_;
  long polls_ = 0;
  long idleAtEnd_ = 0;
  long idleLimit_ = 20000;
};

}  // namespace trek
