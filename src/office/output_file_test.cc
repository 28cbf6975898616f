// The file of -o: in place only once whole, never a log, permissions kept, links followed.
#include "office/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/store/log_records.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

using testing::folderNames;
using testing::readFile;
using testing::writeFile;

// Takes DocumentFile through create, write and commit in a temporary folder and looks at names,
// contents and permissions after each stage. Leaving a scope without commit stands for a failure
// part way, since the destructor then removes the temporary file. The refusals are tried against
// one folder full of links and special files, which must come out unchanged, and the log names are
// tested on their own.
void put(DocumentFile& file, const std::string& bytes) {
  // A failed assertion returns from this helper only, not from the test that called it.
  ASSERT_EQ(::write(file.descriptor(), bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

unsigned modeOf(const std::string& name) {
  // Zeroed first, so a file that cannot be found gives mode 0 and fails the comparison.
  struct stat st {};
  ::stat(name.c_str(), &st);
  return st.st_mode & 07777;
}

class OutputFileTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  std::string whyNot;
};

TEST_F(OutputFileTest, ANewFileAppearsOnlyWhenWhole) {
  // The permissions of a new file depend on the mask, so it is fixed before create reads it: 0666
  // without 022 is 0644.
  const mode_t mask = ::umask(022);
  {
    DocumentFile file;
    ASSERT_TRUE(file.create("summary.pdf", {}, whyNot)) << whyNot;
    put(file, "the new file");
    // Meanwhile only the temporary file, hidden beside it.
    const auto names = folderNames();
    // Ends the test if the count is wrong, because names[0] is read next.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(".summary.pdf.", 0), 0u) << names[0];
    ASSERT_TRUE(file.commit(whyNot)) << whyNot;
  }
  ::umask(mask);
  // Checked after the block, so this also shows that the destructor leaves a committed file alone.
  EXPECT_EQ(folderNames(), std::vector<std::string>{"summary.pdf"});
  EXPECT_EQ(readFile("summary.pdf"), "the new file");
  EXPECT_EQ(modeOf("summary.pdf"), 0644u);
}

TEST_F(OutputFileTest, AnExistingFileIsReplacedWholeWithItsPermissionsOrNotAtAll) {
  writeFile("trips.xlsx", "the old file");
  // 0640 differs from the 0644 that a new file gets under the common mask, so kept permissions can
  // be told from fresh ones.
  ASSERT_EQ(::chmod("trips.xlsx", 0640), 0);
  {
    DocumentFile file;
    ASSERT_TRUE(file.create("trips.xlsx", {}, whyNot)) << whyNot;
    put(file, "half of the new");
  }  // never committed: a failure part way
  EXPECT_EQ(folderNames(), std::vector<std::string>{"trips.xlsx"});
  EXPECT_EQ(readFile("trips.xlsx"), "the old file");

  DocumentFile file;
  ASSERT_TRUE(file.create("trips.xlsx", {}, whyNot)) << whyNot;
  put(file, "the new file");
  ASSERT_TRUE(file.commit(whyNot)) << whyNot;
  EXPECT_EQ(readFile("trips.xlsx"), "the new file");
  EXPECT_EQ(modeOf("trips.xlsx"), 0640u);
}

TEST_F(OutputFileTest, ALinkStaysAndTheFileItLeadsToIsReplacedInItsOwnFolder) {
  // A folder of its own for the real file, so that a temporary file made beside the link would be
  // noticed.
  ASSERT_EQ(::mkdir("reports", 0700), 0);
  writeFile("reports/2024.pdf", "the old file");
  ASSERT_EQ(::symlink("reports/2024.pdf", "latest.pdf"), 0);
  DocumentFile file;
  ASSERT_TRUE(file.create("latest.pdf", {}, whyNot)) << whyNot;
  // The name is absolute, as resolving the link makes it so, and only its start is compared
  // because the ending is random.
  EXPECT_EQ(file.temporaryName().find(folder.path().string() + "/reports/.2024.pdf."), 0u)
      << file.temporaryName();
  put(file, "the new file");
  ASSERT_TRUE(file.commit(whyNot)) << whyNot;
  struct stat st {};
  ASSERT_EQ(::lstat("latest.pdf", &st), 0);
  // A rename over the link itself would have left a regular file here.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile("reports/2024.pdf"), "the new file");
}

TEST_F(OutputFileTest, ALogAFileReadAndWhatIsNoRegularFileAreRefusedUntouched) {
  const std::string log = testing::sampleRecords(1, 3);
  writeFile("MILEAGE.TRK", log);
  writeFile("MILEAGE.003", log);
  writeFile("MILEAGE.S05", log);
  writeFile("trips.log", log);
  // Hard links have harmless names and are regular files, so only the comparison of device and
  // inode can catch these three.
  ASSERT_EQ(::link("MILEAGE.TRK", "copy.xlsx"), 0);
  ASSERT_EQ(::link("MILEAGE.S05", "rescue.pdf"), 0);
  ASSERT_EQ(::link("trips.log", "again.xlsx"), 0);
  ASSERT_EQ(::symlink("MILEAGE.003", "march.xlsx"), 0);
  ASSERT_EQ(::symlink("nowhere", "gone.xlsx"), 0);
  ASSERT_EQ(::mkfifo("pipe.xlsx", 0600), 0);
  ASSERT_EQ(::mkdir("folder.xlsx", 0700), 0);
  // Listed after the last link and folder is made, as each refusal must leave exactly these names.
  const std::vector<std::string> names = folderNames();

  // The order of the checks decides the reason: copy.xlsx is both a log and a file read, and is
  // reported as a log. missing/out.xlsx passes as a new file and fails only when the temporary
  // file is to be made.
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
    DocumentFile file;
    EXPECT_FALSE(file.create(c.target, {"MILEAGE.TRK", "trips.log"}, whyNot));
    EXPECT_EQ(whyNot, c.why);
    EXPECT_EQ(folderNames(), names);
  }
  // The hard links share these files' contents, so reading the four originals covers the links as
  // well.
  for (const char* name : {"MILEAGE.TRK", "MILEAGE.003", "MILEAGE.S05", "trips.log"}) {
    EXPECT_EQ(readFile(name), log) << name;
  }
}

TEST(LogNames, TheOpenMonthTheClosedMonthsAndTheRescueLogs) {
  for (const char* name :
       {"MILEAGE.TRK", "MILEAGE.001", "MILEAGE.012", "MILEAGE.SAV", "MILEAGE.S01", "MILEAGE.S99"}) {
    EXPECT_TRUE(isLogName(name)) << name;
  }
  // Near misses, one rule each: month 13, rescue number 00, lower case, a digit too many or too
  // few, and text before or after a valid name.
  for (const char* name :
       {"MILEAGE.000", "MILEAGE.013", "MILEAGE.S00", "MILEAGE.trk", "MILEAGE.0011", "MILEAGE.S1",
        "XMILEAGE.TRK", "MILEAGE.TRK.xlsx", "mileage.001", "MILEAGE."}) {
    EXPECT_FALSE(isLogName(name)) << name;
  }
}

}  // namespace
}  // namespace trek
