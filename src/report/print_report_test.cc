// The printed report: its lines byte for byte, the distances, the notice box and printer failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "console/console.h"
#include "console/distance_text.h"
#include "console/memory_console.h"
#include "console/printer.h"
#include "report/report.h"
#include "store/trip_table.h"

namespace trek {
namespace {

const std::string kHeading = "                     Mileage Report for Period Ending: 03-31-1991";
const std::string kRule(80, '-');
const std::string kHeader =
    "     Destination                       Date       Start       End        Total";
const std::string kTotal = "                          Total Mileage: ";
/// The row-25 message of a printer line that could not be sent.
const std::string kPrinterFailed = " Printer Error,  Check printer and setting!   ";
/// The middle row of the notice box once it is wiped: the walls and blanks, in black.
const std::string kWipedSide = "\xBA" + std::string(30, ' ') + "\xBA";

/// The memory console, keeping the row-25 message each failure report showed.
class MessageConsole : public MemoryConsole {
 public:
  std::vector<std::string> messages;

 protected:
  void ring() override {
    MemoryConsole::ring();
    rang_ = true;
  }
  std::string nextKey(bool wait) override {
    if (rang_) messages.push_back(text(25, 17, 46));
    rang_ = false;
    return MemoryConsole::nextKey(wait);
  }

 private:
  bool rang_ = false;
};

class PrintReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetTripTable();
    useConsole(&con);
    useClock(&clock);
    usePrinter(&printer);
  }
  void TearDown() override {
    usePrinter(nullptr);
    useClock(nullptr);
  }
  void add(const TripRecord& r) { tripTable.setRecord(++recordCount, r); }
  /// The lines printed, without their line ends (each checked to have one).
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const std::string& s : printer.sent()) {
      EXPECT_GE(s.size(), 2u);
      EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
      out.push_back(s.substr(0, s.size() - 2));
    }
    return out;
  }

  MessageConsole con;
  FixedClock clock{"03-31-1991"};
  RecordingPrinter printer;
};

TEST(CutToOneDecimal, CutsWithoutRounding) {
  const std::pair<const char*, const char*> cases[] = {
      {" 78.79688", " 78.7"}, {" 123   ", " 123.0"}, {" 7", " 7.0"},      {"", ".0"},
      {" .5", " .5"},         {"-3.5", "-3.5"},      {" 10.25", " 10.2"}, {" 12.5     ", " 12.5"},
      {" 7.", " 7."},         {"1.2.3", "1.2"},      {"   ", ".0"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(cutToOneDecimal(in), out) << '"' << in << '"';
}

TEST(PrintedDistance, ExponentTextsPrintTheirValueInPlainNotation) {
  const std::pair<const char*, const char*> cases[] = {
      {" 9.997559E-02", " .0"},
      {"-9.997559E-02", "-.0"},
      {" 1.5E-07", " .0"},
      {" 1.234568E+07", " 12345680.0"},
      {"-1.234568E+07", "-12345680.0"},
      {" 1E+07", " 10000000.0"},
      {" 1.000001E+07", " 10000010.0"},
      {" 3.402823E+38", " 340282300000000000000000000000000000000.0"},
      {" 9.997559E", " 9.9"},     // cut by an old save after its letter: the value is 9.997559
      {" 9.997559E-02 ", " .0"},  // blanks after a loaded text
      {" 1.2D1", " 12.0"},        // D starts an exponent too
      {" 12.5", " 12.5"},         // plain texts are only cut
      {" ABCDE", " ABCDE.0"},     // no number: not an exponent
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(printedDistance(in), out) << '"' << in << '"';
}

struct LineCase {
  const char* what;
  TripRecord record;
  std::string line;
};

std::string blanks(int n) { return std::string(n, ' '); }
const std::string kDate = "01-15-1991", kOdo1 = "00012345.6", kOdo2 = "00012357.1";
const std::string kDates = "  " + kDate + "  " + kOdo1 + "  " + kOdo2;  // columns 35 to 70
const std::string kFull = "Northwind Traders Regional Office.";         // 34 characters

TEST_F(PrintReportTest, RecordLineLayout) {
  const LineCase cases[] = {
      {"blank and 12.5",
       {"Acme", kDate, kOdo1, kOdo2, " 12.5"},
       blanks(30) + "Acme" + kDates + "   12.5"},
      {"blank and 7",
       {"Acme", kDate, kOdo1, kOdo2, " 7"},
       blanks(30) + "Acme" + kDates + "    7.0"},
      {"empty miles", {"Acme", kDate, kOdo1, kOdo2, ""}, blanks(30) + "Acme" + kDates + "     .0"},
      {"negative", {"Acme", kDate, kOdo1, kOdo2, "-3.5"}, blanks(30) + "Acme" + kDates + "   -3.5"},
      {"seven characters",
       {"Acme", kDate, kOdo1, kOdo2, " 1234.5"},
       blanks(30) + "Acme" + kDates + " 1234.5"},
      {"loaded padded miles",
       {"Acme", kDate, kOdo1, kOdo2, " 12.5     "},
       blanks(30) + "Acme" + kDates + "   12.5"},
      {"loaded padded whole miles",
       {"Acme", kDate, kOdo1, kOdo2, " 7        "},
       blanks(30) + "Acme" + kDates + "    7.0"},
      {"loaded destination",
       {"Acme" + blanks(30), kDate, kOdo1, kOdo2, " 12.5"},
       "Acme" + blanks(30) + kDates + "   12.5"},
      {"typed full destination", {kFull, kDate, kOdo1, kOdo2, " 12.5"}, kFull + kDates + "   12.5"},
      {"wide: 10,000 and more",
       {"Acme", kDate, kOdo1, kOdo2, " 12345.67"},
       blanks(30) + "Acme" + kDates + " 12345.6"},
      {"wide: to column 80",
       {"Acme", kDate, kOdo1, kOdo2, "-9999999"},
       blanks(30) + "Acme" + kDates + "-9999999.0"},
      {"wide: loaded ten digits",
       {kFull, kDate, kOdo1, kOdo2, "1234567890"},
       kFull + "  " + kDate + " " + kOdo1 + " " + kOdo2 + "1234567890.0"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    printer = RecordingPrinter();
    add(c.record);
    printReport();
    ASSERT_EQ(lines().size(), 7u);
    EXPECT_EQ(lines()[4], c.line);
    EXPECT_LE(lines()[4].size(), 80u);
    EXPECT_EQ(con.bells(), 0);  // a wide distance is no failure
  }
}

TEST_F(PrintReportTest, ExponentDistancesLineLayout) {
  const LineCase cases[] = {
      {"small",
       {"Acme", kDate, kOdo1, kOdo2, " 9.997559E-02"},
       blanks(30) + "Acme" + kDates + "     .0"},
      // 11 characters: the destination's blanks give way, the columns stay.
      {"large, typed destination",
       {"Acme", kDate, kOdo1, kOdo2, " 1.234568E+07"},
       blanks(29) + "Acme" + kDates + " 12345680.0"},
      // No blanks there: the gaps between the columns close up, from the right.
      {"large, full destination",
       {kFull, kDate, kOdo1, kOdo2, " 1.234568E+07"},
       kFull + "  " + kDate + "  " + kOdo1 + " " + kOdo2 + " 12345680.0"},
      {"large, loaded destination",
       {"Acme" + blanks(30), kDate, kOdo1, kOdo2, "-1.234568E+07"},
       "Acme" + blanks(30) + "  " + kDate + "  " + kOdo1 + " " + kOdo2 + "-12345680.0"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    printer = RecordingPrinter();
    add(c.record);
    printReport();
    ASSERT_EQ(lines().size(), 7u);
    EXPECT_EQ(lines()[4], c.line);
    EXPECT_EQ(con.bells(), 0);
  }
  // Too long for any squeezing: the whole figure, on a longer line.
  SetUp();
  printer = RecordingPrinter();
  add({kFull, kDate, kOdo1, kOdo2, " 3.402823E+38"});
  printReport();
  EXPECT_EQ(lines()[4], kFull + " " + kDate + " " + kOdo1 + " " + kOdo2 +
                            " 340282300000000000000000000000000000000.0");
}

TEST_F(PrintReportTest, EmptyTable) {
  printReport();
  const std::vector<std::string> expected = {kHeading, kRule, kHeader, "", kRule, kTotal + " 0.0"};
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(printer.finishes(), 1);
}

TEST_F(PrintReportTest, ReportReachesTheFileTheSettingNames) {
  const std::string file = ::testing::TempDir() + "trekwise-report-" + std::to_string(getpid());
  std::remove(file.c_str());
  setenv("TREKWISE_PRINTER", file.c_str(), 1);
  usePrinter(nullptr);
  printReport();  // the empty table
  add({"Acme", kDate, kOdo1, kOdo2, " 12.5"});
  add({"Zenith Supply" + blanks(21), kDate, kOdo1, kOdo2, " 7        "});
  printReport();  // appended after the first
  unsetenv("TREKWISE_PRINTER");
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(file.c_str());

  usePrinter(&printer);  // the same two reports, line by line
  const int records = recordCount;
  recordCount = 0;
  printReport();
  recordCount = records;
  printReport();
  std::string expected;
  for (const std::string& line : printer.sent()) expected += line;
  EXPECT_EQ(bytes, expected);
  const std::string empty = kHeading + "\r\n" + kRule + "\r\n" + kHeader + "\r\n\r\n" + kRule +
                            "\r\n" + kTotal + " 0.0\r\n";
  EXPECT_EQ(bytes.substr(0, empty.size()), empty);
  EXPECT_EQ(bytes.find('\f'), std::string::npos);
  EXPECT_EQ(con.bells(), 0);
}

TEST_F(PrintReportTest, TotalAddsTheFullDistances) {
  add({"Acme", kDate, kOdo1, kOdo2, " 10.25"});
  add({"Zenith Supply", kDate, kOdo1, kOdo2, " 10.25     "});
  printReport();
  const std::vector<std::string> expected = {
      kHeading,
      kRule,
      kHeader,
      "",
      blanks(30) + "Acme" + kDates + "   10.2",
      blanks(21) + "Zenith Supply" + kDates + "   10.2",
      kRule,
      kTotal + " 20.5",
  };
  EXPECT_EQ(lines(), expected);
}

TEST_F(PrintReportTest, TotalInExponentFormPrintsPlain) {
  const std::pair<std::vector<const char*>, std::string> cases[] = {
      {{" 9999999", " 1"}, " 10000000.0"},
      {{" 1.234568E+07", "-1"}, " 12345680.0"},  // 12345679 rounds to seven digits first
      {{" .05", " .04997559"}, " .0"},
      // A sum below the smallest value is 0: the last trip alone is left.
      {{" 1.5E-38", "-1.2E-38", "-1.2E-38"}, "-.0"},
  };
  for (const auto& [miles, total] : cases) {
    SetUp();
    printer = RecordingPrinter();
    for (const char* m : miles) add({"Acme", kDate, kOdo1, kOdo2, m});
    printReport();
    EXPECT_EQ(lines().back(), kTotal + total) << miles[0];
  }
}

TEST_F(PrintReportTest, NoticeBoxWhilePrintingThenWiped) {
  struct ScreenAtFirstLine : RecordingPrinter {
    MemoryConsole* con = nullptr;
    std::vector<std::string> rows;
    std::vector<Cell> cells;
    bool sendLine(const std::string& bytes) override {
      if (offered() == 0) {
        for (int r = 9; r <= 11; ++r) rows.push_back(con->text(r, 24, 32));
        cells = {con->cell(9, 24), con->cell(10, 25), con->cell(10, 26), con->cell(10, 54)};
      }
      return RecordingPrinter::sendLine(bytes);
    }
  } watching;
  watching.con = &con;
  usePrinter(&watching);
  printReport();
  const std::string top = "\xC9" + std::string(30, '\xCD') + "\xBB";
  const std::string bottom = "\xC8" + std::string(30, '\xCD') + "\xBC";
  const std::vector<std::string> box = {top, "\xBA    Printing, Please Wait...  \xBA", bottom};
  EXPECT_EQ(watching.rows, box);
  EXPECT_EQ(watching.cells[0], (Cell{201, 7, 4, false}));
  EXPECT_EQ(watching.cells[1], (Cell{' ', 7, 4, false}));
  EXPECT_EQ(watching.cells[2], (Cell{' ', 14, 4, false}));
  EXPECT_EQ(watching.cells[3], (Cell{' ', 14, 4, false}));
  for (int r = 9; r <= 11; ++r) {
    for (int c = 24; c <= 55; ++c) {
      EXPECT_EQ(con.cell(r, c).fg, 0) << r << "," << c;
      EXPECT_EQ(con.cell(r, c).bg, 0) << r << "," << c;
    }
  }
  EXPECT_EQ(con.text(9, 24, 32), top);
  EXPECT_EQ(con.text(10, 24, 32), kWipedSide);  // the notice is gone with the box
  EXPECT_EQ(con.text(11, 24, 32), bottom);
  EXPECT_EQ(con.cell(9, 23), Cell{});
  EXPECT_EQ(con.cell(9, 56), Cell{});
}

TEST_F(PrintReportTest, FailingLinesAreReportedOnceEachAndTheReportGoesOn) {
  for (int n = 1; n <= 3; ++n) add({"Acme", kDate, kOdo1, kOdo2, " 1.5"});
  printer.failLine(2).failLine(5).failLine(9);  // the rule, record 1, the total line
  printReport();
  EXPECT_EQ(printer.offered(), 9);
  ASSERT_EQ(lines().size(), 6u);
  EXPECT_EQ(lines()[1], kHeader);
  EXPECT_EQ(lines()[5], kRule);
  EXPECT_EQ(printer.finishes(), 1);
  EXPECT_EQ(con.messages, std::vector<std::string>(3, kPrinterFailed));
  EXPECT_EQ(con.bells(), 3);
  EXPECT_EQ(con.text(10, 24, 32), kWipedSide);  // wiped after the reports
  EXPECT_EQ(con.cell(10, 30).bg, 0);
}

TEST_F(PrintReportTest, ReportGivenUpIsReportedOnceAndSendsNothingMore) {
  for (int n = 1; n <= 3; ++n) add({"Acme", kDate, kOdo1, kOdo2, " 1.5"});
  printer.abandonAt(5).failFinish();  // record 1; the ended command fails as well
  printReport();
  EXPECT_EQ(printer.offered(), 5);
  EXPECT_EQ(lines().size(), 4u);
  EXPECT_EQ(printer.finishes(), 1);
  EXPECT_EQ(con.messages, std::vector<std::string>{kPrinterFailed});
  EXPECT_EQ(con.bells(), 1);
  EXPECT_EQ(con.text(10, 24, 32), kWipedSide);  // the box wiped as after any report
  EXPECT_EQ(con.cell(10, 30).bg, 0);
}

TEST_F(PrintReportTest, FailedPrintCommandIsReportedOnceAtTheEnd) {
  add({"Acme", kDate, kOdo1, kOdo2, " 1.5"});
  printer.failFinish();
  printReport();
  EXPECT_EQ(lines().size(), 7u);
  EXPECT_EQ(con.bells(), 1);
  EXPECT_EQ(con.messages.size(), 1u);
}

}  // namespace
}  // namespace trek
