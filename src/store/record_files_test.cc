// The real record files, the open's fallbacks and the names on the disk.
#include "store/record_files.h"

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "store/file_failures.h"
#include "support/store/store_testing.h"

namespace trek {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::writeFile;

// Checks the POSIX record files against real files in a fresh temporary folder, then the access
// fallback of openRecordFile() and the name mapping of diskFileName(). The fixture adds nothing to
// StoreTest, which supplies the folder and the posix object that the tests call directly. Only the
// fallback test goes through the installed record files, because openRecordFile() takes none as an
// argument. Results are compared with the bytes on the disk as well as with return values, so a
// call that reports success but stores the wrong thing still fails.
class RecordFilesTest : public testing::StoreTest {};

TEST_F(RecordFilesTest, PosixFilesReadPastTheEndAsZeroAndWriteEachRunAtItsPlace) {
  writeFile("LOG", std::string(74, 'a') + "bc");
  bool created = true;
  FileHandle f = kNoFile;
  ASSERT_EQ(posix.open("LOG", Access::ReadWrite, created, f), 0);
  EXPECT_FALSE(created);
  int64_t bytes = 0;
  EXPECT_EQ(posix.length(f, bytes), 0);
  EXPECT_EQ(bytes, 76);
  char records[3 * 74];
  int done = 0;
  // The file holds 76 bytes: record 1 whole, two bytes of record 2 and nothing of record 3.
  // Reading past the end is no failure, so done is still 3 and the other 72 + 74 bytes come back
  // as zeros.
  EXPECT_EQ(posix.readRecords(f, 1, 3, records, done), 0);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(std::string(records, 3 * 74),
            std::string(74, 'a') + "bc" + std::string(72, '\0') + std::string(74, '\0'));
  EXPECT_EQ(posix.readRecords(f, 5, 1, records, done), 0);
  EXPECT_EQ(std::string(records, 74), std::string(74, '\0'));
  const std::string run = std::string(74, 'y') + std::string(74, 'z');
  // Record 3 starts at byte (3 - 1) x 74 = 148, while the file ends at 76. The gap of 72 bytes
  // must read as zeros afterwards, which completes record 2.
  EXPECT_EQ(posix.writeRecords(f, 3, 2, run.data(), done), 0);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(posix.sync(f), 0);
  EXPECT_EQ(posix.syncFolder("."), 0);
  EXPECT_EQ(posix.close(f), 0);
  EXPECT_EQ(readFile("LOG"), std::string(74, 'a') + "bc" + std::string(72, '\0') + run);
}

TEST_F(RecordFilesTest, PosixOpenCreatesAMissingFileEmptyWithEachAccess) {
  for (Access a : {Access::ReadWrite, Access::WriteOnly, Access::ReadOnly}) {
    // Each pass needs the name to be missing; the file left by the pass before would make created
    // false.
    std::filesystem::remove("NEW");
    bool created = false;
    FileHandle f = kNoFile;
    ASSERT_EQ(posix.open("NEW", a, created, f), 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(posix.close(f), 0);
    EXPECT_TRUE(fileExists("NEW"));
    EXPECT_EQ(readFile("NEW"), "");
  }
  // NEW is still there from the last pass. Starting from true shows that the open itself sets
  // created to false.
  bool created = true;
  FileHandle f = kNoFile;
  ASSERT_EQ(posix.open("NEW", Access::ReadOnly, created, f), 0);
  EXPECT_FALSE(created);
  char record[74] = {};
  int done = 1;
  // The descriptor was opened for reading only, so the write is refused before any record is
  // stored; done starts at 1 to show that it is set back to 0.
  EXPECT_EQ(posix.writeRecords(f, 1, 1, record, done), EBADF);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(posix.close(f), 0);
  EXPECT_EQ(posix.open("no-such-folder/NEW", Access::ReadWrite, created, f), ENOENT);
  EXPECT_FALSE(created);
}

// A file opened to be read only where it exists is never made; a new file is
// never one that exists, not even a link that leads nowhere.
TEST_F(RecordFilesTest, PosixOpenOfAnExistingOrANewFileNeverMakesOrReplacesTheWrongOne) {
  bool created = true;
  FileHandle f = kNoFile;
  EXPECT_EQ(posix.open("MISSING", Access::ReadExisting, created, f), ENOENT);
  EXPECT_FALSE(fileExists("MISSING"));
  writeFile("THERE", "kept");
  std::filesystem::create_symlink("NOWHERE", "DANGLING");
  for (const char* taken : {"THERE", "DANGLING"}) {
    EXPECT_EQ(posix.open(taken, Access::NewFile, created, f), EEXIST) << taken;
    EXPECT_EQ(f, kNoFile);
  }
  EXPECT_EQ(readFile("THERE"), "kept");
  // An open that followed the dangling link would have made its target here.
  EXPECT_FALSE(fileExists("NOWHERE"));
  ASSERT_EQ(posix.open("FRESH", Access::NewFile, created, f), 0);
  EXPECT_TRUE(created);
  const std::string run = std::string(74, 'n') + std::string(74, 'm');
  int done = 0;
  EXPECT_EQ(posix.writeRecords(f, 1, 2, run.data(), done), 0);
  // A cut never makes a file longer.
  EXPECT_EQ(posix.cutTo(f, 500), 0);
  EXPECT_EQ(readFile("FRESH").size(), 148u);
  // From 148 bytes to 74: the second record goes and the first stays as it was.
  EXPECT_EQ(posix.cutTo(f, 74), 0);
  EXPECT_EQ(posix.close(f), 0);
  EXPECT_EQ(readFile("FRESH"), std::string(74, 'n'));
  EXPECT_EQ(posix.remove("FRESH"), 0);
  EXPECT_FALSE(fileExists("FRESH"));
  EXPECT_EQ(posix.remove("FRESH"), ENOENT);
}

// Two files open at once: each handle reads and writes its own.
TEST_F(RecordFilesTest, TwoOpenFilesAreKeptApart) {
  writeFile("ONE", std::string(74, '1'));
  writeFile("TWO", std::string(74, '2'));
  bool created = false;
  FileHandle one = kNoFile;
  FileHandle two = kNoFile;
  ASSERT_EQ(posix.open("ONE", Access::ReadWrite, created, one), 0);
  ASSERT_EQ(posix.open("TWO", Access::ReadWrite, created, two), 0);
  ASSERT_NE(one, two);
  char record[74];
  int done = 0;
  ASSERT_EQ(posix.readRecords(two, 1, 1, record, done), 0);
  EXPECT_EQ(std::string(record, 74), std::string(74, '2'));
  // Writes what was read from TWO into ONE as record 2, so handles mixed up in either call would
  // show in the bytes of the files.
  ASSERT_EQ(posix.writeRecords(one, 2, 1, record, done), 0);
  EXPECT_EQ(posix.close(one), 0);
  EXPECT_EQ(posix.close(two), 0);
  EXPECT_EQ(readFile("ONE"), std::string(74, '1') + std::string(74, '2'));
  EXPECT_EQ(readFile("TWO"), std::string(74, '2'));
}

/// Under a file size limit of 100 bytes a run of two records can store only
/// 26 bytes of its second; exits 0 when that write is a Disk Full after one
/// whole record.
[[noreturn]] void writePastASizeLimit() {
  // A write beyond the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
  // lets the write return an error that can be looked at.
  std::signal(SIGXFSZ, SIG_IGN);
  // Both the soft and the hard limit are lowered, for the whole process, so this must run in a
  // child process and not in the test program itself.
  const rlimit limit{100, 100};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  PosixRecordFiles files;
  const std::string run(2 * 74, 'r');
  bool created = false;
  int done = -1;
  FileHandle f = kNoFile;
  const bool opened = files.open("LIMITED", Access::ReadWrite, created, f) == 0;
  const int error = files.writeRecords(f, 1, 2, run.data(), done);
  // Ends the child at once, with no exit handlers run; the exit code is all it passes to the
  // parent, and LIMITED stays on the disk to be measured.
  std::_Exit(
      opened && done == 1 && failureKind(FileOp::Write, error) == FileErrorKind::DiskFull ? 0 : 1);
}

TEST_F(RecordFilesTest, WriteThatStoresPartOfItsRecordIsDiskFull) {
  EXPECT_EXIT(writePastASizeLimit(), ::testing::ExitedWithCode(0), "");
  // 74 bytes of the first record and 26 of the second: the part stored before the limit is not
  // taken back.
  EXPECT_EQ(readFile("LIMITED").size(), 100u);
}

TEST_F(RecordFilesTest, RenameNeverReplacesAFile) {
  using Rename = int (*)(PosixRecordFiles&, const std::string&, const std::string&);
  // Lambdas without captures convert to plain function pointers, so the member function and the
  // static one can run through the same checks.
  const Rename ways[] = {
      [](PosixRecordFiles& f, const std::string& a, const std::string& b) {
        return f.rename(a, b);
      },
      [](PosixRecordFiles&, const std::string& a, const std::string& b) {
        return PosixRecordFiles::renameByLink(a, b);
      },
  };
  for (Rename rename : ways) {
    writeFile("FROM", "old log");
    writeFile("TAKEN", "closed month");
    EXPECT_EQ(rename(posix, "FROM", "TAKEN"), EEXIST);
    EXPECT_EQ(readFile("FROM"), "old log");
    EXPECT_EQ(readFile("TAKEN"), "closed month");
    EXPECT_EQ(rename(posix, "MISSING", "FREE"), ENOENT);
    EXPECT_EQ(rename(posix, "FROM", "FREE"), 0);
    EXPECT_FALSE(fileExists("FROM"));
    EXPECT_EQ(readFile("FREE"), "old log");
    // The second way needs FREE to be unused again; FROM and TAKEN are written anew at the top of
    // the loop.
    std::filesystem::remove("FREE");
  }
}

TEST_F(RecordFilesTest, OpenFallsBackToWriteOnlyThenReadOnlyWhenAccessIsRefused) {
  struct Case {
    int error;
    int refused;   // how many opens fail with error
    int result;    // what openRecordFile returns
    int opens;     // opens asked for
    bool canRead;  // what the open file then allows
    bool canWrite;
  };
  // With EACCES once, the read-write open fails and the write-only one succeeds: 2 opens, no
  // reading. With EROFS three times every access is refused and the error comes back. ENOMEDIUM
  // and EBUSY are not about access: a second open would succeed here, so a count of 1 proves that
  // none was tried.
  const Case cases[] = {
      {EACCES, 0, 0, 1, true, true},
      {EACCES, 1, 0, 2, false, true},
      {EPERM, 2, 0, 3, true, false},
      {EROFS, 3, EROFS, 3, false, false},
      {ENOMEDIUM, 1, ENOMEDIUM, 1, false, false},
      {EBUSY, 1, EBUSY, 1, false, false},
  };
  writeFile("LOG", std::string(74, 'a'));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.error << " x" << c.refused);
    // A new object for each case starts with no failures planned and its count of opens at zero.
    FaultyRecordFiles files(posix);
    useRecordFiles(&files);
    if (c.refused > 0) files.fail(FileOp::Open, 1, c.error, c.refused);
    bool created = true;
    FileHandle f = kNoFile;
    EXPECT_EQ(openRecordFile("LOG", created, f), c.result);
    EXPECT_FALSE(created);
    EXPECT_EQ(files.calls(FileOp::Open), c.opens);
    if (c.result != 0) continue;
    // The buffer starts with the bytes LOG already holds, so a write that is allowed leaves the
    // file the same for the next case and for the check at the end.
    std::string same(74, 'a');
    char* record = same.data();
    int done = 0;
    EXPECT_EQ(files.readRecords(f, 1, 1, record, done) == 0, c.canRead);
    EXPECT_EQ(files.writeRecords(f, 1, 1, record, done) == 0, c.canWrite);
    EXPECT_EQ(files.close(f), 0);
  }
  // The record files installed last were local to the loop and are gone; the fixture's own must be
  // back before anything else uses the seam.
  useRecordFiles(&faulty);
  EXPECT_EQ(readFile("LOG"), std::string(74, 'a'));
}

TEST(DiskFileName, StaysInTheFolderWithAThreeCharacterExtension) {
  struct Case {
    std::string name;
    bool ok;
    std::string onDisk;
  };
  // The extension starts at the first dot, so "1.234" is cut to "1.2". The cut counts characters
  // before they become UTF-8: four codes E1 are cut to three, which take six bytes. The name with
  // a zero code is given its length, 10, since a plain literal would end at the zero.
  const Case cases[] = {
      {"MILEAGE.TRK", true, "MILEAGE.TRK"},
      {"MILEAGE.003", true, "MILEAGE.003"},
      {"MILEAGE.0", true, "MILEAGE.0"},
      {"MILEAGE.13", true, "MILEAGE.13"},
      {"MILEAGE.1234", true, "MILEAGE.123"},
      {"MILEAGE.1.234", true, "MILEAGE.1.2"},
      {"MILEAGE...", true, "MILEAGE..."},
      {"MILEAGE.0\x81", true, "MILEAGE.0\xC3\xBC"},                            // u with diaeresis
      {"MILEAGE.\xE1\xE1\xE1\xE1", true, "MILEAGE.\xC3\x9F\xC3\x9F\xC3\x9F"},  // sharp s
      {"MILEAGE.1/2", false, ""},
      {"MILEAGE./", false, ""},
      {"MILEAGE.123/", false, ""},  // a "/" past the third character too
      {"MILEAGE.3\b4", false, ""},
      {"MILEAGE.\x1b", false, ""},
      {"MILEAGE.\x7f", false, ""},
      {std::string("MILEAGE.\0H", 10), false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string onDisk;
    EXPECT_EQ(diskFileName(c.name, onDisk), c.ok) << c.name;
    // For a refused name only the result is checked; what onDisk then holds is left open.
    if (c.ok) {
      EXPECT_EQ(onDisk, c.onDisk) << c.name;
    }
  }
}

}  // namespace
}  // namespace trek
