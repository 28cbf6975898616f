// Replacing a log by the table: the backup, the lock, the order of the syncs, and every step
// failing in turn.
#include "export/log_swap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "store/trip_table.h"
#include "support/export/faulty_log_names.h"
#include "support/store/faulty_record_files.h"
#include "support/store/log_records.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

using testing::fileExists;
using testing::folderNames;
using testing::logRecord;
using testing::readFile;
using testing::writeFile;
using Call = FaultyLogNames::Call;

/// The old log: two whole records and a partial one, which a backup keeps as it is.
const std::string kOldLog = logRecord("Old One", "03-01-2024", "00000100.0", "00000110.0", " 10") +
                            logRecord("Old Two", "03-02-2024", "00000110.0", "00000120.0", " 10") +
                            "Partial";

/// The record files, noting each call (each record of a run) as it is made.
class NotingFiles : public FaultyRecordFiles {
 public:
  NotingFiles(RecordFiles& inner, std::vector<std::string>& notes)
      : FaultyRecordFiles(inner), notes_(notes) {}
  /// Called with each call before it goes on (or fails).
  std::function<void(FileOp)> onCall;

 protected:
  int before(FileOp op) override {
    static const char* const kNames[kFileOps] = {"open",   "length", "read",   "write",
                                                 "cut",    "sync",   "folder", "close",
                                                 "rename", "remove", "lock",   "identify"};
    notes_.push_back(kNames[static_cast<size_t>(op)]);
    if (onCall) onCall(op);
    return FaultyRecordFiles::before(op);
  }

 private:
  std::vector<std::string>& notes_;
};

/// Each test in a fresh folder, with the table holding the new log's trips.
class LogSwapTest : public ::testing::Test {
 protected:
  LogSwapTest() : files(posix, notes), names(posixNames) {}
  void SetUp() override {
    resetTripTable();
    useRecordFiles(&files);
    useLogNames(&names);
    names.beforeCall = [this](Call call, const std::string&, const std::string&) {
      notes.push_back(call == Call::Link ? "link" : call == Call::Replace ? "replace" : "look");
    };
    for (int n = 1; n <= 3; ++n) {
      tripTable.setRecord(n, {"New " + std::to_string(n), "04-0" + std::to_string(n) + "-2024",
                              "00000200.0", "00000201.5", " 1.5"});
    }
    recordCount = 3;
  }
  void TearDown() override {
    useRecordFiles(nullptr);
    useLogNames(nullptr);
    resetTripTable();
  }

  static std::string newLog() {
    std::string bytes;
    for (int n = 1; n <= 3; ++n) {
      bytes += logRecord("New " + std::to_string(n), "04-0" + std::to_string(n) + "-2024",
                         "00000200.0", "00000201.5", " 1.5");
    }
    return bytes;
  }

  /// Where in the notes a call first comes from the nth of it on; -1 when never.
  long noted(const std::string& call, int nth = 1) const {
    int seen = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
      if (notes[i] == call && ++seen == nth) return static_cast<long>(i);
    }
    return -1;
  }

  testing::TempFolder folder{"trek-swap"};
  std::vector<std::string> notes;
  PosixRecordFiles posix;
  NotingFiles files;
  PosixLogNames posixNames;
  FaultyLogNames names;
};

TEST_F(LogSwapTest, TheOldLogIsKeptByALinkAndTheNewOneTakesItsPlaceAfterEverySync) {
  writeFile("MILEAGE.TRK", kOldLog);
  struct stat before {};
  ASSERT_EQ(::stat("MILEAGE.TRK", &before), 0);

  const LogSwap swap = swapInTable("MILEAGE.TRK", false);
  ASSERT_TRUE(swap.done) << swap.whyNot;
  EXPECT_EQ(swap.backup, "MILEAGE.B01");
  EXPECT_EQ(swap.folderUnsynced, "");
  EXPECT_EQ(readFile("MILEAGE.TRK"), newLog());
  EXPECT_EQ(readFile("MILEAGE.B01"), kOldLog);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"MILEAGE.B01", "MILEAGE.TRK"}));
  struct stat kept {};
  ASSERT_EQ(::stat("MILEAGE.B01", &kept), 0);
  EXPECT_EQ(kept.st_ino, before.st_ino) << "the old log itself, not a copy";

  // The lock is taken before anything is written; the new log is on the disk before the old one
  // gets its second name, and that name before the rename; the rename's name is synced last.
  EXPECT_LT(noted("lock"), noted("write"));
  EXPECT_LT(noted("write"), noted("sync"));
  EXPECT_LT(noted("sync"), noted("link"));
  EXPECT_LT(noted("link"), noted("folder"));
  EXPECT_LT(noted("folder"), noted("replace"));
  EXPECT_LT(noted("replace"), noted("folder", 2));
  EXPECT_EQ(noted("folder", 3), -1);
  EXPECT_EQ(files.calls(FileOp::Open), files.calls(FileOp::Close)) << "every file is closed";
}

TEST_F(LogSwapTest, TheNewLogKeepsThePermissionsOfTheOldOne) {
  for (const mode_t mode : {0600, 0640, 0444}) {
    std::filesystem::remove("MILEAGE.B01");
    writeFile("MILEAGE.TRK", kOldLog);
    ASSERT_EQ(::chmod("MILEAGE.TRK", mode), 0);
    ASSERT_TRUE(swapInTable("MILEAGE.TRK", false).done);
    struct stat st {};
    ASSERT_EQ(::stat("MILEAGE.TRK", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(readFile("MILEAGE.TRK"), newLog());
    ::chmod("MILEAGE.TRK", 0600);
  }
}

TEST_F(LogSwapTest, TheFirstFreeBackupNameIsTaken) {
  writeFile("MILEAGE.TRK", kOldLog);
  writeFile("MILEAGE.B01", "kept before");
  ASSERT_EQ(::symlink("nowhere", "MILEAGE.B02"), 0);  // a link that leads nowhere is a name too
  ASSERT_EQ(::mkdir("MILEAGE.B03", 0700), 0);

  const LogSwap dry = swapInTable("MILEAGE.TRK", true);
  EXPECT_TRUE(dry.done);
  EXPECT_EQ(dry.backup, "MILEAGE.B04");
  EXPECT_EQ(readFile("MILEAGE.TRK"), kOldLog);
  EXPECT_FALSE(fileExists("MILEAGE.B04"));

  const LogSwap swap = swapInTable("MILEAGE.TRK", false);
  ASSERT_TRUE(swap.done) << swap.whyNot;
  EXPECT_EQ(swap.backup, "MILEAGE.B04");
  EXPECT_EQ(readFile("MILEAGE.B04"), kOldLog);
  EXPECT_EQ(readFile("MILEAGE.B01"), "kept before");

  // Every name taken: nothing is replaced.
  for (int n = 5; n <= kBackupNames; ++n) writeFile(backupName(n), "");
  const std::vector<std::string> names = folderNames();
  for (bool dryRun : {true, false}) {
    const LogSwap full = swapInTable("MILEAGE.TRK", dryRun);
    EXPECT_FALSE(full.done);
    EXPECT_EQ(full.whyNot, "has no free backup name: MILEAGE.B01 to MILEAGE.B99 are all taken");
    EXPECT_EQ(readFile("MILEAGE.TRK"), newLog());
    EXPECT_EQ(folderNames(), names);
  }
}

TEST_F(LogSwapTest, WithoutAnOldLogTheNewOneIsMadeAndNothingIsReplaced) {
  const LogSwap dry = swapInTable("MILEAGE.003", true);
  EXPECT_TRUE(dry.done);
  EXPECT_EQ(dry.backup, "");
  EXPECT_TRUE(folderNames().empty());

  const LogSwap swap = swapInTable("MILEAGE.003", false);
  ASSERT_TRUE(swap.done) << swap.whyNot;
  EXPECT_EQ(swap.backup, "");
  EXPECT_EQ(readFile("MILEAGE.003"), newLog());
  EXPECT_EQ(folderNames(), std::vector<std::string>{"MILEAGE.003"});
  EXPECT_EQ(names.calls(Call::Replace), 0);
}

TEST_F(LogSwapTest, ALogMadeMeanwhileWhereThereWasNoneIsNotReplaced) {
  // No log when the swap looks; one made by a copy of the program starting up before the rename.
  files.onCall = [](FileOp op) {
    if (op == FileOp::Open && !fileExists("MILEAGE.TRK")) writeFile("MILEAGE.TRK", "a copy's log");
  };
  const LogSwap swap = swapInTable("MILEAGE.TRK", false);
  EXPECT_FALSE(swap.done);
  EXPECT_EQ(swap.whyNot, "was made by something else while the import ran");
  EXPECT_EQ(readFile("MILEAGE.TRK"), "a copy's log");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"MILEAGE.TRK"});
}

TEST_F(LogSwapTest, ALogAnotherCopyHoldsIsLeftAlone) {
  writeFile("MILEAGE.TRK", kOldLog);
  const int other = ::open("MILEAGE.TRK", O_RDWR);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  for (bool dryRun : {true, false}) {
    const LogSwap swap = swapInTable("MILEAGE.TRK", dryRun);
    EXPECT_FALSE(swap.done);
    EXPECT_TRUE(swap.inUse);
    EXPECT_EQ(swap.whyNot, "is in use by another copy of the program");
    EXPECT_EQ(readFile("MILEAGE.TRK"), kOldLog);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"MILEAGE.TRK"});
  }
  ::close(other);
  // The swap lets its own lock go, done or not.
  ASSERT_TRUE(swapInTable("MILEAGE.TRK", false).done);
  const int after = ::open("MILEAGE.B01", O_RDONLY);
  EXPECT_EQ(::flock(after, LOCK_EX | LOCK_NB), 0);
  ::close(after);
}

TEST_F(LogSwapTest, OnlyARegularFileOfItsOwnNameIsReplaced) {
  ASSERT_EQ(::mkdir("elsewhere", 0700), 0);
  writeFile("elsewhere/log", kOldLog);
  const struct {
    const char* what;
    std::function<void()> make;
    const char* whyNot;
  } cases[] = {
      {"a symbolic link", [] { ASSERT_EQ(::symlink("elsewhere/log", "MILEAGE.TRK"), 0); },
       "is a symbolic link; import into the file it leads to, in its own folder"},
      {"a folder", [] { ASSERT_EQ(::mkdir("MILEAGE.TRK", 0700), 0); }, "is not a regular file"},
      {"a FIFO nobody writes to", [] { ASSERT_EQ(::mkfifo("MILEAGE.TRK", 0600), 0); },
       "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const std::vector<std::string> names = folderNames();
    const LogSwap swap = swapInTable("MILEAGE.TRK", false);
    EXPECT_FALSE(swap.done);
    EXPECT_EQ(swap.whyNot, c.whyNot);
    EXPECT_EQ(folderNames(), names);
    EXPECT_EQ(readFile("elsewhere/log"), kOldLog);
    std::filesystem::remove("MILEAGE.TRK");
  }
}

TEST_F(LogSwapTest, WithoutHardLinksTheOldLogIsCopiedWholeAndSynced) {
  writeFile("MILEAGE.TRK", kOldLog);
  names.fail(Call::Link, 1, EPERM);
  const LogSwap swap = swapInTable("MILEAGE.TRK", false);
  ASSERT_TRUE(swap.done) << swap.whyNot;
  EXPECT_EQ(swap.backup, "MILEAGE.B01");
  EXPECT_EQ(readFile("MILEAGE.B01"), kOldLog) << "the partial record too, byte for byte";
  EXPECT_EQ(readFile("MILEAGE.TRK"), newLog());
  EXPECT_EQ(names.calls(Call::Link), 1);
  // The copy is on the disk, and its name, before the rename.
  EXPECT_LT(noted("sync", 2), noted("folder"));
  EXPECT_LT(noted("folder"), noted("replace"));

  // A copy that fails part way is removed again, and the log stays as it was.
  for (const FileOp op : {FileOp::Read, FileOp::Write, FileOp::Cut, FileOp::Sync}) {
    SCOPED_TRACE(static_cast<int>(op));
    std::vector<std::string> moreNotes;
    NotingFiles faulty(posix, moreNotes);
    FaultyLogNames noLinks(posixNames);
    noLinks.fail(Call::Link, 1, EOPNOTSUPP);
    // The new log takes three writes and one sync first; the copy's come after them.
    faulty.fail(op, op == FileOp::Write ? 4 : op == FileOp::Sync ? 2 : 1, EIO);
    useRecordFiles(&faulty);
    useLogNames(&noLinks);
    std::filesystem::remove("MILEAGE.B01");
    writeFile("MILEAGE.TRK", kOldLog);
    const LogSwap failed = swapInTable("MILEAGE.TRK", false);
    EXPECT_FALSE(failed.done);
    EXPECT_EQ(failed.whyNot, std::string("cannot be kept as MILEAGE.B01: ") + std::strerror(EIO));
    EXPECT_EQ(readFile("MILEAGE.TRK"), kOldLog);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"MILEAGE.TRK"});
  }
}

TEST_F(LogSwapTest, ALogReplacedWhileTheSwapRunsIsNotTakenForTheOldOne) {
  writeFile("MILEAGE.TRK", kOldLog);
  names.beforeCall = [](Call call, const std::string&, const std::string&) {
    if (call == Call::Link) {
      writeFile("other", "put there by something else");
      std::rename("other", "MILEAGE.TRK");
    }
  };
  const LogSwap swap = swapInTable("MILEAGE.TRK", false);
  EXPECT_FALSE(swap.done);
  EXPECT_EQ(swap.whyNot, "was replaced while the import ran");
  EXPECT_EQ(readFile("MILEAGE.TRK"), "put there by something else");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"MILEAGE.TRK"});
}

/// The calls of one swap, in order: a record-file operation or a log-names call, and which of
/// its kind it is.
struct Step {
  bool recordFiles;
  int kind;
  int nth;
};

TEST_F(LogSwapTest, WhicheverStepFailsTheLogIsTheOldOneOrTheNewOne) {
  writeFile("MILEAGE.TRK", kOldLog);
  std::vector<Step> steps;
  {
    std::array<int, kFileOps> fileCalls{};
    std::array<int, 3> nameCalls{};
    std::vector<std::string> unused;
    NotingFiles counting(posix, unused);
    counting.onCall = [&](FileOp op) {
      steps.push_back({true, static_cast<int>(op), ++fileCalls[static_cast<size_t>(op)]});
    };
    FaultyLogNames countingNames(posixNames);
    countingNames.beforeCall = [&](Call call, const std::string&, const std::string&) {
      steps.push_back({false, static_cast<int>(call), ++nameCalls[static_cast<size_t>(call)]});
    };
    useRecordFiles(&counting);
    useLogNames(&countingNames);
    ASSERT_TRUE(swapInTable("MILEAGE.TRK", false).done);
  }
  ASSERT_GT(steps.size(), 10u);

  for (const Step& step : steps) {
    SCOPED_TRACE((step.recordFiles ? "record files op " : "log names call ") +
                 std::to_string(step.kind) + ", call " + std::to_string(step.nth));
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      std::filesystem::remove_all(e.path());
    }
    writeFile("MILEAGE.TRK", kOldLog);
    std::vector<std::string> unused;
    NotingFiles faulty(posix, unused);
    FaultyLogNames faultyNames(posixNames);
    if (step.recordFiles) {
      faulty.fail(static_cast<FileOp>(step.kind), step.nth, EIO);
    } else {
      faultyNames.fail(static_cast<Call>(step.kind), step.nth, EIO);
    }
    useRecordFiles(&faulty);
    useLogNames(&faultyNames);
    const LogSwap swap = swapInTable("MILEAGE.TRK", false);
    if (swap.done) {
      EXPECT_EQ(readFile("MILEAGE.TRK"), newLog());
      EXPECT_EQ(readFile("MILEAGE.B01"), kOldLog);
      EXPECT_EQ(folderNames(), (std::vector<std::string>{"MILEAGE.B01", "MILEAGE.TRK"}));
    } else {
      EXPECT_NE(swap.whyNot, "");
      EXPECT_EQ(readFile("MILEAGE.TRK"), kOldLog);
      EXPECT_EQ(folderNames(), std::vector<std::string>{"MILEAGE.TRK"});
    }
    // Only the last sync of the folder, after the rename, fails with the new log in place.
    const bool lastFolderSync =
        step.recordFiles && static_cast<FileOp>(step.kind) == FileOp::SyncFolder && step.nth == 2;
    EXPECT_EQ(swap.folderUnsynced, lastFolderSync ? std::strerror(EIO) : "");
    const int other = ::open(swap.done ? "MILEAGE.B01" : "MILEAGE.TRK", O_RDONLY);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the lock is let go";
    ::close(other);
  }
}

}  // namespace
}  // namespace trek
