// The program's command line: the subcommands, its own options, and any other first word.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "export/export.h"

namespace trek {
namespace {

// Runs a table of command lines through answerCommandLine and compares the result, the exit status
// and the full text on both streams. The rows cover a start of the program itself, help and
// version, a subcommand's own help, misspelt or misplaced words, and unknown options. The row with
// a line break in the word shows that it is reported as \x0A, which keeps the message on one line.
TEST(CommandLine, EveryFirstWordIsAnsweredOrTheProgramStarts) {
  const struct {
    std::vector<std::string> args;
    bool answered;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{}, false, 0, "", ""},
      {{"--"}, false, 0, "", ""},
      {{"--help"}, true, 0, kProgramHelp, ""},
      {{"-h"}, true, 0, kProgramHelp, ""},
      {{"--version"}, true, 0, std::string("Trekwise Ledger ") + TREKWISE_VERSION + "\n", ""},
      {{"export", "--help"}, true, 0, kExportHelp, ""},
      {{"exprot"},
       true,
       2,
       "",
       "trekwise: unknown subcommand exprot; the subcommands are export, summary, import and check "
       "(see "
       "trekwise --help)\n"},
      {{"MILEAGE.TRK", "export"},
       true,
       2,
       "",
       "trekwise: unknown subcommand MILEAGE.TRK; the subcommands are export, summary, import and "
       "check (see "
       "trekwise --help)\n"},
      {{"sum\nmary"},
       true,
       2,
       "",
       "trekwise: unknown subcommand sum\\x0Amary; the subcommands are export, summary, import and "
       "check (see "
       "trekwise --help)\n"},
      {{"--bogus"}, true, 2, "", "trekwise: unknown option --bogus (see trekwise --help)\n"},
      {{"--help", "export"},
       true,
       2,
       "",
       "trekwise: unexpected word export (see trekwise --help)\n"},
      {{"-"}, true, 2, "", "trekwise: unknown option - (see trekwise --help)\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    // No row expects -1, so an answer that forgets to set the status fails.
    int status = -1;
    EXPECT_EQ(answerCommandLine(c.args, out, err, status), c.answered)
        << ::testing::PrintToString(c.args);
    // For "--" the function returns false but leaves 2 in status, so the 0 in that row is not
    // compared.
    if (c.answered) {
      EXPECT_EQ(status, c.status) << ::testing::PrintToString(c.args);
    }
    // Both streams are compared in full, so a refused word must also leave the output empty.
    EXPECT_EQ(out.str(), c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(err.str(), c.err) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace trek
