// The subcommands' command line: every form of an option, "--", operands anywhere, and each
// wrong argument in one line; read again and again in one process.
#include "export/command_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "export/export.h"
#include "export/summary.h"
#include "support/export/command_testing.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

// One accepted command line and what ExportOptions must hold after it. An output of "" stands for
// a line that gives no file name.
struct ExportCase {
  std::vector<std::string> args;
  bool json;
  bool raw;
  const char* output;
  std::vector<std::string> files;
};

// Builds the whole text expected on err, newline included, so comparing it with the stream also
// catches a second line or a missing pointer to the help.
std::string exportLine(const char* why) {
  return std::string("trekwise: export: ") + why + " (see trekwise export --help)\n";
}

// The less obvious rows: an option that takes a value takes the next word whatever it looks like,
// so "--output --json" names a file "--json" and leaves json false. After "--" each word is an
// operand, so "--json", "-o" and even "-" end up in files.
TEST(CommandOptions, ExportTakesEveryFormOfItsOptions) {
  const ExportCase cases[] = {
      {{}, false, false, "", {}},
      {{"--json", "A"}, true, false, "", {"A"}},
      {{"A", "--raw", "B"}, false, true, "", {"A", "B"}},
      {{"-o", "out.csv", "A"}, false, false, "out.csv", {"A"}},
      {{"-oout.csv"}, false, false, "out.csv", {}},
      {{"-ox"}, false, false, "x", {}},
      {{"--output", "out.csv"}, false, false, "out.csv", {}},
      {{"--output=out.csv", "--json"}, true, false, "out.csv", {}},
      {{"--output", "--json"}, false, false, "--json", {}},
      {{"A", "--", "--json", "-o", "-"}, false, false, "", {"A", "--json", "-o", "-"}},
  };
  for (const auto& c : cases) {
    ExportOptions options;
    std::ostringstream err;
    // ASSERT leaves the test at the first line that is refused, with the parser's own message as
    // the reason; the fields of a failed parse are not worth comparing.
    ASSERT_TRUE(parseExportOptions(c.args, options, err)) << err.str();
    EXPECT_EQ(options.json, c.json) << ::testing::PrintToString(c.args);
    EXPECT_EQ(options.raw, c.raw) << ::testing::PrintToString(c.args);
    EXPECT_EQ(options.output, c.output) << ::testing::PrintToString(c.args);
    EXPECT_EQ(options.files, c.files) << ::testing::PrintToString(c.args);
    // Success must be silent as well as true.
    EXPECT_EQ(err.str(), "");
  }
}

// The message names the option as it was typed, and for a repeat it is the second spelling:
// "--output a -o b" complains about -o. A missing value ("--output" at the end) and an empty one
// ("--output=") get different messages. A line feed inside an argument is shown as \x0A, which
// keeps the message to one line.
TEST(CommandOptions, EachWrongArgumentIsOneLine) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--csv"}, exportLine("unknown option --csv")},
      {{"-j", "A"}, exportLine("unknown option -j")},
      // An error inside a cluster of short options leaves getopt half way through it.
      {{"-hx"}, exportLine("unknown option -x")},
      {{"-xo", "f"}, exportLine("unknown option -x")},
      {{"--json=yes"}, exportLine("unknown option --json=yes")},
      {{"-o"}, exportLine("-o needs a value")},
      {{"A", "--output"}, exportLine("--output needs a value")},
      {{"-o", "a", "--output=b"}, exportLine("--output is given twice")},
      {{"--output", "a", "-o", "b"}, exportLine("-o is given twice")},
      {{"--output", "a", "--output", "b"}, exportLine("--output is given twice")},
      {{"--output="}, exportLine("--output needs a file name")},
      {{"--json", "--xlsx"}, exportLine("--json and --xlsx cannot be given together")},
      {{"-"}, exportLine("unknown option -")},
      {{"--two\nlines"}, exportLine("unknown option --two\\x0Alines")},
  };
  for (const auto& c : cases) {
    ExportOptions options;
    std::ostringstream err;
    const bool read = parseExportOptions(c.args, options, err);
    // Each row here has a message, so read must be false; a row with an empty line would stand for
    // a command line that is accepted.
    EXPECT_EQ(read, c.line.empty()) << ::testing::PrintToString(c.args);
    EXPECT_EQ(err.str(), c.line) << ::testing::PrintToString(c.args);
    // The next command line is read from its start, whatever the last one left.
    ExportOptions next;
    std::ostringstream nextErr;
    // Parsed into fresh options after each failure, so a position that getopt kept from the failed
    // line, as after "-hx", shows up as a lost --json or a wrong file list.
    ASSERT_TRUE(parseExportOptions({"--json", "B"}, next, nextErr)) << nextErr.str();
    EXPECT_TRUE(next.json);
    EXPECT_EQ(next.files, std::vector<std::string>{"B"});
  }
}

TEST(CommandOptions, OptionsAfterOperandsCountWhatEverTheEnvironmentSays) {
  // POSIXLY_CORRECT would make getopt stop at the first operand.
  ::setenv("POSIXLY_CORRECT", "1", 1);
  ExportOptions options;
  std::ostringstream err;
  // The result is kept and asserted only after the variable is unset: a failing ASSERT returns at
  // once and would leave POSIXLY_CORRECT set for the tests that run later in this process.
  const bool read = parseExportOptions({"A", "--json", "B"}, options, err);
  ::unsetenv("POSIXLY_CORRECT");
  ASSERT_TRUE(read) << err.str();
  EXPECT_TRUE(options.json);
  EXPECT_EQ(options.files, (std::vector<std::string>{"A", "B"}));
}

// A period may be a single day, with --from equal to --to, and 29 February is accepted in the leap
// year 2024. Unlike the options that may be given once, --rate may be repeated.
TEST(CommandOptions, SummaryPeriodsFormatsAndRates) {
  const struct {
    std::vector<std::string> args;
    const char* year;
    const char* from;
    const char* to;
    bool csv;
    OfficeFormat office;
    // Only the number of rates is compared, not their months or amounts.
    size_t rates;
  } cases[] = {
      {{"--year", "2024"}, "2024", "", "", false, OfficeFormat::None, 0},
      {{"--year=2024", "--csv"}, "2024", "", "", true, OfficeFormat::None, 0},
      {{"--from", "2024-04-06", "--to=2025-04-05"},
       "",
       "2024-04-06",
       "2025-04-05",
       false,
       OfficeFormat::None,
       0},
      {{"--from", "2024-02-29", "--to", "2024-02-29"},
       "",
       "2024-02-29",
       "2024-02-29",
       false,
       OfficeFormat::None,
       0},
      {{"--xlsx", "--rate", "0.655", "--rate=2024-07:0.67"},
       "",
       "",
       "",
       false,
       OfficeFormat::Xlsx,
       2},
      {{"--pdf", "--year", "2024"}, "2024", "", "", false, OfficeFormat::Pdf, 0},
  };
  for (const auto& c : cases) {
    SummaryOptions options;
    std::ostringstream err;
    ASSERT_TRUE(parseSummaryOptions(c.args, options, err)) << err.str();
    // Parts of the period that the line does not give must stay empty, so a year does not fill in
    // from and to.
    EXPECT_EQ(options.year, c.year);
    EXPECT_EQ(options.from, c.from);
    EXPECT_EQ(options.to, c.to);
    EXPECT_EQ(options.csv, c.csv);
    EXPECT_EQ(options.office, c.office);
    EXPECT_EQ(options.rates.size(), c.rates);
  }
}

// The dates have to exist, not just fit the pattern: 2023-02-29 is refused because 2023 is no leap
// year. The summary takes no operands, so a file name is an unknown argument.
TEST(CommandOptions, WrongSummaryArgumentsSayWhy) {
  const auto line = [](const char* why) {
    return std::string("trekwise: summary: ") + why + " (see trekwise summary --help)\n";
  };
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--from", "2024-02-30"}, line("--from 2024-02-30 is not a calendar date YYYY-MM-DD")},
      {{"--to", "04-05-2025"}, line("--to 04-05-2025 is not a calendar date YYYY-MM-DD")},
      {{"--to", "2023-02-29"}, line("--to 2023-02-29 is not a calendar date YYYY-MM-DD")},
      {{"--from", "2024-05-01", "--to", "2024-04-30"},
       line("--from 2024-05-01 is after --to 2024-04-30")},
      {{"--from", "2024-01-01", "--from", "2024-02-01"}, line("--from is given twice")},
      {{"--to"}, line("--to needs a value")},
      {{"--csv", "--pdf"}, line("--csv and --pdf cannot be given together")},
      {{"--xlsx", "--pdf"}, line("--xlsx and --pdf cannot be given together")},
      {{"--year", "2024", "MILEAGE.TRK"}, line("unknown argument MILEAGE.TRK")},
  };
  for (const auto& c : cases) {
    SummaryOptions options;
    std::ostringstream err;
    // EXPECT rather than ASSERT, so one wrong row does not hide the ones after it.
    EXPECT_FALSE(parseSummaryOptions(c.args, options, err)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(err.str(), c.line);
  }
}

TEST(CommandOptions, WorkbooksAndPdfAreAnsweredInOneLineAndWriteNothing) {
  // Spelled out instead of built with exportLine, because this message does not end in the pointer
  // to --help.
  const char* const kNoExportOutput =
      "trekwise: export: this build has no workbook or PDF output (--xlsx, --pdf)\n";
  const char* const kNoSummaryOutput =
      "trekwise: summary: this build has no workbook or PDF output (--xlsx, --pdf)\n";
  testing::TempFolder folder;
  // The one file expected in the folder, and the input that one of the command lines names.
  testing::writeFile("MILEAGE.TRK", "");
  const struct {
    bool summary;
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {false, {"--xlsx"}, kNoExportOutput},
      {false, {"--xlsx", "-o", "trips.xlsx", "MILEAGE.TRK"}, kNoExportOutput},
      {true, {"--xlsx", "--year", "2024"}, kNoSummaryOutput},
      {true, {"--pdf", "-o", "2024.pdf"}, kNoSummaryOutput},
  };
  for (const auto& c : cases) {
    const auto run = c.summary ? testing::runCommand(runSummary, c.args)
                               : testing::runCommand(runExport, c.args);
    // The status is the 2 that noOfficeOutput promises, and the message goes to err alone.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.line);
  }
  // Checked once after all the runs: neither trips.xlsx nor 2024.pdf may have been created, though
  // -o named them.
  EXPECT_EQ(testing::folderNames(), std::vector<std::string>{"MILEAGE.TRK"});
}

}  // namespace
}  // namespace trek
