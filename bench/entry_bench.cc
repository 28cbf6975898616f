// Figures of the field editors on a real terminal: bytes sent per keystroke and key-to-screen time.
//
// Runs the built program on a pseudo-terminal read back through libvterm, opens Add Records and
// types keys one at a time, each after the screen has shown the one before:
//   - 100 keys in the destination (letters and Backspace, back and forth across 25 positions),
//   - 50 keys in the date and 50 in odometer 1 (characters and Backspace, back and forth).
// For each key it measures the bytes the program sent to the terminal for it and the time from
// the key written to the pseudo-terminal to the screen showing the key's effect (the character
// in its cell and the field's glyph on the next position).
// Usage: entry_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace {

using trek::e2e::PtyOptions;
using trek::e2e::PtyTerminal;
using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Figures {
  std::vector<double> bytes;
  std::vector<double> ms;
};

/// One field editor: its row, the column of each key position, and a key for each position.
struct Field {
  const char* name;
  int row;
  std::vector<int> cols;
  std::string keys;
  bool capitalFirst;  ///< the destination upper-cases its first position
};

void fail(const PtyTerminal& t, const char* what) {
  std::fprintf(stderr, "entry_bench: %s\n%s", what, t.dump().c_str());
  std::exit(1);
}

/// Sends one key, waits until the screen shows what it does, and then until the program has
/// been quiet a moment, so that every byte it sent for the key is counted with it.
void measureKey(PtyTerminal& t, const std::string& key, const std::function<bool()>& shown,
                Figures& f) {
  const size_t before = t.bytesReceived();
  const auto sent = SteadyClock::now();
  t.send(key);
  if (!t.waitUntil(shown, 2s)) fail(t, "the key did not show");
  const auto seen = SteadyClock::now();
  t.drainFor(2ms);
  f.ms.push_back(std::chrono::duration<double, std::milli>(seen - sent).count());
  f.bytes.push_back(static_cast<double>(t.bytesReceived() - before));
}

/// Types count keys into the field, forward up to position limit and back with Backspace to
/// position 1, over and over. Returns the glyph's position afterwards.
int typeBackAndForth(PtyTerminal& t, const Field& field, int count, int limit, Figures& f) {
  int g = 1;  // the position the glyph is on
  bool forward = true;
  for (int i = 0; i < count; ++i) {
    if (forward && g > limit) forward = false;
    if (!forward && g == 1) forward = true;
    if (forward) {
      char ch = field.keys[static_cast<size_t>(g - 1)];
      if (field.capitalFirst && g == 1) ch = static_cast<char>(std::toupper(ch));
      const int col = field.cols[static_cast<size_t>(g - 1)];
      const int next = field.cols[static_cast<size_t>(g)];
      measureKey(
          t, std::string(1, field.keys[static_cast<size_t>(g - 1)]),
          [&] {
            return t.cell(field.row, col).ch == static_cast<char32_t>(ch) &&
                   t.cell(field.row, next).ch == U'_';
          },
          f);
      ++g;
    } else {
      const int col = field.cols[static_cast<size_t>(g - 1)];
      const int previous = field.cols[static_cast<size_t>(g - 2)];
      measureKey(
          t, "\x7f",
          [&] {
            return t.cell(field.row, col).ch == U' ' && t.cell(field.row, previous).ch == U'_';
          },
          f);
      --g;
    }
  }
  return g;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

void print(const char* name, const Figures& f) {
  std::printf(
      "  %-28s %3zu keys: %5.1f bytes/key mean, %3.0f max (goal: mean <= 24); "
      "key to screen %.3f ms median, %.3f ms p95 (goal median < 5 ms)\n",
      name, f.bytes.size(), mean(f.bytes), percentile(f.bytes, 1.0), percentile(f.ms, 0.5),
      percentile(f.ms, 0.95));
}

std::string escaped(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      s += "\\e";
    } else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      s += hex;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

}  // namespace

int main() {
  PtyOptions options;
  options.keepOutput = true;
  PtyTerminal t(options);
  if (!t.waitUntil([&] { return t.text(10, 30, 19) == "Trekwise Ledger 1.0"; })) {
    fail(t, "no title screen");
  }
  t.send(" ");
  if (!t.waitUntil([&] { return t.text(12, 30, 11) == "Add Records"; })) fail(t, "no menu");
  t.send("a");
  if (!t.waitUntil([&] { return t.cell(4, 3).ch == U'_'; })) fail(t, "no entry grid");
  t.drainFor(5ms);

  Field destination{"destination", 4, {}, "abcdefghijklmnopqrstuvwxyzabcdefgh", true};
  for (int c = 3; c <= 36; ++c) destination.cols.push_back(c);
  destination.cols.push_back(37);
  const Field date{"date", 4, {40, 41, 43, 44, 46, 47, 48, 49}, "11051993", false};
  const Field odometer{"odometer 1", 4, {55, 56, 57, 58, 59, 60, 61, 62, 64}, "000123456", false};

  Figures names, others, all;
  const size_t sampleFrom = t.output().size();
  typeBackAndForth(t, destination, 100, 25, names);
  const size_t sampleTo = sampleFrom + static_cast<size_t>(names.bytes.front());

  // Finish the destination and go on to the date.
  t.send("x\r");
  if (!t.waitUntil([&] { return t.cell(4, 40).ch == U'_'; })) fail(t, "no date field");
  t.drainFor(5ms);
  int g = typeBackAndForth(t, date, 50, 7, others);
  t.send(date.keys.substr(static_cast<size_t>(g - 1)));  // the date ends with its 8th key
  if (!t.waitUntil([&] { return t.cell(4, 55).ch == U'_'; })) fail(t, "no odometer field");
  t.drainFor(5ms);
  typeBackAndForth(t, odometer, 50, 8, others);

  all = names;
  all.bytes.insert(all.bytes.end(), others.bytes.begin(), others.bytes.end());
  all.ms.insert(all.ms.end(), others.ms.begin(), others.ms.end());

  std::printf("field editors (pseudo-terminal, TERM=xterm-256color, read back through libvterm)\n");
  print("destination", names);
  print("date and odometer 1", others);
  print("all", all);
  std::printf("  bytes of the first destination key: \"%s\"\n",
              escaped(t.output().substr(sampleFrom, sampleTo - sampleFrom)).c_str());
  return 0;
}
