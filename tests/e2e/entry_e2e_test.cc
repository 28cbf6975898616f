// Trips typed in a real terminal with real keys, and the log file they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "entry/entry.h"
#include "pty_terminal.h"
#include "screen_model.h"

namespace trek::e2e {
namespace {

/// What the terminal sends, as the keys the program reads: Backspace (127) is 8, the up arrow
/// is 0 and its scan code 72.
std::vector<std::string> asKeys(const std::string& bytes) {
  std::vector<std::string> keys;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.compare(i, 3, "\x1b[A") == 0) {
      keys.push_back(std::string("\0H", 2));
      i += 2;
    } else if (bytes[i] == '\x7f') {
      keys.push_back("\b");
    } else {
      keys.push_back(std::string(1, bytes[i]));
    }
  }
  return keys;
}

TEST(Entry, ThreeRecordsTypedWithRealKeysAreSavedByteForByte) {
  PtyTerminal t;
  reachMenu(t);
  t.send("a");
  ASSERT_TRUE(showsText(t, 2, 8, "Customer/Destination"));
  std::string typed;  // everything sent once the grid is up
  auto type = [&](const std::string& bytes) {
    t.send(bytes);
    typed += bytes;
  };

  // Record 1: capitals after a blank and a period, Backspace in the destination and in the
  // year, and a month key refused.
  type("main sx\x7ft. depot\r13");
  ASSERT_TRUE(showsText(t, 25, 26, " A Valid Date is Required! "));
  expectCell(t, 25, 26, U' ', 4, 7);
  EXPECT_EQ(t.text(4, 40, 3), "1_-");
  EXPECT_TRUE(t.waitUntil([&] { return t.bells() == 1; }));
  type("z");  // taken by the message's pause
  ASSERT_TRUE(showsText(t, 25, 26, std::string(27, ' ')));
  expectCell(t, 25, 26, U' ', 7, 4);
  expectCell(t, 25, 52, U' ', 7, 4);
  type(
      "10519\x7f"
      "993"
      "000123456"
      "000124000");
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
  EXPECT_EQ(t.text(4, 3, 14), "Main St. Depot");
  EXPECT_EQ(t.text(4, 40, 10), "11-05-1993");

  // Record 2: an arrow key inside the destination takes two cells, its 0 and its scan code.
  type("y");
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(5, 3).ch == U'_'; })) << t.dump();
  type("ab");
  type("\x1b[A");
  type("c\r02311993000010000000010001");
  ASSERT_TRUE(showsText(t, 5, 69, "00001000.1"));
  EXPECT_EQ(t.text(5, 3, 6), "Ab Hc ");
  expectCell(t, 5, 5, U' ', 15, 3);
  expectCell(t, 5, 6, U'H', 15, 3);

  // Record 3: Enter goes on; Backspace at the first position changes nothing.
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
  type("\r");
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(6, 3).ch == U'_'; })) << t.dump();
  type(
      "\x7f"
      "a.b c\r12312026000124000000123456");
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
  EXPECT_TRUE(shows(t, screenWhenKeysRunOut(addRecords, asKeys(typed))));
  EXPECT_EQ(t.bells(), 1);

  t.send("n");
  ASSERT_TRUE(shows(t, menuScreen()));
  const std::string expected =
      logRecord("Main St. Depot", "11-05-1993", "00012345.6", "00012400.0", " 54.40039") +
      logRecord(std::string("Ab\0Hc", 5), "02-31-1993", "00001000.0", "00001000.1", " .09997559") +
      logRecord("A.B C", "12-31-2026", "00012400.0", "00012345.6", "-54.40039");
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), expected);
}

}  // namespace
}  // namespace trek::e2e
