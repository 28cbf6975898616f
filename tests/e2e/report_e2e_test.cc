// The reports in a real terminal: the printed report's file, and the log view's pages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "report/report.h"
#include "screen_model.h"
#include "store/trip_table.h"

namespace trek::e2e {
namespace {

TEST(Report, TypedAndLoadedRecordsPrintedToAFileByteForByte) {
  PtyOptions options;
  options.env = {{"TREKWISE_PRINTER", "report.txt"}};  // in the program's folder
  options.prepare = [](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK",
              logRecord("Harbour Freight", "11-06-1993", "00012400.0", "00012500.0", " 100"));
  };
  PtyTerminal t(options);
  reachMenu(t);
  t.send("a");
  ASSERT_TRUE(showsText(t, 2, 8, "Customer/Destination"));
  t.send("main st. depot\r11051993000123456000124000");
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
  t.send("y");
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(5, 3).ch == U'_'; })) << t.dump();
  t.send("kiosk\r12012026000010000000010001");
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
  t.send("n");
  ASSERT_TRUE(shows(t, menuScreen()));

  t.send("p");
  const std::string printed = t.folder() + "/report.txt";
  ASSERT_TRUE(t.waitUntil([&] {
    const std::string s = readFile(printed);
    return s.find("Total Mileage") != std::string::npos && s.ends_with("\r\n");
  }));
  ASSERT_TRUE(shows(t, menuScreen()));  // the notice box wiped, the menu drawn again
  const std::string rule(80, '-');
  const std::string expected =
      "                     Mileage Report for Period Ending: " + today() + "\r\n" + rule +
      "\r\n"
      "     Destination                       Date       Start       End        Total\r\n"
      "\r\n"
      // loaded: the padding fills the column; " 100" has no point
      "Harbour Freight                     11-06-1993  00012400.0  00012500.0  100.0\r\n"
      "                    Main St. Depot  11-05-1993  00012345.6  00012400.0   54.4\r\n"
      // the typed 9.997559E-02 prints as its value
      "                             Kiosk  12-01-2026  00001000.0  00001000.1     .0\r\n" +
      rule +
      "\r\n"
      "                          Total Mileage:  154.5\r\n";
  EXPECT_EQ(readFile(printed), expected);
}

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kMoved = " Figure Too Wide,  Report columns were moved! ";

long long millisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

/// A whole report as the printer gets it: the heading, the rule, the column header, an empty
/// line, the record lines, the rule and the total line, each ended by CR LF.
std::string reportOf(const std::vector<std::string>& records, const std::string& totalLine) {
  const std::string rule(80, '-');
  std::string r = "                     Mileage Report for Period Ending: " + today() + "\r\n" +
                  rule + "\r\n" +
                  "     Destination                       Date       Start       End        Total"
                  "\r\n\r\n";
  for (const std::string& line : records) r += line + "\r\n";
  return r + rule + "\r\n" + totalLine + "\r\n";
}

std::string blanks(int n) { return std::string(n, ' '); }

/// Waits until the file holds a whole report (its total line and the line end after it).
::testing::AssertionResult printedWhole(PtyTerminal& t, const std::string& file,
                                        std::chrono::milliseconds timeout = kDeadline) {
  if (t.waitUntil(
          [&] {
            const std::string s = readFile(file);
            return s.find("Total Mileage") != std::string::npos && s.ends_with("\r\n");
          },
          timeout)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << file << " holds \"" << readFile(file) << "\"\n"
                                       << t.dump();
}

TEST(Report, PrintBoxIsOnTheScreenForTheWholeTimeASlowCommandPrints) {
  PtyOptions options;
  options.env = {{"TREKWISE_PRINTER", heldPrintCommand("out.prn")}};
  options.prepare = [](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK",
              logRecord("Harbour Freight", "11-06-1993", "00012400.0", "00012500.0", " 100"));
  };
  PtyTerminal t(options);
  reachMenu(t);
  const std::string out = t.folder() + "/out.prn";
  const std::string notice = "   Printing, Please Wait...  ";
  const auto start = Clock::now();
  t.send("p");
  ASSERT_TRUE(showsText(t, 10, 26, notice));
  const long long seen = millisecondsSince(start);
  EXPECT_FALSE(fileExists(out)) << "the command has not been let go yet";
  // Rows 9 to 11, columns 24 to 55: the double-line box, light grey on red, the notice
  // yellow on red from column 26.
  std::string top = "╔", bottom = "╚";
  for (int i = 0; i < 30; ++i) top += "═", bottom += "═";
  top += "╗", bottom += "╝";
  EXPECT_EQ(t.text(9, 24, 32), top);
  EXPECT_EQ(t.text(10, 24, 32), "║ " + notice + "║");
  EXPECT_EQ(t.text(11, 24, 32), bottom);
  expectCell(t, 9, 24, U'╔', 7, 4);
  expectCell(t, 10, 24, U'║', 7, 4);
  expectCell(t, 10, 25, U' ', 7, 4);
  expectCell(t, 10, 26, U' ', 14, 4);
  expectCell(t, 10, 29, U'P', 14, 4);
  expectCell(t, 10, 54, U' ', 14, 4);
  expectCell(t, 10, 55, U'║', 7, 4);
  expectCell(t, 11, 55, U'╝', 7, 4);

  // Until the command starts to write its file, the box never leaves: watched for a second
  // while the command is held, and then until the command, let go, has written its file.
  bool stayed = true;
  const auto boxStays = [&] {
    if (t.text(10, 26, 29) != notice || t.cell(10, 26).bg != 4) stayed = false;
  };
  const auto held = Clock::now();
  while (Clock::now() - held < 1s) {
    t.drainFor(20ms);
    boxStays();
  }
  releasePrintCommand(t);
  ASSERT_TRUE(t.waitUntil([&] {
    if (fileExists(out)) return true;
    boxStays();
    return false;
  }));
  EXPECT_TRUE(stayed) << t.dump();
  ASSERT_TRUE(shows(t, menuScreen()));  // the box wiped, the menu drawn again
  std::printf("print box on the screen %lld ms after P; menu back %lld ms after P\n", seen,
              millisecondsSince(start));
  EXPECT_EQ(readFile(out),
            reportOf({"Harbour Freight                     11-06-1993  00012400.0  00012500.0  "
                      "100.0"},
                     blanks(26) + "Total Mileage:  100.0"));
  EXPECT_EQ(t.bells(), 0);
}

const std::string kFull = "Northwind Traders Regional Office.";  // 34 characters

TEST(Report, WideDistancesStandApartAndWithinTheLineSaidOnceByteForByte) {
  PtyOptions options;
  options.env = {{"TREKWISE_PRINTER", "report.txt"}};
  options.prepare = [](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK",
              logRecord("Harbour Freight", "11-06-1993", "00012345.6", "00000000.0", "-12345.6") +
                  logRecord(kFull, "11-07-1993", "00000100.0", "00000200.0", "99999999.9") +
                  logRecord("Kiosk", "12-01-1993", "00000000.0", "00000001.0", "9999999999") +
                  logRecord("Main St. Depot", "12-02-1993", "00012345.6", "00012400.0", "1E38"));
  };
  PtyTerminal t(options);
  reachMenu(t);
  // A typed trip whose readings are reversed: -12345.6 miles.
  t.send("a");
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(4, 3).ch == U'_'; })) << t.dump();
  t.send("reversed\r12031993000123456000000000");
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
  t.send("n");
  ASSERT_TRUE(shows(t, menuScreen()));
  const int bellsBefore = t.bells();
  t.send("p");
  expectFailureReport(t, kMoved);
  ASSERT_TRUE(shows(t, menuScreen()));
  t.drainFor(300ms);
  EXPECT_EQ(t.bells(), bellsBefore + 1);  // one report for the whole report

  const std::string printed = t.folder() + "/report.txt";
  ASSERT_TRUE(printedWhole(t, printed));
  const std::string e38 = "1" + std::string(38, '0') + ".0";  // 10 to the 38th, 41 characters
  const std::vector<std::string> records = {
      // 8 characters and the blank in front of them: 79.
      "Harbour Freight" + blanks(21) + "11-06-1993  00012345.6  00000000.0 -12345.6",
      // 10 and a blank: 81; the destination has no blanks, the gap before End gives one.
      kFull + "  11-07-1993  00000100.0 00000200.0 99999999.9",
      // 12 and a blank: 83; three of the 29 blanks after the loaded destination.
      "Kiosk" + blanks(28) + "12-01-1993  00000000.0  00000001.0 9999999999.0",
      // 41 and a blank: 112; the destination's 20 blanks and the three gaps down to one each
      // still leave 89, sent whole.
      "Main St. Depot 12-02-1993 00012345.6 00012400.0 " + e38,
      // A typed destination stands at the right: 26 + 8 + 36 + 9 = 79.
      blanks(26) + "Reversed  12-03-1993  00012345.6  00000000.0 -12345.6",
  };
  // 1E38 leaves the other distances below its last digit: 26 + 14 + 2 + 41 = 83, 3 over.
  EXPECT_EQ(readFile(printed), reportOf(records, blanks(23) + "Total Mileage:  " + e38));
}

TEST(Report, TotalBeyondTheRangePrintsTheLargestValueByteForByte) {
  PtyOptions options;
  options.env = {{"TREKWISE_PRINTER", "report.txt"}};
  options.prepare = [](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK",
              logRecord("Far Away", "11-06-1993", "00012400.0", "00012500.0", "3E38") +
                  logRecord("Farther", "11-07-1993", "00012500.0", "00012600.0", "3E38"));
  };
  PtyTerminal t(options);
  reachMenu(t);
  const int bellsBefore = t.bells();
  t.send("p");
  expectFailureReport(t, kMoved);
  ASSERT_TRUE(shows(t, menuScreen()));
  t.drainFor(300ms);
  EXPECT_EQ(t.bells(), bellsBefore + 1);

  const std::string printed = t.folder() + "/report.txt";
  ASSERT_TRUE(printedWhole(t, printed));
  const std::string e38 = "3" + std::string(38, '0') + ".0";
  // 6E38 is past the largest 32-bit value, 3.4028235E38: its seven digits, 3402823, then 32
  // zeros to the point; 26 + 14 + 2 + 41 = 83, three of the 26 blanks go.
  const std::string largest = "3402823" + std::string(32, '0') + ".0";
  EXPECT_EQ(readFile(printed), reportOf({"Far Away 11-06-1993 00012400.0 00012500.0 " + e38,
                                         "Farther 11-07-1993 00012500.0 00012600.0 " + e38},
                                        blanks(23) + "Total Mileage:  " + largest));
  EXPECT_EQ(readFile(printed).find("INF"), std::string::npos);
}

/// Destinations with control codes and code page 437 letters, as a load leaves them.
std::string recordsWithControlCodes() {
  return logRecord(
             "Reset\x1b"
             "E Here",
             "11-06-1993", "00012400.0", "00012500.0", " 100") +
         logRecord(
             "Page\x0c"
             "Feed\r\nTwo",
             "11-06-1993", "00012400.0", "00012500.0", " 100") +
         logRecord("Caf\x82 M\x81nchen\x7f", "11-06-1993", "00012400.0", "00012500.0", " 100") +
         logRecord(std::string("\x00Start\x1f", 7), "11-06-1993", "00012400.0", "00012500.0",
                   " 100");
}

struct CodesCase {
  const char* name;
  const char* printer;
  bool device;  ///< the printer is a device: code page 437; otherwise UTF-8
};

void PrintTo(const CodesCase& c, std::ostream* os) { *os << c.name; }

class ControlCodes : public ::testing::TestWithParam<CodesCase> {};

TEST_P(ControlCodes, PrintAsBlanksAndLettersAsThePrinterReadsThem) {
  const CodesCase& c = GetParam();
  PtyOptions options;
  options.env = {{"TREKWISE_PRINTER", c.printer}};
  options.prepare = [](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK", recordsWithControlCodes());
  };
  if (c.device) {
    // /dev/fd/3: the file device.prn in the program's folder, opened again by that name.
    options.inChild = [] {
      const int fd = open("device.prn", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 3) != 3) _exit(125);
      if (fd != 3) close(fd);
    };
  }
  PtyTerminal t(options);
  reachMenu(t);
  t.send("a");
  typeTrip(t, 4, "tab\there");  // a Tab typed into the destination is kept
  t.send("n");
  ASSERT_TRUE(shows(t, menuScreen()));
  t.send("p");
  const std::string printed = t.folder() + (c.device ? "/device.prn" : "/report.txt");
  ASSERT_TRUE(printedWhole(t, printed));
  ASSERT_TRUE(shows(t, menuScreen()));

  const std::string dates = "  11-06-1993  00012400.0  00012500.0  100.0";
  // 130 is e with acute, U+00E9; 129 u with diaeresis, U+00FC.
  const std::string cafe = c.device ? "Caf\x82 M\x81nchen"
                                    : "Caf\xc3\xa9 M\xc3\xbc"
                                      "nchen";
  const std::string expected = reportOf(
      {
          "Reset E Here" + blanks(22) + dates,
          "Page Feed  Two" + blanks(20) + dates,  // the CR LF inside it: two blanks
          cafe + blanks(22) + dates,              // 12 letters; the DEL after them a blank
          " Start" + blanks(28) + dates,          // NUL and unit separator: blanks
          blanks(26) + "Tab here  11-05-1993  00012345.6  00012400.0   54.4",
      },
      // 4 x 100 + 54.40039
      blanks(26) + "Total Mileage:  454.4");
  const std::string bytes = readFile(printed);
  EXPECT_EQ(bytes, expected);
  // Only the CR LF of each line is a control code; 11 lines, 22 of them.
  int controls = 0;
  for (unsigned char ch : bytes) controls += ch < 32 || ch == 127;
  EXPECT_EQ(controls, 22);
  EXPECT_EQ(t.bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(Printers, ControlCodes,
                         ::testing::Values(CodesCase{"FileInUtf8", "report.txt", false},
                                           CodesCase{"DeviceInCodePage437", "/dev/fd/3", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Report, PrinterSettingThatStartsWithTildeSlashIsInTheHomeFolder) {
  char made[] = "/tmp/trekwise-e2e-home-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string home = made;
  PtyOptions options;
  options.env = {{"TREKWISE_PRINTER", "~/reports.prn"}, {"HOME", home}};
  {
    PtyTerminal t(options);
    reachMenu(t);
    t.send("p");
    ASSERT_TRUE(printedWhole(t, home + "/reports.prn"));
    ASSERT_TRUE(shows(t, menuScreen()));
    EXPECT_EQ(readFile(home + "/reports.prn"), reportOf({}, blanks(26) + "Total Mileage:  0.0"));
    EXPECT_FALSE(fileExists(t.folder() + "/~"));
    EXPECT_EQ(t.bells(), 0);
  }
  std::filesystem::remove_all(home);
}

/// 21 records as the log file holds them.
std::string twentyOneRecords() {
  std::string file;
  for (int i = 1; i <= 21; ++i) {
    char destination[40], date[16], start[16], end[16];
    std::snprintf(destination, sizeof destination, "Customer %02d", i);
    std::snprintf(date, sizeof date, "12-%02d-1993", i);
    std::snprintf(start, sizeof start, "%08d.0", 10000 + 100 * i);
    std::snprintf(end, sizeof end, "%08d.5", 10050 + 100 * i);
    file += logRecord(destination, date, start, end, " 50.5");
  }
  return file;
}

/// The view of the same records on the memory console.
void viewTwentyOne() {
  const std::string file = twentyOneRecords();
  for (int n = 1; n <= 21; ++n) {
    const std::string r = file.substr((n - 1) * 74, 74);
    tripTable.setRecord(
        n, {r.substr(0, 34), r.substr(34, 10), r.substr(44, 10), r.substr(54, 10), r.substr(64)});
  }
  recordCount = 21;
  viewReport();
}

TEST(Report, ViewOfTwentyOneRecordsOnTwoPages) {
  const std::string file = twentyOneRecords();
  PtyOptions options;
  options.prepare = [&](const std::string& folder) { writeFile(folder + "/MILEAGE.TRK", file); };
  PtyTerminal t(options);
  reachMenu(t);
  t.send("v");
  ASSERT_TRUE(shows(t, modelScreen(viewTwentyOne, "", 1)));
  EXPECT_EQ(t.text(4, 3, 34), file.substr(0, 34));
  EXPECT_EQ(t.text(4, 40, 10), "12-01-1993");
  EXPECT_EQ(t.text(23, 3, 34), file.substr(19 * 74, 34));
  EXPECT_EQ(t.text(23, 69, 10), "00012050.5");
  EXPECT_EQ(t.text(25, 32, 17), " Continue View ? ");
  expectCell(t, 25, 32, U' ', 4, 7);
  expectCell(t, 4, 20, U' ', 7, 1);  // a loaded destination's padding

  t.send("\x1b[B");  // any key but N goes on, an arrow too
  ASSERT_TRUE(shows(t, modelScreen(viewTwentyOne, "x", 2)));
  EXPECT_EQ(t.text(4, 3, 34), file.substr(20 * 74, 34));
  EXPECT_EQ(t.text(5, 3, 34), std::string(34, ' '));
  EXPECT_EQ(t.text(25, 26, 27), " Press Any Key to Continue ");
  t.send("q");  // taken by the prompt, not by the menu
  ASSERT_TRUE(shows(t, menuScreen()));
  t.send("x");
  EXPECT_TRUE(shows(t, menuAfter('x')));
}

}  // namespace
}  // namespace trek::e2e
