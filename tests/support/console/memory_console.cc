// The in-memory console for tests.
#include "support/console/memory_console.h"

#include "console/file_errors.h"

namespace trek {

// A fresh console is a fresh screen: no failure reported on it yet.
MemoryConsole::MemoryConsole() { resetFailureReports(); }

MemoryConsole& MemoryConsole::key(const std::string& k) {
  script_.push_back({k, 0});
  return *this;
}

MemoryConsole& MemoryConsole::type(const std::string& text) {
  for (char c : text) key(std::string(1, c));
  return *this;
}

// The key is built from a counted string because a zero character in a plain literal would end it,
// leaving an empty key, which nextKey() takes for an idle step.
MemoryConsole& MemoryConsole::special(int scanCode) {
  std::string k(1, '\0');
  k.push_back(static_cast<char>(scanCode));
  return key(k);
}

// A count of zero or less queues nothing: nextKey() lowers the count before testing it, so such a
// step would still use up one poll.
MemoryConsole& MemoryConsole::idle(int count) {
  if (count > 0) script_.push_back({"", count});
  return *this;
}

size_t MemoryConsole::keysLeft() const {
  size_t n = 0;
  for (const Step& s : script_) n += s.key.empty() ? 0 : 1;
  return n;
}

std::vector<std::string> MemoryConsole::messages() const {
  std::vector<std::string> texts;
  for (const Report& r : reports_) texts.push_back(r.text);
  return texts;
}

bool MemoryConsole::messageErased() const {
  for (int col = 16; col <= 62; ++col) {
    const Cell& c = cell(25, col);
    if (c.ch != ' ' || c.fg != 0 || c.bg != 0) return false;
  }
  return true;
}

void MemoryConsole::noteRow25() {
  bellsNoted_ = bells_;
  Report r{};
  bool redOnGrey = true;
  for (int col = 1; col <= kScreenCols; ++col) {
    r.row[col - 1] = cell(25, col);
    if (col >= 17 && col <= 62)
      redOnGrey = redOnGrey && cell(25, col).fg == 4 && cell(25, col).bg == 7;
  }
  r.text = text(25, 17, 46);
  r.redOnGrey = redOnGrey;
  r.cursorVisible = cursorVisible();
  r.cursorCol = cursorCol();
  reports_.push_back(std::move(r));
}

std::string MemoryConsole::nextKey(bool wait) {
  // The row is noted before a key is handed out, while it still shows what stood there when the
  // program came to poll.
  if (bells_ > bellsNoted_) noteRow25();
  for (;;) {
    ++polls_;
    if (script_.empty()) {
      // A waiting call throws at once; others are counted first, so with a limit of 2 two polls
      // return empty and the third throws.
      if (wait || ++idleAtEnd_ > idleLimit_) throw KeysExhausted{};
      return "";
    }
    Step& s = script_.front();
    if (s.key.empty()) {
      if (--s.idle <= 0) script_.pop_front();
      // A waiting call goes through the idle steps itself: idle(3) and then a key make four polls
      // in one call.
      if (wait) continue;
      return "";
    }
    std::string k = s.key;
    script_.pop_front();
    return k;
  }
}

}  // namespace trek
