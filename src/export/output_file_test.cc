// The -o FILE of the subcommands and of trekwise-office: a file made or replaced whole, and never
// a log by any name.
#include "export/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "export/export.h"
#include "export/summary.h"
#include "support/export/command_testing.h"
#include "support/store/log_records.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

using testing::folderNames;
using testing::readFile;
using testing::writeFile;

// One record of 10.5 miles, from 1000.0 to 1010.5. The tests use it alone and doubled, so the sums
// they expect are multiples of it.
const std::string kTrip =
    testing::logRecord("Depot", "03-15-2024", "00001000.0", "00001010.5", " 10.5");
// What export gives for a MILEAGE.TRK holding kTrip once. The fixture's MILEAGE.003 adds no lines
// here, though the summary counts its records.
const std::string kCsv =
    "file,record,date,destination,odometer_start,odometer_end,miles\r\n"
    "MILEAGE.TRK,1,2024-03-15,Depot,1000.0,1010.5,10.5\r\n";

// Gives 0 when the name cannot be looked up.
ino_t inodeOf(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The tests use bare file names, which works because the TempFolder member makes its folder the
// current one before SetUp() runs.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile("MILEAGE.TRK", kTrip);
    // The same trip twice makes the second record start at 1000.0, below the first one's end of
    // 1010.5. The summary reports that as an odometer running backwards.
    writeFile("MILEAGE.003", kTrip + kTrip);
  }
  testing::TempFolder folder;
};

TEST_F(OutputFileTest, ANewFileHoldsTheOutputAndNothingElseIsLeft) {
  const auto run = testing::runCommand(runExport, {"-o", "trips.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(readFile("trips.csv"), kCsv);
  // The exact listing also shows that the temporary file was renamed, not copied and left behind.
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"MILEAGE.003", "MILEAGE.TRK", "trips.csv"}));

  const auto summary = testing::runCommand(runSummary, {"--csv", "--output", "sums.csv"});
  EXPECT_EQ(summary.status, 0) << summary.err;
  // Three trips: one from MILEAGE.TRK and two from MILEAGE.003, so 3 x 10.5 = 31.5 miles.
  EXPECT_EQ(readFile("sums.csv"),
            "group,key,trips,miles,amount\r\n"
            "month,2024-03,3,31.5,\r\n"
            "destination,Depot,3,31.5,\r\n"
            "total,,3,31.5,\r\n"
            "share,\"cannot be worked out: the odometer runs backwards at MILEAGE.003:2: its start "
            "1000.0 is below 1010.5, the end of MILEAGE.003:1\",,,\r\n");
}

TEST_F(OutputFileTest, AFileThatExistsIsReplacedWholeKeepingItsPermissions) {
  writeFile("trips.csv", "old\n");
  ::chmod("trips.csv", 0640);
  // A second name for the same inode. Writing into the old file in place would change what this
  // name shows too.
  ASSERT_EQ(::link("trips.csv", "other-name.csv"), 0);
  const ino_t before = inodeOf("trips.csv");
  const auto run = testing::runCommand(runExport, {"-o", "trips.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile("trips.csv"), kCsv);
  // A new file took the name: another name of the old one still holds what it held.
  EXPECT_NE(inodeOf("trips.csv"), before);
  EXPECT_EQ(readFile("other-name.csv"), "old\n");
  struct stat st {};
  ASSERT_EQ(::stat("trips.csv", &st), 0);
  // mkostemp makes the temporary file with 0600, so 0640 can come only from the fchmod in
  // commit().
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(OutputFileTest, ALinkToAFileReplacesTheFileAndStaysALink) {
  std::filesystem::create_directory("reports");
  writeFile("reports/trips.csv", "old\n");
  std::filesystem::create_symlink("reports/trips.csv", "latest.csv");
  // open() resolves the link before it makes the temporary file. A rename over latest.csv itself
  // would leave a regular file where the link was.
  const auto run = testing::runCommand(runExport, {"-o", "latest.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink("latest.csv"));
  EXPECT_EQ(readFile("reports/trips.csv"), kCsv);
  // A device takes the direct path: no temporary file, and commit() skips the fchmod, the fsync
  // and the rename.
  EXPECT_EQ(testing::runCommand(runExport, {"-o", "/dev/null"}).status, 0);
}

TEST_F(OutputFileTest, ALogIsNeverWrittenByAnyNameOrLink) {
  // Not a log's name, so it is refused only when the command also reads it, by comparing device
  // and inode.
  writeFile("old.log", kTrip);
  // open() checks the name as given, and link.csv passes that. It is the stat through the link
  // that finds the log, hence "a log" and not "a log's name".
  std::filesystem::create_symlink("MILEAGE.003", "link.csv");
  ASSERT_EQ(::link("MILEAGE.TRK", "hard.csv"), 0);
  ASSERT_EQ(::link("old.log", "alias.csv"), 0);
  // The first three are refused by their last path component before any stat, so neither
  // MILEAGE.005 nor the folder elsewhere has to exist.
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"-o", "MILEAGE.TRK"}, "MILEAGE.TRK: a log's name; the output never goes into a log"},
      {{"-o", "MILEAGE.005"}, "MILEAGE.005: a log's name; the output never goes into a log"},
      {{"-o", "elsewhere/MILEAGE.SAV"},
       "elsewhere/MILEAGE.SAV: a log's name; the output never goes into a log"},
      {{"-o", "link.csv"}, "link.csv: a log; the output never goes into a log"},
      {{"-o", "hard.csv"}, "hard.csv: a log; the output never goes into a log"},
      {{"-o", "old.log", "old.log"}, "old.log: a log; the output never goes into a log"},
      {{"--output=alias.csv", "--json", "old.log"},
       "alias.csv: a log; the output never goes into a log"},
  };
  // Taken once all the links are made, so a file created by a refused run would show up in the
  // comparison below.
  const std::vector<std::string> names = folderNames();
  for (const auto& c : cases) {
    const auto run = testing::runCommand(runExport, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("trekwise: export: ") + c.line + "\n");
  }
  const auto summary = testing::runCommand(runSummary, {"-o", "link.csv"});
  EXPECT_EQ(summary.err, "trekwise: summary: link.csv: a log; the output never goes into a log\n");
  EXPECT_EQ(folderNames(), names);
  EXPECT_EQ(readFile("MILEAGE.TRK"), kTrip);
  EXPECT_EQ(readFile("MILEAGE.003"), kTrip + kTrip);
  EXPECT_EQ(readFile("old.log"), kTrip);
}

TEST_F(OutputFileTest, AnOutputThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
  writeFile("trips.csv", "old\n");
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which is the
  // "File too large" expected below.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered; with the hard limit kept, the old value can be put back
  // without privileges.
  struct rlimit small = before;
  small.rlim_cur = 40;  // less than the CSV's header
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto run = testing::runCommand(runExport, {"-o", "trips.csv"});
  // The limit goes back before the signal's handling does, so at no point can a write past 40
  // bytes kill the test process.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "trekwise: export: the output could not be written to trips.csv: File too large\n");
  EXPECT_EQ(readFile("trips.csv"), "old\n");
  // The failed commit() calls abandon(), which removes the partly written temporary file.
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"MILEAGE.003", "MILEAGE.TRK", "trips.csv"}));

  // The direct path again: with nothing to rename, the failure shows through the errno the
  // stream's buffer keeps, which commit() reads.
  const auto full = testing::runCommand(runExport, {"-o", "/dev/full"});
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err,
            "trekwise: export: the output could not be written to /dev/full: No space left on "
            "device\n");
}

// A workbook or a PDF: written by its name or its descriptor, and only ever a regular file.

void put(OutputFile& file, const std::string& bytes) {
  // Goes past stream(), so the buffer's error stays 0 and a short write has to be caught here. A
  // failed ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(::write(file.descriptor(), bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

// Keeps the permission bits and drops the file type, to compare with plain octal values.
unsigned modeOf(const std::string& name) {
  struct stat st {};
  ::stat(name.c_str(), &st);
  return st.st_mode & 07777;
}

// Starts with an empty folder, without the logs of the fixture above, so a test can list exactly
// the files it made.
class DocumentOutputTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  std::string whyNot;
};

TEST_F(DocumentOutputTest, ANewFileAppearsOnlyWhenWhole) {
  // Fixed before create(), which works out the mode of a new file from the umask: 0666 & ~022 =
  // 0644, whoever runs the test.
  const mode_t mask = ::umask(022);
  {
    OutputFile file;
    ASSERT_TRUE(file.create("summary.pdf", {}, whyNot)) << whyNot;
    put(file, "the new file");
    // Meanwhile only the temporary file, hidden beside it.
    const auto names = folderNames();
    // A single name means that summary.pdf itself does not exist before commit().
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(".summary.pdf.", 0), 0u) << names[0];
    ASSERT_TRUE(file.commit(whyNot)) << whyNot;
  }
  ::umask(mask);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"summary.pdf"});
  EXPECT_EQ(readFile("summary.pdf"), "the new file");
  EXPECT_EQ(modeOf("summary.pdf"), 0644u);
}

TEST_F(DocumentOutputTest, AnExistingFileIsReplacedWholeWithItsPermissionsOrNotAtAll) {
  writeFile("trips.xlsx", "the old file");
  ASSERT_EQ(::chmod("trips.xlsx", 0640), 0);
  {
    // The block ends the object's life without a commit, so the destructor's abandon() removes the
    // temporary file before the folder is listed.
    OutputFile file;
    ASSERT_TRUE(file.create("trips.xlsx", {}, whyNot)) << whyNot;
    put(file, "half of the new");
  }  // never committed: a failure part way
  EXPECT_EQ(folderNames(), std::vector<std::string>{"trips.xlsx"});
  EXPECT_EQ(readFile("trips.xlsx"), "the old file");

  // Through the descriptor, as the PDF is written, or by the name, as the workbook library
  // writes: a read-only file's permissions come only once the new file is whole.
  const struct {
    unsigned mode;
    bool byName;
  } cases[] = {{0640, false}, {0444, true}};
  for (const auto& c : cases) {
    // The trace prints the mode in decimal: 0640 shows as 416 and 0444 as 292.
    SCOPED_TRACE(c.mode);
    // The second round replaces the file the first one put in place. A read-only target is no
    // obstacle, since a rename needs write permission on the folder, not on the file.
    ASSERT_EQ(::chmod("trips.xlsx", c.mode), 0);
    OutputFile file;
    ASSERT_TRUE(file.create("trips.xlsx", {}, whyNot)) << whyNot;
    const std::string bytes = "the new file, mode " + std::to_string(c.mode);
    if (c.byName) {
      // Opens the temporary file a second time by its name. With 0444 already set, that open would
      // fail for an ordinary user.
      writeFile(file.temporaryName(), bytes);
    } else {
      put(file, bytes);
    }
    ASSERT_TRUE(file.commit(whyNot)) << whyNot;
    EXPECT_EQ(readFile("trips.xlsx"), bytes);
    EXPECT_EQ(modeOf("trips.xlsx"), c.mode);
  }
}

TEST_F(DocumentOutputTest, ALinkStaysAndTheFileItLeadsToIsReplacedInItsOwnFolder) {
  ASSERT_EQ(::mkdir("reports", 0700), 0);
  writeFile("reports/2024.pdf", "the old file");
  ASSERT_EQ(::symlink("reports/2024.pdf", "latest.pdf"), 0);
  OutputFile file;
  ASSERT_TRUE(file.create("latest.pdf", {}, whyNot)) << whyNot;
  // The temporary file sits beside the file the link leads to, because a rename cannot cross file
  // systems. The path is absolute since it comes from realpath.
  EXPECT_EQ(file.temporaryName().find(folder.path().string() + "/reports/.2024.pdf."), 0u)
      << file.temporaryName();
  put(file, "the new file");
  ASSERT_TRUE(file.commit(whyNot)) << whyNot;
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it and report a regular file.
  ASSERT_EQ(::lstat("latest.pdf", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile("reports/2024.pdf"), "the new file");
}

TEST_F(DocumentOutputTest, ALogAFileReadAndWhatIsNoRegularFileAreRefusedUntouched) {
  const std::string log = testing::sampleRecords(1, 3);
  writeFile("MILEAGE.TRK", log);
  writeFile("MILEAGE.003", log);
  // Left out of the files passed to create() below, so rescue.pdf is refused as a log of the
  // current folder, not as a log read.
  writeFile("MILEAGE.S05", log);
  writeFile("trips.log", log);
  // MILEAGE.TRK is also among the files read, but logMatch() tries the folder's logs first, so the
  // reason is "leads to a log".
  ASSERT_EQ(::link("MILEAGE.TRK", "copy.xlsx"), 0);
  ASSERT_EQ(::link("MILEAGE.S05", "rescue.pdf"), 0);
  ASSERT_EQ(::link("trips.log", "again.xlsx"), 0);
  // Unlike open(), create() checks the name the link leads to, so this one is refused as a log's
  // name.
  ASSERT_EQ(::symlink("MILEAGE.003", "march.xlsx"), 0);
  ASSERT_EQ(::symlink("nowhere", "gone.xlsx"), 0);
  // open() would write into a FIFO, but create() refuses it, and from its stat alone, without
  // opening it and waiting for a reader.
  ASSERT_EQ(::mkfifo("pipe.xlsx", 0600), 0);
  ASSERT_EQ(::mkdir("folder.xlsx", 0700), 0);
  const std::vector<std::string> names = folderNames();

  const struct {
    const char* target;
    const char* why;
  } cases[] = {
      {"MILEAGE.TRK", "is a log's name; nothing was written"},
      {"MILEAGE.007", "is a log's name; nothing was written"},  // not there yet, still a log's
      {"march.xlsx", "is a log's name; nothing was written"},
      {"copy.xlsx", "leads to a log; nothing was written"},
      {"rescue.pdf", "leads to a log; nothing was written"},
      {"trips.log", "is trips.log, a log read; nothing was written"},
      {"again.xlsx", "is trips.log, a log read; nothing was written"},
      {"pipe.xlsx", "is not a regular file; nothing was written"},
      {"folder.xlsx", "is not a regular file; nothing was written"},
      {"gone.xlsx", "is a link that leads nowhere: No such file or directory"},
      {"missing/out.xlsx", "no file can be made beside it: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    OutputFile file;
    EXPECT_FALSE(file.create(c.target, {"MILEAGE.TRK", "trips.log"}, whyNot));
    EXPECT_EQ(whyNot, c.why);
    // Checked while file is still alive, so its destructor cannot have tidied anything away: a
    // refusal makes no temporary file at all.
    EXPECT_EQ(folderNames(), names);
  }
  for (const char* name : {"MILEAGE.TRK", "MILEAGE.003", "MILEAGE.S05", "trips.log"}) {
    EXPECT_EQ(readFile(name), log) << name;
  }
}

}  // namespace
}  // namespace trek
