// The business share: the figures from hand arithmetic, its rounding, and each reason it cannot
// be worked out.
#include "export/business_share.h"

#include <gtest/gtest.h>

#include "export/summary.h"
#include "support/export/command_testing.h"
#include "support/store/log_records.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

/// Trips of MILEAGE.TRK, numbered from 1, from pairs of readings; a reading with a letter is
/// not a number.
std::vector<ShareTrip> trips(const std::vector<std::pair<std::string, std::string>>& readings) {
  // Digits and points are all this looks at, so 0001234A.5 and ABCDEFGH.I are not numbers, while
  // an empty reading or one with two points would count as one. The tables below hold neither.
  const auto isNumber = [](const std::string& r) {
    return r.find_first_not_of("0123456789.") == std::string::npos;
  };
  std::vector<ShareTrip> out;
  for (const auto& [start, end] : readings) {
    // The number is taken before the trip is added, so the first trip is record 1. The expected
    // messages name MILEAGE.TRK:1 and MILEAGE.TRK:2 by it.
    out.push_back({"MILEAGE.TRK", static_cast<int64_t>(out.size()) + 1, start, isNumber(start), end,
                   isNumber(end)});
  }
  return out;
}

TEST(BusinessShare, TheFiguresFromTheReadings) {
  // Each row walks its trips in order. In the row of 20-digit readings the trips make 100 + 1000 =
  // 1100 miles of 1110, which is 99.099...% and rounds to 99.1. In the last row 0.2 of 99999999.9
  // miles is far below 0.05%, so the share is known and still reads 0.0.
  const struct {
    std::vector<std::pair<std::string, std::string>> readings;
    const char* firstStart;
    const char* lastEnd;
    const char* driven;
    const char* business;
    const char* percent;
  } cases[] = {
      // 20 of 60 miles: 33.333...%
      {{{"100.0", "110.0"}, {"150.0", "160.0"}}, "100.0", "160.0", "60", "20", "33.3"},
      {{{"12345.6", "12400.0"}}, "12345.6", "12400.0", "54.4", "54.4", "100.0"},
      // 24.7 of 200 is 12.35%, a half: up. 246.9 of 2,000 is 12.345%: down.
      {{{"0.0", "24.7"}, {"200.0", "200.0"}}, "0.0", "200.0", "200", "24.7", "12.4"},
      {{{"0.0", "246.9"}, {"2000.0", "2000.0"}}, "0.0", "2000.0", "2000", "246.9", "12.3"},
      // Readings without a point, and with more digits than the editors type.
      {{{"1", "3"}, {"3", "3"}, {"3.5", "4"}}, "1", "4", "3", "2.5", "83.3"},
      {{{"0.12345678", "0.33333333"}, {"0.5", "0.62345678"}},
       "0.12345678",
       "0.62345678",
       "0.5",
       "0.33333333",
       "66.7"},
      // Nothing but gaps.
      {{{"10.0", "10.0"}, {"20.0", "20.0"}}, "10.0", "20.0", "10", "0", "0.0"},
      // Readings of more digits than whole numbers of 10^-12 hold, beside ones that fit.
      {{{"1.0000000000001", "2"}, {"2", "3.5"}},
       "1.0000000000001",
       "3.5",
       "2.4999999999999",
       "2.4999999999999",
       "100.0"},
      {{{"12345678901234567890", "12345678901234567990"},
        {"12345678901234568000", "12345678901234569000"}},
       "12345678901234567890",
       "12345678901234569000",
       "1110",
       "1100",
       "99.1"},
      {{{"0.0", "0.1"}, {"99999999.8", "99999999.9"}},
       "0.0",
       "99999999.9",
       "99999999.9",
       "0.2",
       "0.0"},
  };
  for (const auto& c : cases) {
    // The rows share the checks below, so a failure is told apart only by this trace of its first
    // start and last end.
    SCOPED_TRACE(c.firstStart + std::string(" to ") + c.lastEnd);
    const BusinessShare share = businessShare(trips(c.readings));
    // This one ends the whole test at the first row that is not known, and prints the reason; the
    // rows after it are then not tried.
    ASSERT_TRUE(share.known) << share.whyNot;
    // The two readings come back as the text they were given, 100.0 with its zero, while the miles
    // are decimals whose text drops it: 160.0 less 100.0 is 60.
    EXPECT_EQ(share.firstStart, c.firstStart);
    EXPECT_EQ(share.lastEnd, c.lastEnd);
    EXPECT_EQ(share.driven.text(), c.driven);
    EXPECT_EQ(share.business.text(), c.business);
    EXPECT_EQ(share.percent, c.percent);
    EXPECT_EQ(share.whyNot, "");
  }
}

// A thousand trips of a tenth of a mile, one after the other. The share comes from the readings
// themselves, not from the miles texts that 32 bits make of them (.1005859 and the like), so a log
// without gaps is all business.
TEST(BusinessShare, ALogWithoutGapsIsAllBusiness) {
  // Counting in whole tenths keeps binary fractions out of the readings: 123451 gives 12345.1
  // exactly. It holds for counts of zero and up.
  const auto reading = [](int tenths) {
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  };
  std::vector<std::pair<std::string, std::string>> readings;
  // The end of trip i and the start of trip i + 1 come from the same count, so there is no gap:
  // the first trip runs from 12345.0 to 12345.1 and the second starts at 12345.1. The last, with i
  // = 999, ends at 124450 tenths, 12445.0.
  for (int i = 0; i < 1000; ++i) readings.push_back({reading(123450 + i), reading(123451 + i)});
  const BusinessShare share = businessShare(trips(readings));
  ASSERT_TRUE(share.known) << share.whyNot;
  EXPECT_EQ(share.firstStart, "12345.0");
  EXPECT_EQ(share.lastEnd, "12445.0");
  // A thousand times 0.1 must be 100 to the last digit; a sum with any rounding in it would show
  // here even where the percent still came to 100.0.
  EXPECT_EQ(share.business.text(), "100");
  EXPECT_EQ(share.percent, "100.0");
}

TEST(BusinessShare, WhyItCannotBeWorkedOut) {
  // Only the first reason counts: in the third row trip 2 has a reading that is no number, and the
  // start 0.0 of trip 3, also below what came before, is not mentioned. The fifth row needs a
  // comparison by value, since as text 99999999999999999999 sorts after 100000000000000000001. In
  // the last row 100.0 and 100 are the same number, so no miles were driven and there is nothing
  // to divide by.
  const struct {
    std::vector<std::pair<std::string, std::string>> readings;
    const char* whyNot;
    const char* csv;  // its row
  } cases[] = {
      {{{"100.0", "110.0"}, {"105.0", "120.0"}},
       "the odometer runs backwards at MILEAGE.TRK:2: its start 105.0 is below 110.0, the end of "
       "MILEAGE.TRK:1",
       "share,\"cannot be worked out: the odometer runs backwards at MILEAGE.TRK:2: its start "
       "105.0 is below 110.0, the end of MILEAGE.TRK:1\",,,\r\n"},
      {{{"100.0", "110.0"}, {"110.0", "109.9"}},
       "the odometer runs backwards in MILEAGE.TRK:2: it ends at 109.9, below its start 110.0",
       "share,\"cannot be worked out: the odometer runs backwards in MILEAGE.TRK:2: it ends at "
       "109.9, below its start 110.0\",,,\r\n"},
      {{{"100.0", "110.0"}, {"0001234A.5", "120.0"}, {"0.0", "1.0"}},
       "the odometer reading \"0001234A.5\" of MILEAGE.TRK:2 is not a number",
       "share,\"cannot be worked out: the odometer reading \"\"0001234A.5\"\" of MILEAGE.TRK:2 is "
       "not a number\",,,\r\n"},
      {{{"100.0", "110.0"}, {"110.0", "ABCDEFGH.I"}},
       "the odometer reading \"ABCDEFGH.I\" of MILEAGE.TRK:2 is not a number",
       "share,\"cannot be worked out: the odometer reading \"\"ABCDEFGH.I\"\" of MILEAGE.TRK:2 is "
       "not a number\",,,\r\n"},
      {{{"99999999999999999999", "100000000000000000001"},
        {"100000000000000000000.5", "100000000000000000002"}},
       "the odometer runs backwards at MILEAGE.TRK:2: its start 100000000000000000000.5 is below "
       "100000000000000000001, the end of MILEAGE.TRK:1",
       "share,\"cannot be worked out: the odometer runs backwards at MILEAGE.TRK:2: its start "
       "100000000000000000000.5 is below 100000000000000000001, the end of MILEAGE.TRK:1\",,,\r\n"},
      {{{"100.0", "110.0"}, {"109.9999999999999", "120.0"}},
       "the odometer runs backwards at MILEAGE.TRK:2: its start 109.9999999999999 is below 110.0, "
       "the end of MILEAGE.TRK:1",
       "share,\"cannot be worked out: the odometer runs backwards at MILEAGE.TRK:2: its start "
       "109.9999999999999 is below 110.0, the end of MILEAGE.TRK:1\",,,\r\n"},
      {{{"100.0", "100.0"}, {"100.0", "100"}},
       "the odometer stayed at 100.0 all through the period",
       "share,cannot be worked out: the odometer stayed at 100.0 all through the period,,,\r\n"},
  };
  for (const auto& c : cases) {
    const BusinessShare share = businessShare(trips(c.readings));
    EXPECT_FALSE(share.known);
    EXPECT_EQ(share.whyNot, c.whyNot);
    EXPECT_EQ(shareText(share),
              std::string("\nBusiness share cannot be worked out: ") + c.whyNot + "\n");
    // The field is quoted when the reason has a comma or a quote in it, and quotes inside are
    // doubled; the reason of the odometer that stayed put has neither and stands bare.
    EXPECT_EQ(shareCsv(share), c.csv);
  }
  // No trips is a third outcome: not known, yet without a reason. The empty whyNot is what keeps
  // both outputs empty instead of giving a line that says the share cannot be worked out.
  const BusinessShare none = businessShare({});
  EXPECT_FALSE(none.known);
  EXPECT_EQ(none.whyNot, "");
  EXPECT_EQ(shareText(none), "");
  EXPECT_EQ(shareCsv(none), "");
}

TEST(BusinessShare, TextAndCsv) {
  const BusinessShare share =
      businessShare(trips({{"12345.6", "12400.0"}, {"12500.0", "12512.5"}}));
  // 66.9 of 166.9 miles: 40.0838...%
  EXPECT_EQ(shareText(share),
            "\n"
            "Odometer start  12345.6\n"
            "Odometer end    12512.5\n"
            "Miles driven      166.9\n"
            "Business share    40.1%\n");
  // The figures stand in the fourth of five columns, and the percent has no sign here, unlike in
  // the text, where the figures are also set flush right.
  EXPECT_EQ(shareCsv(share),
            "share,odometer_start,,12345.6,\r\n"
            "share,odometer_end,,12512.5,\r\n"
            "share,miles_driven,,166.9,\r\n"
            "share,business_percent,,40.1,\r\n");
}

TEST(BusinessShare, TheTripOfAnExportedRecord) {
  // The start loses its leading zeros because it is a number. The end has a letter in it, so it
  // must keep its text, zeros included, for a message to quote it as the log has it.
  const ExportedRecord r =
      exportRecord(testing::logRecord("Depot", "03-01-2024", "00012345.6", "0001234A.5", " 1"));
  const ShareTrip trip = shareTrip("MILEAGE.003", 7, r);
  EXPECT_EQ(trip.file, "MILEAGE.003");
  EXPECT_EQ(trip.record, 7);
  EXPECT_EQ(trip.start, "12345.6");
  EXPECT_TRUE(trip.startIsNumber);
  EXPECT_EQ(trip.end, "0001234A.5");
  EXPECT_FALSE(trip.endIsNumber);
}

// The summary ends with the share of the trips it adds up: those of the year asked for, in the
// order it reads them.
TEST(BusinessShareInTheSummary, TheTextAndTheCsvEndWithIt) {
  testing::TempFolder folder{"trek-share"};
  // These two trips leave a gap of 50 miles, from 12400.0 to 12450.0, and another 37.5 follow
  // before the first trip of the next log. Together they are the 87.5 miles between the 208.8
  // driven and the 121.3 of the trips.
  testing::writeFile(
      "MILEAGE.003",
      testing::logRecord("Acme, Inc.", "03-15-2024", "00012345.6", "00012400.0", " 54.40039") +
          testing::logRecord("Depot", "03-20-2024", "00012450.0", "00012462.5", " 12.5"));
  // The second record is of 2023 but stands after a trip of 2024. The runs for 2024 leave it out
  // and have a share; the runs over every year meet it last and have none.
  testing::writeFile(
      "MILEAGE.TRK",
      testing::logRecord("Acme, Inc.", "04-02-2024", "00012500.0", "00012554.4", " 54.40039") +
          testing::logRecord("Home", "12-31-2023", "00010000.0", "00010010.0", " 10"));

  // 2024: 54.4 + 12.5 + 54.4 = 121.3 of the 208.8 miles from 12345.6 to 12554.4, 58.09...%.
  const testing::CommandOutput text = testing::runCommand(runSummary, {"--year", "2024"});
  EXPECT_EQ(text.out,
            "Month        Trips  Miles\n"
            "2024-03          2   66.9\n"
            "2024-04          1   54.4\n"
            "\n"
            "Destination  Trips  Miles\n"
            "Acme, Inc.       2  108.8\n"
            "Depot            1   12.5\n"
            "\n"
            "Total            3  121.3\n"
            "\n"
            "Odometer start  12345.6\n"
            "Odometer end    12554.4\n"
            "Miles driven      208.8\n"
            "Business share    58.1%\n");
  EXPECT_EQ(text.status, 0) << text.err;
  // The year is joined to its option here and was a word of its own above, so both ways of giving
  // a value are tried.
  const testing::CommandOutput csv = testing::runCommand(runSummary, {"--year=2024", "--csv"});
  const std::string share =
      "share,odometer_start,,12345.6,\r\n"
      "share,odometer_end,,12554.4,\r\n"
      "share,miles_driven,,208.8,\r\n"
      "share,business_percent,,58.1,\r\n";
  // Without this check an output shorter than the rows would make the subtraction below wrap
  // around, and substr would throw instead of the test failing with a message.
  ASSERT_GE(csv.out.size(), share.size());
  EXPECT_EQ(csv.out.substr(csv.out.size() - share.size()), share);
  // The total adds the miles texts, 54.40039 + 12.5 + 54.40039 = 121.30078, while the share beside
  // it rests on the 121.3 of the readings. The share rows must follow the total directly.
  EXPECT_NE(csv.out.find("total,,3,121.30078,\r\n" + share), std::string::npos);

  // Every year: the trip of December 2023, typed in April, runs the odometer backwards.
  const std::string why =
      "the odometer runs backwards at MILEAGE.TRK:2: its start 10000.0 is below 12554.4, the end "
      "of MILEAGE.TRK:1";
  const std::string all = testing::runCommand(runSummary, {}).out;
  // Comparing from the last Total to the end also shows that nothing comes after the reason. The
  // total still counts all 4 trips, 131.3 miles: a share that cannot be worked out takes nothing
  // from the rest of the summary.
  EXPECT_EQ(all.substr(all.rfind("Total")),
            "Total            4  131.3\n\nBusiness share cannot be worked out: " + why + "\n");
  const std::string allCsv = testing::runCommand(runSummary, {"--csv"}).out;
  EXPECT_EQ(allCsv.substr(allCsv.rfind("total")),
            "total,,4,131.30078,\r\nshare,\"cannot be worked out: " + why + "\",,,\r\n");
}

}  // namespace
}  // namespace trek
