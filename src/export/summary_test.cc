// The summary subcommand: sums checked against hand arithmetic, rates by month, and arguments.
#include "export/summary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "support/export/command_testing.h"
#include "support/store/store_testing.h"

namespace trek {
namespace {

using testing::folderNames;
using testing::logRecord;
using testing::writeFile;

/// The summary's output with its closing business share apart: out holds the tables, share
/// the lines or rows of the share (its own tests look at those).
struct SummaryOutput : testing::CommandOutput {
  // Stays empty when the output holds none of the share's openings, as after a wrong argument.
  std::string share;
};

// Runs the command, then cuts its output in two at the earliest opening of the share, so that a
// test of the tables needn't repeat the share's lines. Output without a share comes back whole.
SummaryOutput summaryWith(const std::vector<std::string>& args) {
  SummaryOutput run{testing::runCommand(runSummary, args), {}};
  // The first of the share's lines, whichever it is.
  size_t at = std::string::npos;
  // True when the match opens with two line ends, as in the text form; a CSV share follows the row
  // before it with no blank line.
  bool text = false;
  for (const char* start : {"\n\nBusiness share", "\n\nOdometer start", "\nshare,"}) {
    // A missing opening gives npos, the largest size_t, so it can never be below at and needs no
    // check of its own.
    const size_t found = run.out.find(start);
    if (found < at) {
      at = found;
      text = start[1] == '\n';
    }
  }
  if (at == std::string::npos) return run;
  // Skips the line ends matched with the opening: two in text, one in CSV. The share must be
  // copied before the resize below cuts it off.
  run.share = run.out.substr(at + (text ? 2 : 1));
  run.out.resize(at + 1);  // the tables' last line end stays
  return run;
}

// Each test gets a fresh fixture and so its own folder object. A test writes its logs first, by
// writeLogs or by hand, and then runs the command on them.
class SummaryTest : public ::testing::Test {
 protected:
  /// March 2024 closed out, April 2024 open with a date the entry let
  /// through (02-30) and a trip of December 2023.
  void writeLogs() {
    // The miles field of the first trip, 54.40039, differs slightly from its odometer distance of
    // 54.4. The sums expected below show which one is added up: 54.40039 + 10.5 = 64.90039.
    writeFile("MILEAGE.003",
              logRecord("Acme, Inc.", "03-15-2024", "00012345.6", "00012400.0", " 54.40039") +
                  logRecord("Depot", "03-20-2024", "00012400.0", "00012410.5", " 10.5"));
    // The order of these records matters: the date that is not in the calendar is the third, which
    // the messages quote as MILEAGE.TRK:3, and the 2023 trip comes last with an odometer start
    // below the end before it. The byte 0x82 in the name is expected back as an e with an acute
    // accent.
    writeFile("MILEAGE.TRK",
              logRecord("Acme, Inc.", "04-02-2024", "00012410.5", "00012465.0", " 54.5") +
                  logRecord("Caf\x82", "04-30-2024", "00012465.0", "00012470.0", " 5") +
                  logRecord("Depot", "02-30-2024", "00012470.0", "00012480.0", " 10") +
                  logRecord("Depot", "12-31-2023", "00012000.0", "00012010.5", " 10.5"));
  }
  // The number after the file name is the record's place in that log, so adding or moving records
  // in writeLogs changes this text.
  static constexpr const char* kUndated =
      "MILEAGE.TRK:3: date \"02-30-2024\" is not a calendar date\n";

  testing::TempFolder folder;
};

// The summary ends with the business share of its period, or says why it cannot be had.
TEST_F(SummaryTest, TheTablesEndWithTheBusinessShare) {
  writeLogs();
  // The year drops the undated trip and the one of 2023, and the readings left run on without a
  // break: 12470.0 - 12345.6 = 124.4.
  EXPECT_EQ(summaryWith({"--year", "2024", "--csv"}).share,
            "share,odometer_start,,12345.6,\r\n"
            "share,odometer_end,,12470.0,\r\n"
            "share,miles_driven,,124.4,\r\n"
            "share,business_percent,,100.0,\r\n");
  // With no period all six trips count, so the fourth record's start of 12000.0 follows the
  // third's end of 12480.0 and a message replaces the figures.
  EXPECT_EQ(summaryWith({}).share,
            "Business share cannot be worked out: the odometer runs backwards at MILEAGE.TRK:4: "
            "its start 12000.0 is below 12480.0, the end of MILEAGE.TRK:3\n");
}

// 2023-12: 10.5 at 0.655 = 6.8775; 2024-03: 64.90039 at 0.655 = 42.50975545;
// 2024-04: 59.5 at 0.67 = 39.865; undated: 10 at 0.655 = 6.55. In all 95.80225545, which
// rounds to 95.80 although the months rounded one by one make 95.81.
TEST_F(SummaryTest, TextByMonthAndDestinationWithRatesThatChange) {
  writeLogs();
  // The rate for 2024-04 is given before the one without a month; the CSV test gives them the
  // other way round and expects the same amounts.
  const auto run = summaryWith({"--rate", "2024-04:0.67", "--rate", "0.655"});
  // The months come out in calendar order although the 2023 trip is logged last. The accented name
  // is padded by characters, not by its UTF-8 bytes, or its row would be one column short.
  EXPECT_EQ(run.out,
            "Month        Trips  Miles  Amount\n"
            "2023-12          1   10.5    6.88\n"
            "2024-03          2   64.9   42.51\n"
            "2024-04          2   59.5   39.87\n"
            "undated          1   10.0    6.55\n"
            "\n"
            "Destination  Trips  Miles\n"
            "Acme, Inc.       2  108.9\n"
            "Depot            3   31.0\n"
            "Caf\u00e9             1    5.0\n"
            "\n"
            "Total            6  144.9\n"
            "Amount                      95.80\n");
  EXPECT_EQ(run.err, kUndated);
  EXPECT_EQ(run.status, 1);
}

TEST_F(SummaryTest, CsvHoldsTheExactSums) {
  writeLogs();
  const auto run = summaryWith({"--csv", "--rate=0.655", "--rate=2024-04:0.67"});
  // Month amounts keep all their digits while the total amount is rounded to hundredths, 95.80.
  // The destination with a comma is quoted, and destination rows leave the amount empty.
  EXPECT_EQ(run.out,
            "group,key,trips,miles,amount\r\n"
            "month,2023-12,1,10.5,6.8775\r\n"
            "month,2024-03,2,64.90039,42.50975545\r\n"
            "month,2024-04,2,59.5,39.865\r\n"
            "month,undated,1,10,6.55\r\n"
            "destination,\"Acme, Inc.\",2,108.90039,\r\n"
            "destination,Depot,3,31,\r\n"
            "destination,Caf\u00e9,1,5,\r\n"
            "total,,6,144.90039,95.80\r\n");
  EXPECT_EQ(run.err, kUndated);
  EXPECT_EQ(run.status, 1);
  // Without a rate the amounts stay empty.
  const std::string unrated = summaryWith({"--csv"}).out;
  // Starts at the first month row; the heading row has no "month" in it. Each row still ends in a
  // comma, so the amount column stays in place without a rate.
  EXPECT_EQ(unrated.substr(unrated.find("month")),
            "month,2023-12,1,10.5,\r\n"
            "month,2024-03,2,64.90039,\r\n"
            "month,2024-04,2,59.5,\r\n"
            "month,undated,1,10,\r\n"
            "destination,\"Acme, Inc.\",2,108.90039,\r\n"
            "destination,Depot,3,31,\r\n"
            "destination,Caf\u00e9,1,5,\r\n"
            "total,,6,144.90039,\r\n");
}

// 2024 alone: 2024-03 has no rate from 2024-04 on, so the amount is 59.5 at
// 0.67 = 39.865, rounded half away from zero.
TEST_F(SummaryTest, OneYearLeavesOutOtherYearsAndUndatedTrips) {
  writeLogs();
  const auto run = summaryWith({"--year", "2024", "--csv", "--rate", "2024-04:0.67"});
  // The total's miles include March, 64.90039 + 59.5 = 124.40039, although its amount covers April
  // alone.
  EXPECT_EQ(run.out,
            "group,key,trips,miles,amount\r\n"
            "month,2024-03,2,64.90039,\r\n"
            "month,2024-04,2,59.5,39.865\r\n"
            "destination,\"Acme, Inc.\",2,108.90039,\r\n"
            "destination,Depot,1,10.5,\r\n"
            "destination,Caf\u00e9,1,5,\r\n"
            "total,,4,124.40039,39.87\r\n");
  // The undated trip is outside the period yet still reported, ahead of the message about the
  // rate.
  EXPECT_EQ(run.err, std::string(kUndated) +
                         "trekwise: summary: no rate applies to the trips of 2024-03; the amount "
                         "leaves them out\n");
  EXPECT_EQ(run.status, 1);
}

TEST_F(SummaryTest, ManySmallDistancesAddUpExactly) {
  // A thousand trips of 0.1: a 32-bit running total drifts away from 100.
  std::string log;
  // A float sum kept beside the log as a control: it shows that these distances do expose rounding
  // drift.
  float runningTotal = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    log += logRecord("Depot", "01-10-2024", "00000000.0", "00000000.1", " .1");
    runningTotal += 0.1f;
  }
  // If the float sum came to exactly 100, the exact result below would prove nothing, so the test
  // stops here.
  ASSERT_NE(runningTotal, 100.0f);
  writeFile("MILEAGE.TRK", log);
  const auto csv = summaryWith({"--csv", "--rate", "0.655"});
  EXPECT_EQ(csv.out,
            "group,key,trips,miles,amount\r\n"
            "month,2024-01,1000,100,65.5\r\n"
            "destination,Depot,1000,100,\r\n"
            "total,,1000,100,65.50\r\n");
  // Every record starts at 0.0, below the 0.1 where the one before it ended, and the status is
  // still 0: readings that run backwards are no problem of the log.
  EXPECT_EQ(csv.status, 0);
  EXPECT_NE(summaryWith({}).out.find("Total         1000  100.0\n"), std::string::npos);
}

TEST_F(SummaryTest, DestinationsLargestFirstAndTiesByName) {
  // The trip of -5 miles counts like the others, 10 - 5 + 20 + 10 = 35, and sorts last. Zulu is
  // logged before Alpha, so their tie at 10 is settled by name and not by order of entry.
  writeFile("MILEAGE.TRK", logRecord("Zulu", "05-01-2024", "00000100.0", "00000110.0", " 10") +
                               logRecord("Back", "05-02-2024", "00000110.0", "00000105.0", "-5") +
                               logRecord("Mike", "05-03-2024", "00000105.0", "00000125.0", " 20") +
                               logRecord("Alpha", "05-04-2024", "00000125.0", "00000135.0", " 10"));
  const auto run = summaryWith({"--csv"});
  EXPECT_EQ(run.out,
            "group,key,trips,miles,amount\r\n"
            "month,2024-05,4,35,\r\n"
            "destination,Mike,1,20,\r\n"
            "destination,Alpha,1,10,\r\n"
            "destination,Zulu,1,10,\r\n"
            "destination,Back,1,-5,\r\n"
            "total,,4,35,\r\n");
  EXPECT_EQ(run.status, 0);
}

// Destinations are found by a hash of their texts: names that differ only in their length or
// in one character, many more than the table's first size, each keep their own trips and miles.
TEST_F(SummaryTest, ManyDestinationsOfLikeNamesKeepTheirOwnSums) {
  std::vector<std::string> names;
  // Names of 1 to 34 equal letters differ in length alone; with the 150 and 26 names below they
  // make 210 different destinations.
  for (int n = 1; n <= 34; ++n) names.push_back(std::string(static_cast<size_t>(n), 'D'));
  for (int i = 0; i < 150; ++i) names.push_back("Depot " + std::to_string(i));
  for (char c = 'a'; c <= 'z'; ++c) names.push_back(std::string("Yard, Gate ") + c);
  std::string log;
  std::vector<std::pair<int, std::string>> expected;  // whole miles, name
  // The odometer in whole tenths of a mile, starting at 100.0, so that the readings are built
  // without floating point.
  int tenths = 1000;
  for (size_t i = 0; i < names.size(); ++i) {
    // Name i drives i + 1 miles over two trips, the first on the first day of the month.
    for (const int trip : {1, 2}) {
      // The second trip drives i miles, which gives i + 1 in all. For the first name that is 0
      // miles, and the trip must still be counted.
      const int miles = trip == 1 ? 1 : static_cast<int>(i);
      char start[16], end[16];
      std::snprintf(start, sizeof start, "%08d.%d", tenths / 10, tenths % 10);
      tenths += miles * 10;
      std::snprintf(end, sizeof end, "%08d.%d", tenths / 10, tenths % 10);
      log += logRecord(names[i], "06-0" + std::to_string(trip) + "-2024", start, end,
                       " " + std::to_string(miles));
    }
    expected.push_back({static_cast<int>(i) + 1, names[i]});
  }
  writeFile("MILEAGE.TRK", log);
  // The order expected of the table, the most miles first. No two totals are equal here, so the
  // names never decide.
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::string rows;
  for (const auto& [miles, name] : expected) {
    // The "Yard, Gate" names hold a comma, so their cells are expected in quotes.
    rows += "destination," + (name.find(',') == std::string::npos ? name : "\"" + name + "\"") +
            ",2," + std::to_string(miles) + ",\r\n";
  }
  const auto run = summaryWith({"--csv"});
  const size_t first = run.out.find("destination,");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(run.out.substr(first, run.out.find("total,") - first), rows);
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(SummaryTest, NoLogsAndLogsThatCannotBeRead) {
  const auto none = summaryWith({});
  // An empty folder is no error: the headings and a zero total are written.
  EXPECT_EQ(none.out,
            "Month        Trips  Miles\n"
            "\n"
            "Destination  Trips  Miles\n"
            "\n"
            "Total            0    0.0\n");
  EXPECT_EQ(none.err, "");
  EXPECT_EQ(none.status, 0);
  EXPECT_TRUE(folderNames().empty());  // nothing was created

  ::mkdir("MILEAGE.TRK", 0700);
  // A directory now stands under the name MILEAGE.TRK. The other log must still be added up, with
  // the failure shown by the message and status 2.
  writeFile("MILEAGE.012", logRecord("Depot", "12-01-2024", "00000100.0", "00000110.0", " 10"));
  const auto run = summaryWith({"--csv"});
  EXPECT_EQ(run.out,
            "group,key,trips,miles,amount\r\n"
            "month,2024-12,1,10,\r\n"
            "destination,Depot,1,10,\r\n"
            "total,,1,10,\r\n");
  EXPECT_EQ(run.err, "trekwise: MILEAGE.TRK: not a regular file\n");
  EXPECT_EQ(run.status, 2);
}

TEST_F(SummaryTest, WrongArgumentsWriteNothing) {
  // Values of the wrong form, a missing value, options given twice (also when one uses the =
  // form), a month with two rates, a stray file name, an unknown option and a value for a plain
  // switch.
  const std::vector<std::vector<std::string>> cases = {
      {"--year", "24"},
      {"--year", "0000"},
      {"--year"},
      {"--year=2024", "--year", "2023"},
      {"--rate", "-0.5"},
      {"--rate", "abc"},
      {"--rate", "2024-13:0.5"},
      {"--rate", "2024-1:0.5"},
      {"--rate", "2024-01:"},
      {"--rate", "0.5", "--rate", "0.6"},
      {"--rate", "2024-01:0.5", "--rate=2024-01:0.6"},
      {"MILEAGE.TRK"},
      {"--json"},
      {"--csv=yes"},
  };
  for (const auto& args : cases) {
    const auto run = summaryWith(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    // One line end means one message, even for several arguments; the check below finds the prefix
    // at the very start of it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("trekwise: summary: ", 0), 0u) << run.err;
  }
  const auto help = summaryWith({"--help"});
  EXPECT_EQ(help.status, 0);
  // Compared whole, so this also needs a help text in which summaryWith finds no opening of a
  // share.
  EXPECT_EQ(help.out, kSummaryHelp);
}

TEST_F(SummaryTest, DestinationCellsThatASpreadsheetWouldRunStayText) {
  writeFile("MILEAGE.TRK",
            logRecord("=1+1", "05-01-2024", "00000100.0", "00000110.0", " 10") +
                logRecord("@SUM(A1)", "05-02-2024", "00000110.0", "00000115.0", " 5"));
  // A leading = or @ gets an apostrophe before it and the cell is quoted; with --raw, below, the
  // name comes out as it was logged.
  EXPECT_EQ(summaryWith({"--csv"}).out,
            "group,key,trips,miles,amount\r\n"
            "month,2024-05,2,15,\r\n"
            "destination,\"'=1+1\",1,10,\r\n"
            "destination,\"'@SUM(A1)\",1,5,\r\n"
            "total,,2,15,\r\n");
  EXPECT_EQ(summaryWith({"--csv", "--raw"}).out,
            "group,key,trips,miles,amount\r\n"
            "month,2024-05,2,15,\r\n"
            "destination,=1+1,1,10,\r\n"
            "destination,@SUM(A1),1,5,\r\n"
            "total,,2,15,\r\n");
}

// A tax year from 2024-04-06 to 2025-04-05: its first and last days count, the days around it
// do not, and neither do undated trips. 10 miles at 0.45 = 4.5, 20 at 0.45 = 9, 5 at 0.5 = 2.5.
TEST_F(SummaryTest, APeriodFromDayToDayWithTheRateOfEachMonth) {
  writeFile("MILEAGE.TRK", logRecord("Out", "04-05-2024", "00000000.0", "00000100.0", " 100") +
                               logRecord("A", "04-06-2024", "00000100.0", "00000110.0", " 10") +
                               logRecord("B", "12-31-2024", "00000110.0", "00000130.0", " 20") +
                               logRecord("C", "04-05-2025", "00000130.0", "00000135.0", " 5") +
                               logRecord("Out", "04-06-2025", "00000135.0", "00000235.0", " 100") +
                               logRecord("Out", "02-30-2025", "00000235.0", "00000335.0", " 100"));
  const std::string undated = "MILEAGE.TRK:6: date \"02-30-2025\" is not a calendar date\n";
  // The rate for 2025-01 holds from that month on, so the trip of April 2025 is paid at 0.5
  // without a rate of its own. In all 4.5 + 9 + 2.5 = 16.00.
  const auto run = summaryWith({"--from", "2024-04-06", "--to", "2025-04-05", "--csv", "--rate",
                                "0.45", "--rate=2025-01:0.5"});
  EXPECT_EQ(run.out,
            "group,key,trips,miles,amount\r\n"
            "month,2024-04,1,10,4.5\r\n"
            "month,2024-12,1,20,9\r\n"
            "month,2025-04,1,5,2.5\r\n"
            "destination,B,1,20,\r\n"
            "destination,A,1,10,\r\n"
            "destination,C,1,5,\r\n"
            "total,,3,35,16.00\r\n");
  EXPECT_EQ(run.err, undated);
  EXPECT_EQ(run.status, 1);

  // Periods open at one end, and a year narrowed by a day: 2024 from 2024-12-01 leaves only B's 20
  // miles. Without a period the undated trip counts too, which makes six trips and 335 miles.
  const struct {
    std::vector<std::string> args;
    const char* total;
  } cases[] = {
      {{"--from", "2025-04-05"}, "total,,2,105,\r\n"},
      {{"--to", "2024-04-06"}, "total,,2,110,\r\n"},
      {{"--year", "2024", "--from", "2024-12-01"}, "total,,1,20,\r\n"},
      {{"--year", "2025", "--to", "2025-04-05"}, "total,,1,5,\r\n"},
      {{"--from", "2026-01-01"}, "total,,0,0,\r\n"},
      {{}, "total,,6,335,\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--csv");
    const std::string out = summaryWith(args).out;
    // The total row is the last of the tables, so everything from the last "total" on is that row.
    EXPECT_EQ(out.substr(out.rfind("total")), c.total) << ::testing::PrintToString(c.args);
  }
}

TEST_F(SummaryTest, AMonthWithoutARateShowsNoAmount) {
  writeLogs();
  const auto run = summaryWith({"--year", "2024", "--rate", "2024-04:0.67"});
  // One rated month is enough for the Amount column to appear. The March row simply ends after its
  // miles, and the amount at the foot is April's alone, 39.865 rounded to 39.87.
  EXPECT_EQ(run.out,
            "Month        Trips  Miles  Amount\n"
            "2024-03          2   64.9\n"
            "2024-04          2   59.5   39.87\n"
            "\n"
            "Destination  Trips  Miles\n"
            "Acme, Inc.       2  108.9\n"
            "Depot            1   10.5\n"
            "Caf\u00e9             1    5.0\n"
            "\n"
            "Total            4  124.4\n"
            "Amount                      39.87\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace trek
