// The printed report: its lines byte for byte, the distances, the notice box and printer failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "console/console.h"
#include "console/file_errors.h"
#include "printer/printer.h"
#include "report/report.h"
#include "store/trip_table.h"
#include "support/console/memory_console.h"
#include "support/printer/recording_printer.h"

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

/// The messages shown since the first said ones.
std::vector<std::string> newMessages(const MemoryConsole& con, size_t said) {
  const std::vector<std::string> all = con.messages();
  return std::vector<std::string>(all.begin() + static_cast<long>(said), all.end());
}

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

  MemoryConsole con;  // notes the row-25 message of each failure report
  FixedClock clock{"03-31-1991"};
  RecordingPrinter printer;
};

// A distance prints cut to one decimal, never rounded, and a text in exponent notation as its
// value in plain notation; it always stands a blank after the End reading.
TEST_F(PrintReportTest, EachDistanceTextPrintsCutToOneDecimal) {
  const std::pair<const char*, const char*> cases[] = {
      {" 78.79688", " 78.7"},
      {" 123   ", " 123.0"},
      {" 7", " 7.0"},
      {"", ".0"},
      {" .5", " .5"},
      {"-3.5", "-3.5"},
      {" 10.25", " 10.2"},
      {" 12.5     ", " 12.5"},
      {" 7.", " 7."},
      {"1.2.3", "1.2"},
      {"   ", ".0"},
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
      {" ABCDE", " ABCDE.0"},     // no number: not an exponent
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(std::string("\"") + in + '"');
    resetTripTable();
    add({"Acme", "01-15-1991", "00012345.6", "00012357.1", in});
    printReport();
    const std::vector<std::string> all = lines();
    ASSERT_GE(all.size(), 7u);
    const std::string& line = all[all.size() - 3];  // each report: four lines, the trip, two
    // The figure without the blank of its sign, which a wide figure gives up to stand apart.
    std::string figure = out;
    if (figure[0] == ' ') figure.erase(0, 1);
    ASSERT_GT(line.size(), figure.size());
    EXPECT_EQ(line.substr(line.size() - figure.size()), figure) << line;
    EXPECT_EQ(line[line.size() - figure.size() - 1], ' ') << line;
    EXPECT_NE(line.find("00012357.1 "), std::string::npos) << line;
  }
}

struct LineCase {
  const char* what;
  TripRecord record;
  std::string line;
  bool moved;  ///< set out of its columns, which the report says once
};

std::string blanks(int n) { return std::string(n, ' '); }
const std::string kDate = "01-15-1991", kOdo1 = "00012345.6", kOdo2 = "00012357.1";
const std::string kDates = "  " + kDate + "  " + kOdo1 + "  " + kOdo2;  // columns 35 to 70
const std::string kFull = "Northwind Traders Regional Office.";         // 34 characters
/// The three columns with one blank in front of each, where they are closed up the most.
const std::string kDatesClosed = " " + kDate + " " + kOdo1 + " " + kOdo2;
const std::string kLoaded = "Acme" + blanks(30);  // a destination as a load leaves it
const std::string kMoved = " Figure Too Wide,  Report columns were moved! ";

class RecordLine : public PrintReportTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(RecordLine, StandsInItsColumnsOrIsMovedAndSaidSoOnce) {
  const LineCase& c = GetParam();
  add(c.record);
  printReport();
  ASSERT_EQ(lines().size(), 7u);
  EXPECT_EQ(lines()[4], c.line);
  EXPECT_EQ(lines()[4].size(), c.line.size());
  const std::vector<std::string> said =
      c.moved ? std::vector<std::string>{kMoved} : std::vector<std::string>{};
  EXPECT_EQ(con.messages(), said);
  EXPECT_EQ(con.bells(), c.moved ? 1 : 0);
}

// Each line's length: 34 + 36 + 7 = 77 in its columns. A wide figure first
// takes columns 78 to 80, then the destination's blanks, then the gaps of the
// date and odometer columns down to one blank; past that the line goes whole.
INSTANTIATE_TEST_SUITE_P(
    Columns, RecordLine,
    ::testing::Values(
        LineCase{"blank and 12.5",
                 {"Acme", kDate, kOdo1, kOdo2, " 12.5"},
                 blanks(30) + "Acme" + kDates + "   12.5",
                 false},
        LineCase{"blank and 7",
                 {"Acme", kDate, kOdo1, kOdo2, " 7"},
                 blanks(30) + "Acme" + kDates + "    7.0",
                 false},
        LineCase{"empty miles",
                 {"Acme", kDate, kOdo1, kOdo2, ""},
                 blanks(30) + "Acme" + kDates + "     .0",
                 false},
        LineCase{"negative",
                 {"Acme", kDate, kOdo1, kOdo2, "-3.5"},
                 blanks(30) + "Acme" + kDates + "   -3.5",
                 false},
        LineCase{"seven characters",
                 {"Acme", kDate, kOdo1, kOdo2, " 1234.5"},
                 blanks(30) + "Acme" + kDates + " 1234.5",
                 false},
        LineCase{"loaded padded miles",
                 {"Acme", kDate, kOdo1, kOdo2, " 12.5     "},
                 blanks(30) + "Acme" + kDates + "   12.5",
                 false},
        LineCase{"loaded padded whole miles",
                 {"Acme", kDate, kOdo1, kOdo2, " 7        "},
                 blanks(30) + "Acme" + kDates + "    7.0",
                 false},
        LineCase{"loaded destination",
                 {kLoaded, kDate, kOdo1, kOdo2, " 12.5"},
                 kLoaded + kDates + "   12.5",
                 false},
        LineCase{"typed full destination",
                 {kFull, kDate, kOdo1, kOdo2, " 12.5"},
                 kFull + kDates + "   12.5",
                 false},
        // 7 characters without a blank: the figure moves one column right, 78 in all.
        LineCase{"seven characters, negative",
                 {"Acme", kDate, kOdo1, kOdo2, "-1234.5"},
                 blanks(30) + "Acme" + kDates + " -1234.5",
                 true},
        // 8 characters, its own blank in front: 78.
        LineCase{"10,000 and more",
                 {"Acme", kDate, kOdo1, kOdo2, " 12345.67"},
                 blanks(30) + "Acme" + kDates + " 12345.6",
                 true},
        // 8 characters and a blank: 79.
        LineCase{"reversed readings",
                 {"Acme", kDate, kOdo2, kOdo1, "-12345.6"},
                 blanks(30) + "Acme" + "  " + kDate + "  " + kOdo2 + "  " + kOdo1 + " -12345.6",
                 true},
        // 10 characters and a blank: 81, one over, from the destination's 30 blanks.
        LineCase{"ten characters",
                 {"Acme", kDate, kOdo1, kOdo2, "99999999.9"},
                 blanks(29) + "Acme" + kDates + " 99999999.9",
                 true},
        LineCase{"ten characters, negative",
                 {"Acme", kDate, kOdo1, kOdo2, "-9999999"},
                 blanks(29) + "Acme" + kDates + " -9999999.0",
                 true},
        // A loaded destination gives the blanks after its text: 81, one of its 30.
        LineCase{"ten characters, loaded destination",
                 {kLoaded, kDate, kOdo1, kOdo2, "99999999.9"},
                 "Acme" + blanks(29) + kDates + " 99999999.9",
                 true},
        // 12 characters and a blank: 83, three over.
        LineCase{"twelve characters",
                 {"Acme", kDate, kOdo1, kOdo2, "9999999999"},
                 blanks(27) + "Acme" + kDates + " 9999999999.0",
                 true},
        // No blanks in the destination: 83, the three gaps down to one blank each.
        LineCase{"twelve characters, full destination",
                 {kFull, kDate, kOdo1, kOdo2, "1234567890"},
                 kFull + kDatesClosed + " 1234567890.0",
                 true},
        // 42 characters, its own blank first: 112, 32 over; 30 blanks of the destination and
        // two of the gaps, from the right.
        LineCase{"1E38, typed destination",
                 {"Acme", kDate, kOdo1, kOdo2, "1E38"},
                 "Acme  " + kDate + " " + kOdo1 + " " + kOdo2 + " 1" + std::string(38, '0') + ".0",
                 true},
        LineCase{"1E38, loaded destination",
                 {kLoaded, kDate, kOdo1, kOdo2, "1E38"},
                 "Acme  " + kDate + " " + kOdo1 + " " + kOdo2 + " 1" + std::string(38, '0') + ".0",
                 true},
        // 112 with no destination blanks: closed up to 109 and sent whole.
        LineCase{"largest, full destination",
                 {kFull, kDate, kOdo1, kOdo2, " 3.402823E+38"},
                 kFull + kDatesClosed + " 3402823" + std::string(32, '0') + ".0",
                 true},
        // Exponent texts print their value in plain notation.
        LineCase{"small exponent",
                 {"Acme", kDate, kOdo1, kOdo2, " 9.997559E-02"},
                 blanks(30) + "Acme" + kDates + "     .0",
                 false},
        // 11 characters with a blank: 81.
        LineCase{"large exponent, typed destination",
                 {"Acme", kDate, kOdo1, kOdo2, " 1.234568E+07"},
                 blanks(29) + "Acme" + kDates + " 12345680.0",
                 true},
        LineCase{"large exponent, full destination",
                 {kFull, kDate, kOdo1, kOdo2, " 1.234568E+07"},
                 kFull + "  " + kDate + "  " + kOdo1 + " " + kOdo2 + " 12345680.0",
                 true},
        // 11 characters and a blank: 82, two of the destination's blanks after its text.
        LineCase{"large exponent, loaded destination",
                 {kLoaded, kDate, kOdo1, kOdo2, "-1.234568E+07"},
                 "Acme" + blanks(28) + kDates + " -12345680.0",
                 true},
        // Control codes print as blanks, wherever they are in a field.
        LineCase{"control codes in a typed destination",
                 {"A\tB\x1b"
                  "E\x0c",
                  kDate, kOdo1, kOdo2, " 12.5"},
                 blanks(28) + "A B E " + kDates + "   12.5",
                 false},
        LineCase{"line end in a loaded destination",
                 {"Split\r\nLine" + blanks(23), kDate, kOdo1, kOdo2, " 12.5"},
                 "Split  Line" + blanks(23) + kDates + "   12.5",
                 false},
        LineCase{"every control code",
                 {std::string("\x00\x01\x1f\x7f", 4) + "Zed",
                  std::string("01-15\x00"
                              "1991",
                              10),
                  "0001\x1b"
                  "345.6",
                  kOdo2,
                  "\x0c"
                  "12.5"},
                 blanks(27) + "    Zed" + "  01-15 1991  0001 345.6  " + kOdo2 + "   12.5",
                 false},
        // Moved, and with control codes: the same blanks for them.
        LineCase{"line end in a loaded destination, ten characters",
                 {"Split\r\nLine" + blanks(23), kDate, kOdo1, kOdo2, "99999999.9"},
                 "Split  Line" + blanks(22) + kDates + " 99999999.9",
                 true},
        LineCase{"control codes among a loaded destination's blanks",
                 {"Acme\x1b" + blanks(20) + "\x7f" + blanks(8), kDate, kOdo1, kOdo2, "99999999.9"},
                 "Acme" + blanks(29) + kDates + " 99999999.9",
                 true},
        // Codes 128 to 255 go to the printer as they are; the printer writes them.
        LineCase{"code page 437",
                 {"Caf\x82 M\x81nchen", kDate, kOdo1, kOdo2, " 12.5"},
                 blanks(22) + "Caf\x82 M\x81nchen" + kDates + "   12.5",
                 false}),
    [](const auto& info) {
      std::string name;
      for (char ch : std::string(info.param.what)) {
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      }
      return name;
    });

// A control code prints as a blank wherever it stands in a text of any length that fits its
// column: first, in the middle or last, and the other characters where they were.
TEST_F(PrintReportTest, ControlCodeAnywhereInAFieldOfAnyLengthPrintsAsABlank) {
  const size_t widths[] = {34, 12, 12, 12};   // the texts before the distance, right-aligned
  const size_t longest[] = {34, 11, 11, 11};  // a blank at least before every column but the first
  const char codes[] = {'\0', '\x1f', '\x7f', '\t'};
  for (size_t column = 0; column < 4; ++column) {
    for (size_t length = 1; length <= longest[column]; ++length) {
      for (size_t at : {size_t{0}, length / 2, length - 1}) {
        for (char code : codes) {
          std::string text(length, 'x');
          for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
          std::string printed = text;
          text[at] = code;
          printed[at] = ' ';
          std::string fields[] = {"Acme", kDate, kOdo1, kOdo2};
          std::string expected;
          for (size_t c = 0; c < 4; ++c) {
            if (c == column) fields[c] = printed;
            expected += blanks(static_cast<int>(widths[c] - fields[c].size())) + fields[c];
          }
          expected += "   12.5";
          fields[column] = text;
          resetTripTable();
          printer = RecordingPrinter();
          add({fields[0], fields[1], fields[2], fields[3], " 12.5"});
          printReport();
          ASSERT_EQ(lines().size(), 7u);
          ASSERT_EQ(lines()[4], expected) << "column " << column << ", length " << length
                                          << ", code " << int{code} << " at " << at;
        }
      }
    }
  }
  EXPECT_EQ(con.bells(), 0);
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

struct TotalCase {
  const char* what;
  std::vector<const char*> miles;
  std::string line;
};

// 26 + 14 + 2 + 41 = 83 for the largest total: three of the 26 blanks go.
TEST_F(PrintReportTest, TotalTooWideIsClosedUpAndTheLargestValueStandsForOneBeyondTheRange) {
  const TotalCase cases[] = {
      {"beyond the range",
       {" 3E38", " 3E38"},
       blanks(23) + "Total Mileage:  3402823" + std::string(32, '0') + ".0"},
      {"beyond the range, negative",
       {"-3E38", "-3E38"},
       blanks(23) + "Total Mileage: -3402823" + std::string(32, '0') + ".0"},
      {"within the range",
       {" 1.5E38", " 1.5E38"},
       blanks(23) + "Total Mileage:  3" + std::string(38, '0') + ".0"},
      // 26 + 14 + 2 + 40 = 82.
      {"one digit fewer",
       {" 1E37"},
       blanks(24) + "Total Mileage:  1" + std::string(37, '0') + ".0"},
  };
  for (const TotalCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    printer = RecordingPrinter();
    const size_t said = con.messages().size();
    for (const char* m : c.miles) add({"Acme", kDate, kOdo1, kOdo2, m});
    printReport();
    EXPECT_EQ(lines().back(), c.line);
    EXPECT_EQ(lines().back().size(), 80u);
    // The wide records and the total together: one report.
    EXPECT_EQ(newMessages(con, said), std::vector<std::string>{kMoved});
  }
}

TEST_F(PrintReportTest, ManyWideFiguresAreSaidOnceAtTheEnd) {
  for (int n = 1; n <= 50; ++n) add({"Acme", kDate, kOdo1, kOdo2, n % 2 ? "-12345.6" : " 12.5"});
  printer.failLine(5);  // the first record: a printer failure, reported as it happens
  printReport();
  EXPECT_EQ(printer.offered(), 56);
  const std::string failed = kPrinterFailed;
  EXPECT_EQ(con.messages(), (std::vector<std::string>{failed, kMoved}));
  EXPECT_EQ(lines()[4], blanks(30) + "Acme" + kDates + "   12.5");  // record 2
  EXPECT_EQ(lines()[5], blanks(30) + "Acme" + kDates + " -12345.6");
}

TEST_F(PrintReportTest, PrinterThatFailsEveryLineIsReportedOnceAndEveryLineIsTried) {
  for (int n = 1; n <= 2000; ++n) add({"Acme", kDate, kOdo1, kOdo2, " 1.5"});
  for (int n = 1; n <= 2006; ++n) printer.failLine(n);
  const int before = failureReports();
  printReport();
  EXPECT_EQ(printer.offered(), 2006);
  EXPECT_TRUE(printer.sent().empty());
  EXPECT_EQ(failureReports() - before, 2006);  // each failure counted, one shown
  EXPECT_EQ(con.messages(), std::vector<std::string>{kPrinterFailed});
  EXPECT_EQ(con.bells(), 1);
}

TEST_F(PrintReportTest, ReportOf2000RecordsReachesThePrinterInOneSendAtItsEnd) {
  for (int n = 1; n <= 2000; ++n) add({"Acme", kDate, kOdo1, kOdo2, " 1.5"});
  printReport();
  // 67 + 82 + 80 + 2 = 231 bytes before the records, 79 a record (158,000), then the rule
  // (82) and the total line (48 + 2).
  EXPECT_EQ(printer.sends(), std::vector<size_t>{158363});
  EXPECT_EQ(printer.offered(), 2006);
  EXPECT_EQ(printer.sent().back(), kTotal + " 3000.0\r\n");
  EXPECT_EQ(con.bells(), 0);
}

TEST_F(PrintReportTest, PrinterFaultThatComesBackAfterASentLineIsReportedAgain) {
  for (int n = 1; n <= 5; ++n) add({"Acme", kDate, kOdo1, kOdo2, " 1.5"});
  // Records 1 to 3 fail in a row, record 4 goes, record 5 fails; a second report runs anew.
  printer.failLine(5).failLine(6).failLine(7).failLine(9);
  printReport();
  printer.failLine(12).failLine(13);  // the second report's heading and rule
  printReport();
  const std::string failed = kPrinterFailed;
  EXPECT_EQ(con.messages(), std::vector<std::string>(3, failed));
  EXPECT_EQ(printer.offered(), 22);
}

TEST_F(PrintReportTest, NoticeBoxWhilePrintingThenWiped) {
  struct ScreenAtFirstLine : RecordingPrinter {
    MemoryConsole* con = nullptr;
    std::vector<std::string> rows;
    std::vector<Cell> cells;
    void send(std::string_view lines, Outcome& outcome) override {
      if (offered() == 0) {
        for (int r = 9; r <= 11; ++r) rows.push_back(con->text(r, 24, 32));
        cells = {con->cell(9, 24), con->cell(10, 25), con->cell(10, 26), con->cell(10, 54)};
      }
      RecordingPrinter::send(lines, outcome);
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
  EXPECT_EQ(con.messages(), std::vector<std::string>(3, kPrinterFailed));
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
  EXPECT_EQ(con.messages(), std::vector<std::string>{kPrinterFailed});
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
  EXPECT_EQ(con.messages().size(), 1u);
}

}  // namespace
}  // namespace trek
