// The real printer on files and commands, and printLine on the program-wide printer.
#include "console/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "console/memory_console.h"

namespace trek {
namespace {

namespace fs = std::filesystem;

// Runs the printer against real files, devices and shell commands in a scratch folder and compares
// what arrives byte for byte. Most tests send lines to a SystemPrinter of their own; two go
// through printLine and the program-wide printer. finish() comes before the contents are read,
// because it closes the file, or closes the command's input and waits for the command to exit.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("trekwise-printer-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    useConsole(&con);
    unsetenv("TREKWISE_PRINTER");
  }
  void TearDown() override {
    // A test may have installed a printer that lives on its own stack, so the pointer must not
    // outlast the test.
    usePrinter(nullptr);
    unsetenv("TREKWISE_PRINTER");
    fs::remove_all(dir);
  }
  fs::path dir;
  MemoryConsole con;
};

TEST_F(PrinterTest, PrintLineEndsEachLineWithCarriageReturnAndLineFeed) {
  RecordingPrinter rec;
  usePrinter(&rec);
  printLine("Total");
  printLine("");
  EXPECT_EQ(rec.sent(), (std::vector<std::string>{"Total\r\n", "\r\n"}));
  EXPECT_EQ(con.bells(), 0);
}

TEST_F(PrinterTest, FileIsAppendedToReportAfterReport) {
  const fs::path file = dir / "report.txt";
  { std::ofstream(file, std::ios::binary) << "kept\n"; }
  SystemPrinter p(file.string());
  EXPECT_TRUE(p.sendLine("one\r\n"));
  EXPECT_TRUE(p.sendLine("\xba two\r\n"));
  EXPECT_TRUE(p.finish());
  EXPECT_TRUE(p.sendLine("three\r\n"));
  EXPECT_TRUE(p.finish());
  EXPECT_EQ(contents(file), "kept\none\r\n\xba two\r\nthree\r\n");
}

TEST_F(PrinterTest, SettingChoosesWhereLinesGo) {
  EXPECT_EQ(SystemPrinter::destinationFor(nullptr), "PRINTER.TXT");
  EXPECT_EQ(SystemPrinter::destinationFor(""), "PRINTER.TXT");
  EXPECT_EQ(SystemPrinter::destinationFor("|lp"), "|lp");

  // Unset: PRINTER.TXT in the current folder.
  const fs::path before = fs::current_path();
  // The default name is relative and is resolved when the first line opens it, so the folder must
  // change before printLine.
  fs::current_path(dir);
  printLine("unset");
  finishPrinting();
  fs::current_path(before);
  EXPECT_EQ(contents(dir / "PRINTER.TXT"), "unset\r\n");

  // A path, read afresh at the start of each report.
  const fs::path file = dir / "kept.prn";
  setenv("TREKWISE_PRINTER", file.c_str(), 1);
  printLine("set");
  finishPrinting();
  // The same real printer serves all three reports: finish() leaves it closed, so the next line
  // reads the setting again.
  setenv("TREKWISE_PRINTER", ("|cat >> '" + file.string() + "'").c_str(), 1);
  printLine("piped");
  finishPrinting();
  EXPECT_EQ(contents(file), "set\r\npiped\r\n");
  EXPECT_EQ(con.bells(), 0);
}

TEST_F(PrinterTest, CommandGetsTheReportOnItsStandardInput) {
  const fs::path file = dir / "spooled";
  SystemPrinter p("|cat > '" + file.string() + "'");
  std::string expected;
  // About 160,000 bytes against the 65,536 a Linux pipe holds by default, so sendLine has to wait
  // for the command to read.
  for (int i = 0; i < 2000; ++i) {  // more than a pipe holds
    std::string line = "line " + std::to_string(i) + std::string(70, '.') + "\r\n";
    ASSERT_TRUE(p.sendLine(line));
    expected += line;
  }
  EXPECT_TRUE(p.finish());
  EXPECT_EQ(contents(file), expected);
}

TEST_F(PrinterTest, CommandThatFailsIsAFailedReport) {
  SystemPrinter p("|cat > /dev/null; exit 3");
  EXPECT_TRUE(p.sendLine("x\r\n"));
  EXPECT_FALSE(p.finish());
  // The shell itself starts, then exits with 127. finish() fails whether the line fitted into the
  // pipe or found no reader.
  SystemPrinter missing("|trekwise-no-such-command");
  missing.sendLine("x\r\n");  // may still fit into the pipe
  EXPECT_FALSE(missing.finish());
}

TEST_F(PrinterTest, CommandThatHasGoneFailsItsLinesWithoutEndingTheProgram) {
  const fs::path flag = dir / "gone";
  // The flag is made after the input is closed, so once it exists the pipe has no reader left.
  SystemPrinter p("|exec 0<&-; touch '" + flag.string() + "'");
  p.sendLine("first\r\n");  // the command may not have closed its input yet
  for (int i = 0; i < 10000 && !fs::exists(flag); ++i) usleep(1000);
  ASSERT_TRUE(fs::exists(flag));
  EXPECT_FALSE(p.sendLine("second\r\n"));
  // No write is tried here: the second line's EPIPE gave up the report.
  EXPECT_FALSE(p.sendLine("third\r\n"));
  EXPECT_TRUE(p.finish());
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // only ignored while a line is written
}

TEST_F(PrinterTest, MissingDeviceFailsEveryLineAndIsNotCreated) {
  SystemPrinter p("/dev/trekwise-no-such-printer");
  EXPECT_FALSE(p.sendLine("a\r\n"));
  EXPECT_FALSE(p.sendLine("b\r\n"));
  // A failed open leaves nothing to close and does not give up the report, so each line tried the
  // open again.
  EXPECT_TRUE(p.finish());
  EXPECT_FALSE(fs::exists("/dev/trekwise-no-such-printer"));
  // Outside /dev/ the file would be created, but not the folder it belongs in.
  SystemPrinter noFolder((dir / "no-such-folder" / "report.txt").string());
  EXPECT_FALSE(noFolder.sendLine("a\r\n"));
}

TEST_F(PrinterTest, FullDeviceFailsTheLine) {
  // This device opens normally and refuses each write with ENOSPC, which fails the line without
  // giving up the report.
  SystemPrinter p("/dev/full");
  EXPECT_FALSE(p.sendLine("a\r\n"));
  p.finish();
}

}  // namespace
}  // namespace trek
