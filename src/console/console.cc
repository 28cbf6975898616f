// The program-wide console and the services built on it.
#include "console/console.h"

#include <cstdio>
#include <ctime>

namespace trek {

namespace {
// Forwards the free console functions to one installed console and builds centring, pauses and the
// date on top. The pointers here are shared state: useConsole must run before the console
// functions, which follow current unchecked, while the date works from the start through the local
// clock.
TextConsole* current = nullptr;
LocalClock localClock;
bool pausesEnded = false;
Clock* currentClock = &localClock;
}  // namespace

void useConsole(TextConsole* c) { current = c; }
// Null puts the local clock back, so currentClock is never null.
void useClock(Clock* clock) { currentClock = clock ? clock : &localClock; }

void hideKeyLine() { current->hideKeyLine(); }
void clearScreen() { current->clearScreen(); }
void setColor(int fg) { current->setColor(fg); }
void setColor(int fg, int bg) { current->setColor(fg, bg); }
void moveTo(int row, int col) { current->moveTo(row, col); }
void moveTo(int row, int col, bool cursorVisible) { current->moveTo(row, col, cursorVisible); }
void write(const std::string& text) { current->write(text); }
void writeLine(const std::string& text) { current->writeLine(text); }
int readKey() { return current->readKey(); }
std::string pollKey() { return current->pollKey(); }
void beep() { current->beep(); }
void showScreenNow() { current->present(); }

int centredColumn(int length) {
  // 40 - L/2 is a whole number or an exact half; halves go to the even side.
  int twice = 80 - length;
  if (twice % 2 == 0) return twice / 2;
  // Length 17 gives twice = 63 and down = 31, which is odd, so 32; length 19 gives 61 and 30,
  // which stays.
  int down = (twice - 1) / 2;
  return down % 2 == 0 ? down : down + 1;
}

void printCentered(int row, const std::string& text) {
  moveTo(row, centredColumn(static_cast<int>(text.size())), false);
  write(text);
}

void printCenteredLine(int row, const std::string& text) {
  moveTo(row, centredColumn(static_cast<int>(text.size())), false);
  writeLine(text);
}

void endPauses(bool ended) { pausesEnded = ended; }

void pauseOrKey(int n) {
  // Leaves before polling, so a key already waiting stays for the next reader.
  if (pausesEnded) return;
  current->pauseStarts(static_cast<long>(n) * 300 + 1);
  bool finished = false;
  long t = 0;
  while (!finished) {
    // The poll comes first: n = 2 polls for t = 0 to 600, and a key on the last poll is still
    // consumed. A negative n never equals t, so only a key ends it.
    if (!pollKey().empty() || t == static_cast<long>(n) * 300) finished = true;
    ++t;
  }
  current->pauseEnds();
}

std::string waitForKey() {
  std::string key;
  while (key.empty()) key = pollKey();
  return key;
}

std::string systemDate() { return currentClock->systemDate(); }

std::string LocalClock::systemDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[48];
  // tm_mon counts from 0 and tm_year from 1900.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return buf;
}

std::string upperCase(std::string text) {
  for (char& c : text) {
    // Plain range checks keep the result independent of the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace trek
