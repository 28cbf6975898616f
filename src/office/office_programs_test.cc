// trekwise and trekwise-office as built: the hand-off of --xlsx and --pdf, the libraries each
// one loads, and a trekwise without its sibling.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/office/office_testing.h"
#include "support/store/log_records.h"

namespace trek {
namespace {

using testing::readFile;
using testing::runProgram;
using testing::writeFile;

// Libraries of the workbook and the PDF, and the ones they bring along.
const char* const kOfficeLibraries[] = {"libxlsxwriter", "libcairo",       "libpango",
                                        "libharfbuzz",   "libfontconfig",  "libfreetype",
                                        "libglib-2.0",   "libgobject-2.0", "libminizip"};

// Asks ldd for the libraries of both programs as built. A library that slips into trekwise through
// a new dependency fails here, even if no code calls it.
TEST(OfficePrograms, TrekwiseLoadsNoneOfTheWorkbookAndPdfLibrariesItsSiblingDoes) {
  const auto trekwise = runProgram({TREKWISE_LDD, TREKWISE_BINARY});
  ASSERT_EQ(trekwise.status, 0) << trekwise.err;
  // Proves that ldd listed libraries at all; with an empty list each of the searches below would
  // find nothing and pass.
  ASSERT_NE(trekwise.out.find("libc.so"), std::string::npos) << trekwise.out;
  for (const char* library : kOfficeLibraries) {
    EXPECT_EQ(trekwise.out.find(library), std::string::npos) << library << " in\n" << trekwise.out;
  }
  const auto office = runProgram({TREKWISE_LDD, TREKWISE_OFFICE_BINARY});
  ASSERT_EQ(office.status, 0) << office.err;
  // The counterpart of the loop above: these names do occur in ldd's output when the libraries are
  // linked, so their absence from trekwise means something.
  for (const char* library : {"libxlsxwriter", "libcairo", "libpango"}) {
    EXPECT_NE(office.out.find(library), std::string::npos) << library << " in\n" << office.out;
  }
}

// Gives each test a log with one good and one bad record, and a decoy program on PATH. The bad
// record is why runs that write their output still end with status 1.
class OfficeProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // April has 30 days, so the second record, dated 04-31, is the problem reported as
    // MILEAGE.TRK:2.
    writeFile(
        "MILEAGE.TRK",
        testing::logRecord("Acme, Inc.", "03-04-2024", "00012345.6", "00012400.0", " 54.40039") +
            testing::logRecord("Depot", "04-31-2024", "00012400.0", "00012412.5", " 12.5"));
    // A trekwise-office on PATH that would leave a mark if it were ever run.
    std::filesystem::create_directory("path");
    // The mark has an absolute name, so it lands in the test's folder whatever folder the decoy is
    // run from.
    writeFile("path/trekwise-office", "#!/bin/sh\ntouch " + here("ran-from-path") + "\n");
    ::chmod("path/trekwise-office", 0755);
  }
  std::string here(const std::string& name) const { return (folder.path() / name).string(); }
  // The decoy's folder comes first, so that a search along PATH would meet it before any other
  // trekwise-office.
  std::vector<std::string> path() const { return {"PATH=" + here("path") + ":/usr/bin:/bin"}; }

  testing::TempFolder folder;
};

TEST_F(OfficeProgramsTest, ExportAndSummaryHandTheirOptionsToTheProgramBesideTheRealFile) {
  // Started through a link in another folder, trekwise still finds its sibling.
  std::filesystem::create_directory("elsewhere");
  // The folder elsewhere holds nothing but the link, so a search beside the link's own name would
  // find no sibling.
  std::filesystem::create_symlink(TREKWISE_BINARY, "elsewhere/trekwise");
  const std::string trekwise = here("elsewhere/trekwise");
  // The reference run, without trekwise in between: the problems listed through trekwise must be
  // the same.
  const auto direct =
      runProgram({TREKWISE_OFFICE_BINARY, "export", "--xlsx", "-o", "direct.xlsx", "MILEAGE.TRK"});
  // The file goes first and --output is spelled out, unlike the direct run, so the hand-off is
  // tried with another order and spelling.
  const auto exported =
      runProgram({trekwise, "export", "MILEAGE.TRK", "--xlsx", "--output", "trips.xlsx"}, path());
  EXPECT_EQ(exported.status, 1);
  EXPECT_EQ(exported.err, "MILEAGE.TRK:2: date \"04-31-2024\" is not a calendar date\n");
  EXPECT_EQ(exported.err, direct.err);
  const testing::Workbook book = testing::readWorkbook("trips.xlsx");
  // An assertion that ends the test, because the next line follows the pointer.
  ASSERT_NE(book.at("Trips", 2, 4), nullptr) << book.whyNot;
  EXPECT_EQ(book.at("Trips", 2, 4)->value, "Acme, Inc.");

  const auto summary = runProgram({trekwise, "summary", "--pdf", "-o", "summary.pdf"}, path());
  EXPECT_EQ(summary.status, 1);
  EXPECT_EQ(testing::pdfInfo("summary.pdf", "Pages"), "1");
  // After "--" the words are files of the plain export, as they always were.
  const auto plain = runProgram({trekwise, "export", "--", "--xlsx"}, path());
  // The message names --xlsx as a file that cannot be opened, which shows that the word was not
  // taken for the option.
  EXPECT_EQ(plain.status, 2);
  EXPECT_EQ(plain.err, "trekwise: --xlsx: No such file or directory\n");
  EXPECT_FALSE(testing::fileExists("ran-from-path"));
}

// Walks the order in which the locale is chosen: LC_ALL before LC_PAPER before LANG. In the second
// row LC_PAPER asks for en_US and wins over LANG=C. Letter is 8.5 by 11 inches, at 72 points an
// inch 612 by 792; A4 is 210 mm wide, and 210 / 25.4 * 72 gives 595.276.
TEST_F(OfficeProgramsTest, ThePdfsPageIsTheLocalesPaper) {
  // LOCPATH tells the C library where to look for locales, so the test does not depend on en_US
  // being installed.
  const std::string locales = "LOCPATH=" + testing::letterLocaleFolder();
  const struct {
    std::vector<std::string> env;
    const char* size;
  } cases[] = {
      {{"LC_ALL=C", "LC_PAPER", "LANG"}, "595.276 x 841.89 pts (A4)"},
      {{locales, "LC_ALL", "LC_PAPER=en_US.UTF-8", "LANG=C"}, "612 x 792 pts (letter)"},
      {{locales, "LC_ALL", "LC_PAPER", "LANG=en_US.UTF-8"}, "612 x 792 pts (letter)"},
      {{locales, "LC_ALL", "LC_PAPER", "LANG"}, "595.276 x 841.89 pts (A4)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env[0] + " " + c.env[1] + " " + c.env[2]);
    const auto run = runProgram({TREKWISE_BINARY, "summary", "--pdf", "-o", "summary.pdf"}, c.env);
    // Each case writes the same summary.pdf, so a run that failed would leave the page of the case
    // before; the status tells the two apart.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(testing::pdfInfo("summary.pdf", "Page size"), c.size);
  }
}

TEST_F(OfficeProgramsTest, WithoutItsSiblingTrekwiseSaysInOneLineThatThisBuildLacksThem) {
  // A packager's build without libxlsxwriter, cairo or pango: trekwise alone.
  std::filesystem::create_directory("bin");
  // A copy, not a link: a link would lead trekwise back to the real file and the sibling beside
  // it.
  std::filesystem::copy_file(TREKWISE_BINARY, "bin/trekwise");
  const std::string trekwise = here("bin/trekwise");
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"export", "--xlsx", "-o", "trips.xlsx"},
       "trekwise: export: this build has no workbook or PDF output (--xlsx, --pdf)\n"},
      {{"summary", "--rate", "0.655", "--pdf", "-o", "summary.pdf"},
       "trekwise: summary: this build has no workbook or PDF output (--xlsx, --pdf)\n"},
      {{"summary", "--xlsx", "-o", "summary.xlsx"},
       "trekwise: summary: this build has no workbook or PDF output (--xlsx, --pdf)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> argv = {trekwise};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The decoy is on PATH here as well, and even with no sibling trekwise must not fall back on
    // it.
    const auto run = runProgram(argv, path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(testing::fileExists("ran-from-path"));
  for (const char* name : {"trips.xlsx", "summary.pdf", "summary.xlsx"}) {
    EXPECT_FALSE(testing::fileExists(name)) << name;
  }
  // The rest of the program is all there.
  const auto csv = runProgram({trekwise, "export"}, path());
  // Only the heading is compared, up to and with its line break. Without any line break npos + 1
  // wraps to 0, and the empty text fails the comparison.
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1),
            "file,record,date,destination,odometer_start,odometer_end,miles\r\n");
}

}  // namespace
}  // namespace trek
