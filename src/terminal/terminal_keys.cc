// The key decoder: tables of the sequences terminals send, onto PC scan codes.
#include "terminal/terminal_keys.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "console/cp437.h"

namespace trek {

namespace {

/// PC scan codes of the keys without a character.
enum Scan : int {
  kShiftTab = 15,
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF6 = 64,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPgUp = 73,
  kLeft = 75,
  kCentre = 76,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPgDn = 81,
  kIns = 82,
  kDel = 83,
  kF11 = 133,
  kF12 = 134,
};

struct ByFinal {
  char final;
  int scan;
};

/// "ESC [ ... final" and "ESC O ... final": the keys named by their last byte alone.
constexpr ByFinal kLetterKeys[] = {
    {'A', kUp},     {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome}, {'F', kEnd},
    {'E', kCentre}, {'P', kF1},   {'Q', kF2},    {'R', kF3},   {'S', kF4},
};

struct ByNumber {
  int number;
  int scan;
};

/// "ESC [ n ~": VT220, xterm and rxvt numbers.
constexpr ByNumber kTildeKeys[] = {
    {1, kHome}, {7, kHome}, {2, kIns}, {3, kDel},  {4, kEnd},  {8, kEnd},  {5, kPgUp},
    {6, kPgDn}, {11, kF1},  {12, kF2}, {13, kF3},  {14, kF4},  {15, kF5},  {17, kF6},
    {18, kF7},  {19, kF8},  {20, kF9}, {21, kF10}, {23, kF11}, {24, kF12},
};

/// "ESC [ [ final": the Linux console's F1 to F5.
constexpr ByFinal kLinuxFunctionKeys[] = {
    {'A', kF1}, {'B', kF2}, {'C', kF3}, {'D', kF4}, {'E', kF5},
};

/// The keyboard rows whose letters give Alt's scan codes, and the code of each row's first key.
constexpr struct {
  const char* letters;
  int firstScan;
} kAltRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};

template <typename Table, typename Key>
int lookUp(const Table& table, Key key) {
  for (const auto& entry : table) {
    if (entry.final == key) return entry.scan;
  }
  return 0;
}

int tildeScan(int number) {
  for (const ByNumber& entry : kTildeKeys) {
    if (entry.number == number) return entry.scan;
  }
  return 0;
}

/// The PC scan code of Alt with a letter or digit; 0 for other characters.
int altScanCode(uint8_t c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  for (const auto& row : kAltRows) {
    const char* p = c != 0 ? std::strchr(row.letters, c) : nullptr;
    if (p) return row.firstScan + static_cast<int>(p - row.letters);
  }
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  return 0;
}

std::string charKey(int code) { return std::string(1, static_cast<char>(code)); }

std::string scanKey(int scanCode) {
  std::string k(1, '\0');
  k.push_back(static_cast<char>(scanCode));
  return k;
}

TerminalKey keyOf(std::string key, size_t used) {
  TerminalKey k;
  k.kind = TerminalKey::kKey;
  k.key = std::move(key);
  k.used = used;
  return k;
}

TerminalKey dropped(size_t used, bool ringBell) {
  TerminalKey k;
  k.kind = TerminalKey::kDropped;
  k.used = used;
  k.ringBell = ringBell;
  return k;
}

TerminalKey scanOrDropped(int scan, size_t used) {
  return scan ? keyOf(scanKey(scan), used) : dropped(used, false);
}

bool isFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

/// The Esc key alone, the bytes after it taken as typed.
TerminalKey escKey() { return keyOf(charKey(27), 1); }

/// What bytes that end before their sequence does are: the Esc key once no more come soon,
/// otherwise the start of a longer key.
TerminalKey escOrWaitForMore(bool complete) { return complete ? escKey() : TerminalKey{}; }

/// Skips the parameter bytes of a control sequence from in[2] on and reads the first number
/// among them (only it counts): where the final byte is, or in.size() when none came yet.
size_t skipParameters(std::string_view in, int& first) {
  size_t i = 2;
  first = 0;
  bool inFirst = true;
  while (i < in.size() && static_cast<uint8_t>(in[i]) >= 0x20 &&
         static_cast<uint8_t>(in[i]) <= 0x3F) {
    const char c = in[i];
    if (inFirst && c >= '0' && c <= '9') {
      first = std::min(first * 10 + (c - '0'), 10000);
    } else {
      inFirst = false;
    }
    ++i;
  }
  return i;
}

/// "ESC [ ...": a control sequence, or the Linux console's "ESC [ [ letter".
TerminalKey decodeControlSequence(std::string_view in, bool complete) {
  if (in.size() > 2 && in[2] == '[') {
    if (in.size() < 4) return escOrWaitForMore(complete);
    return scanOrDropped(lookUp(kLinuxFunctionKeys, in[3]), 4);
  }
  int first = 0;
  const size_t i = skipParameters(in, first);
  if (i >= in.size()) return escOrWaitForMore(complete);
  const uint8_t final = static_cast<uint8_t>(in[i]);
  if (!isFinal(final)) return escKey();  // no sequence: Esc, the rest as typed
  if (final == '~') return scanOrDropped(tildeScan(first), i + 1);
  if (final == 'Z') return scanOrDropped(kShiftTab, i + 1);
  return scanOrDropped(lookUp(kLetterKeys, static_cast<char>(final)), i + 1);
}

/// "ESC O ...": the keypad and function keys of application mode.
TerminalKey decodeApplicationKey(std::string_view in, bool complete) {
  size_t i = 2;
  while (i < in.size() && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';')) ++i;
  if (i >= in.size()) return escOrWaitForMore(complete);
  const uint8_t final = static_cast<uint8_t>(in[i]);
  if (final == 'M') return keyOf(charKey(13), i + 1);  // keypad Enter
  if (!isFinal(final)) return escKey();
  return scanOrDropped(lookUp(kLetterKeys, static_cast<char>(final)), i + 1);
}

TerminalKey decodeEscape(std::string_view in, bool complete) {
  if (in.size() == 1) return escOrWaitForMore(complete);
  const uint8_t second = static_cast<uint8_t>(in[1]);
  if (second == '[') return decodeControlSequence(in, complete);
  if (second == 'O') return decodeApplicationKey(in, complete);
  if (second == '\t') return keyOf(scanKey(kShiftTab), 2);  // the Linux console's Shift+Tab
  if (const int alt = altScanCode(second)) return keyOf(scanKey(alt), 2);
  return escKey();  // Esc on its own, then whatever follows as its own key
}

}  // namespace

TerminalKey decodeTerminalKey(std::string_view in, bool complete) {
  if (in.empty()) return TerminalKey{};
  const uint8_t b = static_cast<uint8_t>(in[0]);
  if (b == 27) return decodeEscape(in, complete);
  if (b == 127 || b == 8) return keyOf(charKey(8), 1);
  if (b == 0) return keyOf(scanKey(3), 1);  // Ctrl+Space or Ctrl+2, as the PC reports it
  if (b < 0x80) return keyOf(charKey(b), 1);

  std::mbstate_t state{};
  wchar_t wc = 0;
  const size_t n = std::mbrtowc(&wc, in.data(), in.size(), &state);
  if (n == static_cast<size_t>(-2)) return complete ? dropped(in.size(), true) : TerminalKey{};
  if (n == static_cast<size_t>(-1) || n == 0) return dropped(1, true);
  const int code = unicodeToCp437(static_cast<char32_t>(wc));
  // Codes below 32 and 127 are control keys here (Backspace, Tab, Enter, Esc): a typed glyph
  // that the code page shows for one of them must not act as that key.
  if (code < 32 || code == 127) return dropped(n, true);
  return keyOf(charKey(code), n);
}

}  // namespace trek
