// The summary's figures for the workbook and the PDF: each month's amount at its own rate.
#include <gtest/gtest.h>

#include <sstream>

#include "export/summary.h"
#include "support/store/log_records.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

using testing::logRecord;
using testing::writeFile;

// Checks summaryFigures itself, before its results become text, CSV, a workbook or a PDF, against
// sums worked out by hand. Before each test, SetUp writes the same two logs: a numbered one with
// two trips of March 2024, and a current one with a trip of April 2024, an impossible date and a
// trip of December 2023. A test calls figures(), which leaves its results in out and its messages
// in err, and then compares the month and destination lines through expectLines.
class SummaryFiguresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile("MILEAGE.003",
              logRecord("Acme, Inc.", "03-15-2024", "00012345.6", "00012400.0", " 54.40039") +
                  logRecord("Depot", "03-20-2024", "00012400.0", "00012410.5", " 10.5"));
    writeFile("MILEAGE.TRK",
              logRecord("Acme, Inc.", "04-02-2024", "00012410.5", "00012465.0", " 54.5") +
                  logRecord("Depot", "02-30-2024", "00012470.0", "00012480.0", " 10") +
                  logRecord("Zeta", "12-31-2023", "00012000.0", "00012010.5", " 10.5"));
  }

  // Starts from empty figures and an empty err, because a test may call this twice and would
  // otherwise see the first run's lines and messages again.
  bool figures(const std::vector<std::string>& args) {
    out = SummaryFigures();
    err.str("");
    return summaryFigures(args, out, err);
  }

  testing::TempFolder folder;
  SummaryFigures out;
  std::ostringstream err;
};

struct Expected {
  std::string key;
  int trips;
  std::string miles;
  std::string amount;  ///< empty when no rate applies
};

// The size check ends this function when it fails, so the loop does not index past the shorter
// list. The calling test still carries on after it.
void expectLines(const std::vector<SummaryLine>& lines, const std::vector<Expected>& expected) {
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(lines[i].key, expected[i].key);
    EXPECT_EQ(lines[i].trips, expected[i].trips);
    EXPECT_EQ(lines[i].miles.text(), expected[i].miles);
    EXPECT_EQ(lines[i].rated, !expected[i].amount.empty());
    if (lines[i].rated) {
      EXPECT_EQ(lines[i].amount.text(), expected[i].amount);
    }
  }
}

// 2023-12: 10.5 at 0.655 = 6.8775; 2024-03: 64.90039 at 0.655 = 42.50975545;
// 2024-04: 54.5 at 0.67 = 36.515; undated: 10 at 0.655 = 6.55. In all 92.45225545.
TEST_F(SummaryFiguresTest, EachMonthAtTheRateFromTheLatestMonthNotAfterIt) {
  ASSERT_TRUE(figures({"--rate", "2024-04:0.67", "--rate", "0.655"}));
  expectLines(out.months, {{"2023-12", 1, "10.5", "6.8775"},
                           {"2024-03", 2, "64.90039", "42.50975545"},
                           {"2024-04", 1, "54.5", "36.515"},
                           {"undated", 1, "10", "6.55"}});
  // Largest distance first: 54.40039 + 54.5 = 108.90039, then 10.5 + 10 = 20.5. Destinations are
  // unrated even when rates are given.
  expectLines(
      out.destinations,
      {{"Acme, Inc.", 2, "108.90039", ""}, {"Depot", 2, "20.5", ""}, {"Zeta", 1, "10.5", ""}});
  EXPECT_EQ(out.total.trips, 5);
  EXPECT_EQ(out.total.miles.text(), "139.90039");
  // The exact sum 92.45225545 is rounded once, at the end.
  EXPECT_EQ(out.amount, "92.45");
  EXPECT_EQ(out.status, 1);  // the undated trip
  EXPECT_EQ(err.str(), "MILEAGE.TRK:2: date \"02-30-2024\" is not a calendar date\n");
}

TEST_F(SummaryFiguresTest, MonthsBeforeTheFirstRateAndUndatedTripsHaveNone) {
  // 2024-03 at 0.66 = 42.8342574; 2024-04 at 0.66 = 35.97.
  ASSERT_TRUE(figures({"--rate", "2024-03:0.66"}));
  expectLines(out.months, {{"2023-12", 1, "10.5", ""},
                           {"2024-03", 2, "64.90039", "42.8342574"},
                           {"2024-04", 1, "54.5", "35.97"},
                           {"undated", 1, "10", ""}});
  // 42.8342574 + 35.97 = 78.8042574. The months without a rate add nothing to it.
  EXPECT_EQ(out.amount, "78.80");
  EXPECT_NE(err.str().find("no rate applies to the trips of 2023-12"), std::string::npos);

  // Without a rate no month is rated and there is no amount; a year keeps only its months.
  ASSERT_TRUE(figures({"--year", "2024"}));
  expectLines(out.months, {{"2024-03", 2, "64.90039", ""}, {"2024-04", 1, "54.5", ""}});
  EXPECT_EQ(out.amount, "");
  EXPECT_EQ(out.total.trips, 3);
}

TEST_F(SummaryFiguresTest, AWrongArgumentIsSaidAndReadsNothing) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--rate", "-1"}, {"--year", "24"}, {"--rate", "2024-13:0.5"}, {"--bogus"}}) {
    EXPECT_FALSE(figures(args)) << args[0];
    EXPECT_NE(err.str().find("trekwise: summary: "), std::string::npos);
    // The fixture's impossible date would put a MILEAGE.TRK line in err if the logs had been read.
    EXPECT_EQ(err.str().find("MILEAGE"), std::string::npos) << "the logs were read";
  }
}

}  // namespace
}  // namespace trek
