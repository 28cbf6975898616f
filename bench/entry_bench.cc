// Figures of the field editors on a real terminal: bytes sent per keystroke and key-to-screen time.
//
// Runs the built program on a pseudo-terminal read back through libvterm, opens Add Records and
// types keys one at a time, each after the screen has shown the one before:
//   - 100 keys in the destination (letters and Backspace, back and forth across 25 positions),
//   - 50 keys in the date and 50 in odometer 1 (characters and Backspace, back and forth),
//   - the key that ends each of the four fields, the last of them ending the record, and the
//     key that starts the next record,
//   - the next record's odometer 2 a key at a time, and the key that ends that record.
// nano, where installed, gets the same back-and-forth letters on its first line in the same run.
// For each key it measures the bytes the program sent to the terminal for it and the time from
// the key written to the pseudo-terminal to the screen showing the key's effect (the character
// in its cell and the field's glyph on the next position).
// Usage: entry_bench
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
  std::vector<std::string> sent;  ///< the bytes of each key, where the output is kept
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
  const size_t from = t.output().size();
  const auto sent = SteadyClock::now();
  t.send(key);
  if (!t.waitUntil(shown, 2s)) fail(t, "the key did not show");
  const auto seen = SteadyClock::now();
  t.drainFor(2ms);
  f.ms.push_back(std::chrono::duration<double, std::milli>(seen - sent).count());
  f.bytes.push_back(static_cast<double>(t.bytesReceived() - before));
  f.sent.push_back(t.output().substr(from));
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
      "  %-28s %3zu keys: %5.1f bytes/key mean, %3.0f max; key to screen %.3f ms median, "
      "%.3f ms p95 (goal median < 5 ms)\n",
      name, f.bytes.size(), mean(f.bytes), percentile(f.bytes, 1.0), percentile(f.ms, 0.5),
      percentile(f.ms, 0.95));
}

void printAgainst(const char* figure, double ours, const char* against, double theirs, double goal,
                  const char* goalText) {
  const double ratio = ours / theirs;
  std::printf("  %-36s %6.1f   %-14s %6.1f   %5.2fx  goal %s  %s\n", figure, ours, against, theirs,
              ratio, goalText, ratio <= goal ? "met" : "MISSED");
}

/// The bytes nano sends for each of the same back-and-forth letters on its first line.
Figures nanoKeys(const std::string& nano) {
  PtyOptions options;
  options.command = {nano, "--ignorercfiles", "keys.txt"};
  PtyTerminal t(options);
  Figures f;
  if (!t.waitUntil([&] { return t.text(1, 1, 80).find("GNU nano") != std::string::npos; })) {
    fail(t, "nano did not start");
  }
  t.drainFor(50ms);
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  std::string typed;
  bool forward = true;
  for (int i = 0; i < 100; ++i) {
    if (forward && typed.size() == 25) forward = false;
    if (!forward && typed.empty()) forward = true;
    std::string key;
    if (forward) {
      key = std::string(1, letters[typed.size()]);
      typed += key;
    } else {
      key = "\x7f";
      typed.pop_back();
    }
    measureKey(
        t, key,
        [&] {
          for (int row = 2; row <= 3; ++row) {
            if (t.text(row, 1, static_cast<int>(typed.size()) + 1) == typed + " ") return true;
          }
          return false;
        },
        f);
  }
  return f;
}

/// The path of a program on PATH, or empty.
std::string installed(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  for (size_t from = 0; from <= folders.size();) {
    size_t to = folders.find(':', from);
    if (to == std::string::npos) to = folders.size();
    const std::string candidate = folders.substr(from, to - from) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return {};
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

  Figures names, others, ends, all;
  const size_t sampleFrom = t.output().size();
  typeBackAndForth(t, destination, 100, 25, names);
  const size_t sampleTo = sampleFrom + static_cast<size_t>(names.bytes.front());

  // Keys sent together up to the one that ends a field, which is measured.
  auto upTo = [&](const std::string& keys, const std::function<bool()>& ready) {
    t.send(keys);
    if (!t.waitUntil(ready)) fail(t, "the keys did not show");
    t.drainFor(5ms);
  };
  // Enter ends the destination.
  const std::string typed = "Abcdefghijklmnopqrstuvwxyz";
  int g = 1;
  while (g <= 25 && t.cell(4, 2 + g).ch != U'_') ++g;
  upTo("x", [&] { return t.cell(4, 3 + g).ch == U'_'; });
  measureKey(
      t, "\r", [&] { return t.cell(4, 40).ch == U'_'; }, ends);
  g = typeBackAndForth(t, date, 50, 7, others);
  // The date ends with its 8th key.
  const std::string dateRest = date.keys.substr(static_cast<size_t>(g - 1));
  upTo(dateRest.substr(0, dateRest.size() - 1), [&] { return t.cell(4, 49).ch == U'_'; });
  measureKey(
      t, dateRest.substr(dateRest.size() - 1), [&] { return t.cell(4, 55).ch == U'_'; }, ends);
  g = typeBackAndForth(t, odometer, 50, 8, others);
  // Odometer 1 ends with its 9th digit, odometer 2 and the record with its own.
  const std::string odometerRest = odometer.keys.substr(static_cast<size_t>(g - 1));
  upTo(odometerRest.substr(0, odometerRest.size() - 1), [&] { return t.cell(4, 64).ch == U'_'; });
  measureKey(
      t, odometerRest.substr(odometerRest.size() - 1), [&] { return t.cell(4, 69).ch == U'_'; },
      ends);
  const size_t togetherFrom = t.output().size();
  upTo("00012400", [&] { return t.cell(4, 78).ch == U'_'; });
  const std::string together = t.output().substr(togetherFrom);
  measureKey(
      t, "0", [&] { return t.text(25, 32, 16) == "Continue Entry? "; }, ends);
  // The key of the next record: the question goes and the next row's destination begins.
  measureKey(
      t, "y", [&] { return t.cell(5, 3).ch == U'_' && t.text(25, 32, 16) == std::string(16, ' '); },
      ends);

  // The next record up to odometer 2, whose keys come one at a time: what its last key costs
  // depends on the pen the key before left, which keys sent together leave otherwise.
  upTo("b\r", [&] { return t.cell(5, 40).ch == U'_'; });
  upTo(date.keys, [&] { return t.cell(5, 55).ch == U'_'; });
  upTo(odometer.keys, [&] { return t.cell(5, 69).ch == U'_'; });
  Figures oneByOne;
  const std::string odometer2 = "00012400";
  const int glyphCols[] = {70, 71, 72, 73, 74, 75, 76, 78};
  for (size_t i = 0; i < odometer2.size(); ++i) {
    measureKey(
        t, odometer2.substr(i, 1), [&] { return t.cell(5, glyphCols[i]).ch == U'_'; }, oneByOne);
  }
  measureKey(
      t, "0", [&] { return t.text(25, 32, 16) == "Continue Entry? "; }, oneByOne);

  all = names;
  for (const Figures* f : {&others, &ends, &oneByOne}) {
    all.bytes.insert(all.bytes.end(), f->bytes.begin(), f->bytes.end());
    all.ms.insert(all.ms.end(), f->ms.begin(), f->ms.end());
  }

  std::printf("field editors (pseudo-terminal, TERM=xterm-256color, read back through libvterm)\n");
  print("destination", names);
  print("date and odometer 1", others);
  print("field ends, next record", ends);
  print("odometer 2 a key at a time", oneByOne);
  print("all", all);
  std::printf("  bytes of the first destination key: \"%s\"\n",
              escaped(t.output().substr(sampleFrom, sampleTo - sampleFrom)).c_str());
  const char* endNames[] = {"Enter ends the destination", "the date's last digit",
                            "odometer 1's last digit", "odometer 2's last digit, the question",
                            "the next record's key"};
  for (size_t i = 0; i < ends.sent.size() && i < 5; ++i) {
    std::printf("  %-40s %3.0f bytes: \"%s\"\n", endNames[i], ends.bytes[i],
                escaped(ends.sent[i]).c_str());
  }
  std::printf("  %-40s %3zu bytes: \"%s\"\n", "odometer 2's first 8 keys sent together",
              together.size(), escaped(together).c_str());
  std::printf("  %-40s %3.0f bytes: \"%s\"\n", "odometer 2 keyed singly, its last digit",
              oneByOne.bytes.back(), escaped(oneByOne.sent.back()).c_str());
  std::printf("  %-36s %6s   %-14s %6s   %6s\n", "figure", "ours", "limit or peer", "", "ratio");
  printAgainst("bytes per key, mean", mean(all.bytes), "the limit", 19, 1.0, "<= 19");
  // The keys typed into a field and those that end the first three fields; the last digit of
  // a record also asks the question on row 25, and the next record's key takes it away.
  Figures fieldKeys = names;
  fieldKeys.bytes.insert(fieldKeys.bytes.end(), others.bytes.begin(), others.bytes.end());
  fieldKeys.bytes.insert(fieldKeys.bytes.end(), ends.bytes.begin(), ends.bytes.begin() + 3);
  fieldKeys.bytes.insert(fieldKeys.bytes.end(), oneByOne.bytes.begin(), oneByOne.bytes.end() - 1);
  printAgainst("bytes per key in a field, most", percentile(fieldKeys.bytes, 1.0), "the limit", 40,
               1.0, "<= 40");
  printAgainst("the record's last key, with the question", ends.bytes[3], "the limit", 40, 1.0,
               "<= 40");
  printAgainst("the record's last key, a key at a time", oneByOne.bytes.back(), "the limit", 40,
               1.0, "<= 40");
  printAgainst("the next record's key", ends.bytes[4], "the limit", 40, 1.0, "<= 40");
  const std::string nano = installed("nano");
  if (nano.empty()) {
    std::printf("  %-36s skipped: nano is not installed\n", "bytes per key, against nano");
  } else {
    const Figures theirs = nanoKeys(nano);
    printAgainst("bytes per key, mean, against nano", mean(all.bytes), "nano", mean(theirs.bytes),
                 19.0 / 20.5, "<= 19 (nano for scale)");
    printAgainst("key to screen, median, against nano", percentile(all.ms, 0.5), "nano",
                 percentile(theirs.ms, 0.5), 1.5, "<= 1.5x nano");
  }
  return 0;
}
