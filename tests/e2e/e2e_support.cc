// Helpers the end-to-end tests share: waiting for screens and texts, prepared log files.
#include "e2e_support.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <sstream>

namespace trek::e2e {

using namespace std::chrono_literals;

::testing::AssertionResult shows(PtyTerminal& t, const ModelScreen& model,
                                 std::chrono::milliseconds timeout, Colours colours) {
  if (t.waitUntil([&] { return screenDifferences(t, model, colours).empty(); }, timeout)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << screenDifferences(t, model, colours) << t.dump();
}

::testing::AssertionResult showsText(PtyTerminal& t, int row, int col, const std::string& text,
                                     std::chrono::milliseconds timeout) {
  // The count of characters, not of UTF-8 bytes.
  int count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  if (t.waitUntil([&] { return t.text(row, col, count) == text; }, timeout)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "row " << row << " col " << col << " shows \""
                                       << t.text(row, col, count) << "\", want \"" << text << "\"\n"
                                       << t.dump();
}

void reachMenu(PtyTerminal& t) {
  ASSERT_TRUE(shows(t, titleScreen()));
  t.send(" ");
  ASSERT_TRUE(shows(t, menuScreen()));
}

void expectCell(const PtyTerminal& t, int row, int col, char32_t ch, int fg, int bg) {
  const ScreenCell c = t.cell(row, col);
  EXPECT_EQ(c.ch, ch) << "row " << row << " col " << col;
  EXPECT_EQ(c.fg, fg) << "row " << row << " col " << col;
  EXPECT_EQ(c.bg, bg) << "row " << row << " col " << col;
}

void expectFailureReport(PtyTerminal& t, const std::string& message) {
  ASSERT_EQ(message.size(), 46u);
  const int bellsBefore = t.bells();
  ASSERT_TRUE(showsText(t, 25, 17, message));
  expectCell(t, 25, 17, U' ', 4, 7);
  expectCell(t, 25, 62, static_cast<char32_t>(message.back()), 4, 7);
  EXPECT_TRUE(t.waitUntil([&] { return t.bells() > bellsBefore; })) << "no bell";
  // At the menu q would quit; the pause must take it.
  t.send("q");
  ASSERT_TRUE(showsText(t, 25, 16, std::string(47, ' ')));
  expectCell(t, 25, 16, U' ', 0, 0);
  expectCell(t, 25, 62, U' ', 0, 0);
}

std::string logRecord(const std::string& destination, const std::string& date,
                      const std::string& odometer1, const std::string& odometer2,
                      const std::string& miles) {
  auto field = [](const std::string& s, size_t width) {
    std::string f = s.substr(0, width);
    f.resize(width, ' ');
    return f;
  };
  return field(destination, 34) + field(date, 10) + field(odometer1, 10) + field(odometer2, 10) +
         field(miles, 10);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

}  // namespace trek::e2e
