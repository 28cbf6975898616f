// The reports in a real terminal: the printed report's file, and the log view's pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
