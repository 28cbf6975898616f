// The printable summary read back through poppler: its figures in order, its pages, its chart.
#include "office/summary_pdf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "office/bar_chart.h"
#include "office/office_command.h"
#include "support/export/command_testing.h"
#include "support/office/office_testing.h"
#include "support/store/log_records.h"

namespace trek {
namespace {

using testing::logRecord;
using testing::pdfInfo;
using testing::pdfText;
using testing::runCommand;
using testing::squeezedLines;
using testing::writeFile;

class SummaryPdfTest : public ::testing::Test {
 protected:
  /// March 2024 closed out; April 2024 open, with a date the entry let through (04-31).
  void writeLogs() {
    writeFile(
        "MILEAGE.003",
        logRecord("Acme, Inc.", "03-04-2024", "00012345.6", "00012400.0", " 54.40039") +
            logRecord("Main St. Depot", "03-11-2024", "00012400.0", "00012412.5", " 12.5") +
            logRecord("Caf\x82 M\x81nchen", "03-28-2024", "00012412.5", "00012450.0", " 37.5"));
    writeFile(
        "MILEAGE.TRK",
        logRecord("Acme, Inc.", "04-02-2024", "00012450.0", "00012504.4", " 54.40039") +
            logRecord("Bob's \"Diner\"", "04-31-2024", "00012504.4", "00012530.0", " 25.59961") +
            logRecord("Main St. Depot", "04-15-2024", "00012530.0", "00012542.5", " 12.5"));
  }

  testing::CommandOutput pdf(std::vector<std::string> options) {
    options.insert(options.begin(), {"summary", "--pdf", "-o", "summary.pdf"});
    return runCommand(runOffice, options);
  }

  /// True when each of expected is one of the lines, in that order.
  static ::testing::AssertionResult inOrder(const std::vector<std::string>& lines,
                                            const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& e : expected) {
      while (at < lines.size() && lines[at] != e) ++at;
      if (at == lines.size()) {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return ::testing::AssertionFailure() << "no line \"" << e << "\" where due in:\n" << all;
      }
      ++at;
    }
    return ::testing::AssertionSuccess();
  }

  testing::TempFolder folder;
};

// 2024-03: 54.40039 + 12.5 + 37.5 = 104.40039, at 0.655 = 68.38225545.
// 2024-04: 54.40039 + 12.5 = 66.90039, at 0.67 = 44.8232613.
// undated: 25.59961, at 0.655 = 16.76774455. Total 196.90039, amount 129.9732613.
TEST_F(SummaryPdfTest, EveryFigureInOrderOnOnePage) {
  writeLogs();
  const auto run = pdf({"--rate", "0.655", "--rate", "2024-04:0.67"});
  EXPECT_EQ(run.err, "MILEAGE.TRK:2: date \"04-31-2024\" is not a calendar date\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(
      inOrder(squeezedLines(pdfText("summary.pdf")),
              {"Mileage summary", "Period: 2024-03 to 2024-04, and trips without a calendar date",
               "Folder: " + folder.path().string(), "Rate: 0.655 a mile; from 2024-04, 0.67 a mile",
               "Month Trips Miles Amount", "2024-03 3 104.4 68.38", "2024-04 2 66.9 44.82",
               "undated 1 25.6 16.77", "Destination Trips Miles", "Acme, Inc. 2 108.8",
               "Caf\u00e9 M\u00fcnchen 1 37.5", "Bob's \"Diner\" 1 25.6", "Main St. Depot 2 25.0",
               "Total 6 196.9", "Amount 129.97", "Miles per month"}));
  EXPECT_EQ(pdfInfo("summary.pdf", "Pages"), "1");
  EXPECT_EQ(pdfInfo("summary.pdf", "Title"), "Mileage summary");
  // One page is not numbered.
  EXPECT_EQ(pdfText("summary.pdf").find("Page 1"), std::string::npos);
}

TEST_F(SummaryPdfTest, WithoutARateNoAmountAndMonthsWithoutARateSaySo) {
  writeLogs();
  EXPECT_EQ(pdf({"--year", "2024"}).status, 1);  // the undated trip is a problem all the same
  const std::string text = pdfText("summary.pdf");
  EXPECT_TRUE(inOrder(squeezedLines(text), {"Period: 2024", "Month Trips Miles", "2024-03 3 104.4",
                                            "2024-04 2 66.9", "Total 5 171.3"}));
  EXPECT_EQ(text.find("Amount"), std::string::npos);
  EXPECT_EQ(text.find("Rate"), std::string::npos);

  // From April on only: March has no rate. 66.90039 at 0.67 = 44.8232613.
  EXPECT_EQ(pdf({"--year", "2024", "--rate", "2024-04:0.67"}).status, 1);
  EXPECT_TRUE(inOrder(squeezedLines(pdfText("summary.pdf")),
                      {"Rate: from 2024-04, 0.67 a mile", "2024-03 3 104.4 no rate",
                       "2024-04 2 66.9 44.82", "Amount 44.82"}));
}

TEST_F(SummaryPdfTest, AFolderWithoutTripsStillGivesAPage) {
  EXPECT_EQ(pdf({}).status, 0);
  EXPECT_TRUE(inOrder(squeezedLines(pdfText("summary.pdf")),
                      {"Period: no trips", "Month Trips Miles", "Destination Trips Miles",
                       "Total 0 0.0", "No dated trips."}));
}

TEST_F(SummaryPdfTest, ALongSummaryRunsOverPagesNumberedWithTheTableHeaderOnEach) {
  // 150 destinations of 1 to 150 miles, each on a day of May 2024.
  std::string log;
  std::vector<std::string> rows = {"Destination Trips Miles"};
  for (int i = 1; i <= 150; ++i) {
    char start[16], end[16], name[16];
    std::snprintf(start, sizeof start, "%08d.0", 10000);
    std::snprintf(end, sizeof end, "%08d.0", 10000 + i);
    std::snprintf(name, sizeof name, "Customer %03d", i);
    log += logRecord(name, "05-" + std::to_string(10 + i % 20) + "-2024", start, end,
                     " " + std::to_string(i));
  }
  for (int i = 150; i >= 1; --i) {
    char row[48];
    std::snprintf(row, sizeof row, "Customer %03d 1 %d.0", i, i);
    rows.push_back(row);
  }
  rows.push_back("Total 150 11325.0");  // 150 * 151 / 2
  writeFile("MILEAGE.TRK", log);
  ASSERT_EQ(pdf({}).status, 0);

  const std::string text = pdfText("summary.pdf");
  EXPECT_TRUE(inOrder(squeezedLines(text), rows));
  const int pages = std::stoi(pdfInfo("summary.pdf", "Pages"));
  ASSERT_GE(pages, 3);
  // Page by page (pdftotext parts them with form feeds): its number, and the header before the
  // first destination on it.
  size_t from = 0;
  for (int page = 1; page <= pages; ++page) {
    const size_t feed = text.find('\f', from);
    const std::vector<std::string> lines = squeezedLines(text.substr(from, feed - from));
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_TRUE(inOrder(lines, {"Page " + std::to_string(page) + " of " + std::to_string(pages)}));
    const auto customer = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("Customer ", 0) == 0;
    });
    if (customer != lines.end()) {
      EXPECT_TRUE(
          inOrder(std::vector<std::string>(lines.begin(), customer), {"Destination Trips Miles"}));
    }
    from = feed + 1;
  }
}

/// A grey picture from pdftoppm: width by height bytes, 0 black to 255 white.
struct Picture {
  int width = 0, height = 0;
  std::string pixels;
  int at(int x, int y) const {
    return static_cast<unsigned char>(pixels[static_cast<size_t>(y * width + x)]);
  }
};

Picture renderFirstPage(const std::string& pdf) {
  // At 72 dots an inch a pixel is a point.
  testing::runProgram(
      {TREKWISE_PDFTOPPM, "-gray", "-r", "72", "-f", "1", "-l", "1", "-singlefile", pdf, "page"});
  const std::string bytes = testing::readFile("page.pgm");
  Picture picture;
  int maximum = 0, read = 0;
  if (std::sscanf(bytes.c_str(), "P5 %d %d %d%n", &picture.width, &picture.height, &maximum,
                  &read) != 3) {
    return picture;
  }
  picture.pixels = bytes.substr(static_cast<size_t>(read) + 1);
  if (picture.pixels.size() != static_cast<size_t>(picture.width * picture.height)) return {};
  return picture;
}

/// The bars of a picture: runs of columns that hold a dark upright stroke far longer than any
/// letter, each with its left column and its height.
std::vector<std::pair<int, int>> barsIn(const Picture& picture) {
  std::vector<std::pair<int, int>> bars;
  bool inBar = false;
  for (int x = 0; x < picture.width; ++x) {
    int longest = 0, run = 0;
    for (int y = 0; y < picture.height; ++y) {
      run = picture.at(x, y) < 160 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest < 30) {
      inBar = false;
      continue;
    }
    if (!inBar) bars.push_back({x, 0});
    inBar = true;
    bars.back().second = std::max(bars.back().second, longest);
  }
  return bars;
}

TEST_F(SummaryPdfTest, TheFirstPageIsDrawnWithABarForEachMonthOfTrips) {
  writeLogs();
  ASSERT_EQ(pdf({"--year", "2024", "--rate", "0.655"}).status, 1);
  EXPECT_EQ(pdfInfo("summary.pdf", "Page size"), "595.276 x 841.89 pts (A4)");  // the C locale's
  const Picture page = renderFirstPage("summary.pdf");
  ASSERT_GT(page.width, 0);
  size_t marked = 0;
  for (char p : page.pixels) marked += static_cast<unsigned char>(p) < 250;
  EXPECT_GT(marked, page.pixels.size() / 200) << "the page is all but blank";
  EXPECT_LT(marked, page.pixels.size() / 2);

  // March's and April's bars, in that order, as high as their miles: 104.40039 to 66.90039.
  const auto bars = barsIn(page);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_LT(bars[0].first, bars[1].first);
  EXPECT_NEAR(static_cast<double>(bars[0].second) / bars[1].second, 104.40039 / 66.90039, 0.04);
}

TEST(ChartScale, StepsOfOneTwoOrFiveWithZeroAmongThem) {
  const struct {
    double smallest, largest;
    ChartScale scale;
  } cases[] = {
      {0, 104.4, {0, 150, 50, 0}},  // a quarter of 104.4 is 26.1: steps of 50
      {0, 7, {0, 8, 2, 0}},         // 1.75: steps of 2
      {0, 0.3, {0, 0.3, 0.1, 1}},   // 0.075: steps of 0.1
      {0, 40, {0, 40, 10, 0}},      // exactly 10
      {-5, 10, {-5, 10, 5, 0}},     // negative months reach below zero
      {3, 9, {0, 10, 5, 0}},        // from zero even when every month has miles: 2.25 to 5
      {0, 0, {0, 1, 1, 0}},         // nothing to show
      {0, 11325, {0, 15000, 5000, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.smallest) + " to " + std::to_string(c.largest));
    const ChartScale s = chartScale(c.smallest, c.largest);
    EXPECT_NEAR(s.low, c.scale.low, 1e-9);
    EXPECT_NEAR(s.high, c.scale.high, 1e-9);
    EXPECT_NEAR(s.step, c.scale.step, 1e-9);
    EXPECT_EQ(s.decimals, c.scale.decimals);
  }
}

TEST(PrintableSummaryHeading, PeriodAndRates) {
  const auto months = [](std::vector<std::string> keys) {
    SummaryFigures figures;
    for (const std::string& k : keys) figures.months.push_back({k, 1, Decimal(), false, Decimal()});
    return figures;
  };
  EXPECT_EQ(periodText("2024", months({"2024-03"})), "2024");
  EXPECT_EQ(periodText("", months({"2024-03"})), "2024-03");
  EXPECT_EQ(periodText("", months({"2023-11", "2024-03"})), "2023-11 to 2024-03");
  EXPECT_EQ(periodText("", months({"undated"})), "trips without a calendar date");
  EXPECT_EQ(periodText("", months({})), "no trips");
  EXPECT_EQ(ratesText({"2024-07:0.67", "0.655", "2024-01:0.66"}),
            "0.655 a mile; from 2024-01, 0.66 a mile; from 2024-07, 0.67 a mile");
}

}  // namespace
}  // namespace trek
