// Turning a terminal's bytes into the program's keys, and the glyphs the terminal shows.
#include "terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

#include "console/cp437.h"

namespace trek {
namespace {

/// Runs a test with UTF-8 characters, as a terminal session has them.
class Utf8Locale : public ::testing::Test {
 protected:
  void SetUp() override {
    // setlocale returns a pointer into storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    saved_ = std::setlocale(LC_CTYPE, nullptr);
    // The decoder reads non-ASCII bytes in the locale's encoding, and wcwidth depends on it too.
    // When the locale cannot be set, this fatal failure skips the test body, but TearDown still
    // runs and needs saved_ filled.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

 private:
  std::string saved_;
};

// Builds a two-byte key, 0 and then the code: scan(72) is 0 and 'H'. The zero is added by count,
// because a literal that starts with a NUL would convert to an empty string. Codes above 127, such
// as 133 for F11, still fit the one byte.
std::string scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }

struct SequenceCase {
  const char* name;
  std::string bytes;
  std::string key;  // the key the program reads
  size_t used;
};

using TerminalKeys = Utf8Locale;

TEST_F(TerminalKeys, WholeKeys) {
  // A literal is split where a hex digit follows an escape: in Alt+1 the digit would otherwise be
  // read as part of the escape's number.
  const SequenceCase cases[] = {
      {"Enter", "\r", "\r", 1},
      {"Backspace as DEL", "\x7f", "\b", 1},
      {"Backspace as BS", "\b", "\b", 1},
      {"Tab", "\t", "\t", 1},
      {"Shift+Tab on the Linux console", "\x1b\t", scan(15), 2},
      {"Ctrl+A", "\x01", "\x01", 1},
      {"Ctrl+Z", "\x1a", "\x1a", 1},
      {"Ctrl+Space", std::string(1, '\0'), scan(3), 1},
      {"letter, the next key left", "ab", "a", 1},
      {"Up", "\x1b[A", scan(72), 3},
      {"Down", "\x1b[B", scan(80), 3},
      {"Right", "\x1b[C", scan(77), 3},
      {"Left", "\x1b[D", scan(75), 3},
      {"Up in keypad mode", "\x1bOA", scan(72), 3},
      {"Left in keypad mode", "\x1bOD", scan(75), 3},
      {"Ctrl+Up", "\x1b[1;5A", scan(72), 6},
      {"Home", "\x1b[H", scan(71), 3},
      {"Home in keypad mode", "\x1bOH", scan(71), 3},
      {"Home VT", "\x1b[1~", scan(71), 4},
      {"Home rxvt", "\x1b[7~", scan(71), 4},
      {"End", "\x1b[F", scan(79), 3},
      {"End VT", "\x1b[4~", scan(79), 4},
      {"End rxvt", "\x1b[8~", scan(79), 4},
      {"PgUp", "\x1b[5~", scan(73), 4},
      {"PgDn", "\x1b[6~", scan(81), 4},
      {"Ins", "\x1b[2~", scan(82), 4},
      {"Del", "\x1b[3~", scan(83), 4},
      {"Shift+Del", "\x1b[3;2~", scan(83), 6},
      {"F1", "\x1bOP", scan(59), 3},
      {"F4", "\x1bOS", scan(62), 3},
      {"Shift+F1", "\x1b[1;2P", scan(59), 6},
      {"F1 VT", "\x1b[11~", scan(59), 5},
      {"F5", "\x1b[15~", scan(63), 5},
      {"F6", "\x1b[17~", scan(64), 5},
      {"F10", "\x1b[21~", scan(68), 5},
      {"F11", "\x1b[23~", scan(133), 5},
      {"F12", "\x1b[24~", scan(134), 5},
      {"F1 Linux console", "\x1b[[A", scan(59), 4},
      {"F5 Linux console", "\x1b[[E", scan(63), 4},
      {"Shift+Tab", "\x1b[Z", scan(15), 3},
      {"keypad Enter", "\x1bOM", "\r", 3},
      {"Alt+X", "\x1bx", scan(45), 2},
      {"Alt+Q", "\x1bQ", scan(16), 2},
      {"Alt+1",
       "\x1b"
       "1",
       scan(120), 2},
      {"Esc then Esc", "\x1b\x1b", "\x1b", 1},
      {"Esc then a blank", "\x1b ", "\x1b", 1},
      {"e acute", "\xc3\xa9", "\x82", 2},
      {"no-break space", "\xc2\xa0", "\xff", 2},
      {"light shade", "\xe2\x96\x91", "\xb0", 3},
      {"box corner", "\xe2\x95\x94", "\xc9", 3},
  };
  for (const SequenceCase& c : cases) {
    // With complete false the decoder may ask for more bytes, so each row also proves that its
    // bytes are enough for a key without waiting.
    const TerminalKey k = decodeTerminalKey(c.bytes, false);
    EXPECT_EQ(k.kind, TerminalKey::kKey) << c.name;
    EXPECT_EQ(k.key, c.key) << c.name;
    EXPECT_EQ(k.used, c.used) << c.name;
    EXPECT_FALSE(k.ringBell) << c.name;
  }
}

TEST_F(TerminalKeys, EscWaitsForTheRestOfASequenceOnlyUntilNoMoreComes) {
  // Each is the beginning of a sequence that WholeKeys decodes: the third lacks only the A of
  // Ctrl+Up.
  const char* starts[] = {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[["};
  for (const char* s : starts) {
    EXPECT_EQ(decodeTerminalKey(s, false).kind, TerminalKey::kIncomplete) << s + 1;
    const TerminalKey k = decodeTerminalKey(s, true);
    EXPECT_EQ(k.kind, TerminalKey::kKey) << s + 1;
    EXPECT_EQ(k.key, "\x1b") << s + 1;
    EXPECT_EQ(k.used, 1u) << s + 1;  // what followed Esc is read as typed
  }
  EXPECT_EQ(decodeTerminalKey("\xc3", false).kind, TerminalKey::kIncomplete);
}

TEST_F(TerminalKeys, BytesThatNameNoKeyAreDropped) {
  struct DropCase {
    const char* name;
    std::string bytes;
    size_t used;
    bool ringBell;
  };
  // An unknown sequence is taken whole and silently, up to its final byte: the first row uses 5
  // bytes and leaves the x. A character that cannot be typed rings. The broken byte FF is dropped
  // alone, so the a after it can still be read.
  const DropCase cases[] = {
      {"unknown VT key", "\x1b[99~x", 5, false},
      {"unknown CSI", "\x1b[5n", 4, false},
      {"mouse report", "\x1b[<0;3;4M", 9, false},
      {"unknown SS3", "\x1bOz", 3, false},
      {"euro sign, no code", "\xe2\x82\xac", 3, true},
      {"smiley, a control code's glyph", "\xe2\x98\xba", 3, true},
      {"bullet, the bell's glyph", "\xe2\x80\xa2", 3, true},
      {"house, the DEL code's glyph", "\xe2\x8c\x82", 3, true},
      {"broken UTF-8",
       "\xff"
       "a",
       1, true},
  };
  for (const DropCase& c : cases) {
    const TerminalKey k = decodeTerminalKey(c.bytes, false);
    EXPECT_EQ(k.kind, TerminalKey::kDropped) << c.name;
    EXPECT_EQ(k.used, c.used) << c.name;
    EXPECT_EQ(k.ringBell, c.ringBell) << c.name;
  }
  // Two of the three bytes of the box corner: with complete true both go in one drop, instead of
  // waiting for the third.
  const TerminalKey cut = decodeTerminalKey("\xe2\x95", true);  // the rest never came
  EXPECT_EQ(cut.kind, TerminalKey::kDropped);
  EXPECT_EQ(cut.used, 2u);
  EXPECT_TRUE(cut.ringBell);
}

TEST_F(TerminalKeys, EveryGlyphTakesOneCellAndTypesAsItsCode) {
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(code));
    // wcwidth gives 0 for NUL and -1 for control characters, so this also requires a printable
    // glyph for codes 0 to 31 and 127.
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << "code " << code;
    if (code < 128) continue;  // ASCII bytes and control codes are keys of their own
    // The way back: code 130 stands for e acute, whose UTF-8 bytes C3 A9 must decode to the single
    // byte 82 hex again.
    const TerminalKey k = decodeTerminalKey(toUtf8(glyph), false);
    EXPECT_EQ(k.key, std::string(1, static_cast<char>(code))) << "code " << code;
  }
}

}  // namespace
}  // namespace trek
