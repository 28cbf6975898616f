// The export and the summary as their own processes while a copy of the program holds the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "run_command.h"
#include "screen_model.h"

namespace trek::e2e {
namespace {

// Runs the subcommands through runCommandIn as separate processes, in the first test beside a copy
// of the program that is halfway through an entry in the same folder. The tests compare exit
// status and output with exact text, then check the log's bytes and the folder's names, so that a
// changed log or a stray file fails them. Names are sorted because directory_iterator promises no
// order, and row and kHeader build the CSV expected from export.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string row(int record, const std::string& destination) {
  // The miles are expected as 54.40039, not as the difference of the two readings, 12400.0 -
  // 12345.6 = 54.4.
  return "MILEAGE.TRK," + std::to_string(record) + ",1993-11-05," + destination +
         ",12345.6,12400.0,54.40039\r\n";
}

const std::string kHeader = "file,record,date,destination,odometer_start,odometer_end,miles\r\n";

TEST(Subcommands, ReadTheLogWhileTheProgramHoldsTheFolderInMidEntry) {
  const std::string log = trip("First") + trip("Second");
  PtyOptions options;
  options.prepare = [&](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK", log);
    // A closed month that is a FIFO nobody writes to: reading it would wait for ever.
    ASSERT_EQ(mkfifo((folder + "/MILEAGE.005").c_str(), 0600), 0);
  };
  PtyTerminal t(options);
  reachMenu(t);
  t.send("a");
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(4, 3).ch == U'_'; })) << t.dump();
  // This is the destination, the date 11051993 and eight of the nine digits of the start reading
  // 000123456. The 6 and the end reading 000124000 follow after the commands have run.
  t.send("third\r1105199300012345");
  ASSERT_TRUE(showsText(t, 4, 55, "00012345"));
  // Taken while the program is running, so files of its own are in the list and only what the
  // commands add or remove can change it.
  const std::vector<std::string> names = namesIn(t.folder());

  const CommandRun exported = runCommandIn(t.folder(), {"export"});
  EXPECT_EQ(exported.status, 0);
  // The half-typed third trip is not in the log yet, so there are two rows. The FIFO draws no
  // complaint here, while the summary below reports it.
  EXPECT_EQ(exported.out, kHeader + row(1, "First") + row(2, "Second"));
  EXPECT_EQ(exported.err, "");

  const CommandRun summary = runCommandIn(t.folder(), {"summary", "--rate", "0.655"});
  // The status is 2 although the figures are still printed. Both trips carry the same readings, so
  // the second starts at 12345.6, below the first one's end at 12400.0, and no business share can
  // be given.
  EXPECT_EQ(summary.status, 2);
  EXPECT_EQ(
      summary.out,
      "Month        Trips  Miles  Amount\n"
      "1993-11          2  108.8   71.26\n"
      "\n"
      "Destination  Trips  Miles\n"
      "First            1   54.4\n"
      "Second           1   54.4\n"
      "\n"
      "Total            2  108.8\n"
      "Amount                      71.26\n"
      "\n"
      "Business share cannot be worked out: the odometer runs backwards at MILEAGE.TRK:2: "
      "its start 12345.6 is below 12400.0, the end of MILEAGE.TRK:1\n");  // 108.80078 at 0.655
                                                                          // = 71.2645109
  EXPECT_EQ(summary.err, "trekwise: MILEAGE.005: not a regular file\n");
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), log);
  EXPECT_EQ(namesIn(t.folder()), names);

  // The program goes on as if nothing had happened: it still holds the folder and saves.
  t.send("6000124000");
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
  t.send("n");
  ASSERT_TRUE(shows(t, menuScreen()));
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), log + trip("Third"));
  // The words after -- are taken as file names. The third row shows that a new process sees the
  // trip just saved.
  EXPECT_EQ(runCommandIn(t.folder(), {"export", "--", "MILEAGE.TRK"}).out,
            kHeader + row(1, "First") + row(2, "Second") + row(3, "Third"));
}

TEST(Subcommands, AFirstWordThatIsNoSubcommandIsAnErrorAndNothingStarts) {
  testing::TempFolder folder("trekwise-e2e");
  const std::string log = trip("First");
  writeFile(folder.path().string() + "/MILEAGE.TRK", log);
  const std::vector<std::string> names = namesIn(folder.path().string());
  // A misspelt word alone, the same word with an option after it, and an unknown option in first
  // place.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"exprot"}, {"exprot", "--json"}, {"--frobnicate"}}) {
    const CommandRun run = runCommandIn(folder.path().string(), args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Status 2 is also what the program gives when it starts without a terminal, as it would here,
    // so the message has to name the word to show that the word was the reason.
    EXPECT_NE(run.err.find(args[0]), std::string::npos) << run.err;
  }
  EXPECT_EQ(runCommandIn(folder.path().string(), {"exprot"}).err,
            "trekwise: unknown subcommand exprot; the subcommands are export, summary, import and "
            "check (see trekwise --help)\n");
  EXPECT_EQ(readFile(folder.path().string() + "/MILEAGE.TRK"), log);
  EXPECT_EQ(namesIn(folder.path().string()), names);
}

TEST(Subcommands, OutputIntoAFileReplacesItWholeAndNeverALog) {
  testing::TempFolder folder("trekwise-e2e");
  const std::string here = folder.path().string();
  const std::string log = trip("First");
  writeFile(here + "/MILEAGE.TRK", log);
  writeFile(here + "/trips.csv", "old contents\n");
  // The relative name resolves in the test's folder because the child changes to it before the
  // exec.
  const CommandRun exported = runCommandIn(here, {"export", "-o", "trips.csv"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "");
  EXPECT_EQ(readFile(here + "/trips.csv"), kHeader + row(1, "First"));
  // The exact list also shows that no temporary file stays beside the output.
  EXPECT_EQ(namesIn(here), (std::vector<std::string>{"MILEAGE.TRK", "trips.csv"}));

  // The long spelling with = must meet the same refusal to write over a log, and the log is
  // compared afterwards to show it kept its bytes.
  const CommandRun refused = runCommandIn(here, {"summary", "--csv", "--output=MILEAGE.TRK"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "trekwise: summary: MILEAGE.TRK: a log's name; the output never goes into a log\n");
  EXPECT_EQ(readFile(here + "/MILEAGE.TRK"), log);
}

}  // namespace
}  // namespace trek::e2e
