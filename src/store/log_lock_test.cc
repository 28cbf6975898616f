// One copy per log file: a log another copy holds, by whatever name, is neither loaded, saved
// nor closed out; the copy that loads a log keeps it until it loads another.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "store/log_file.h"
#include "store/log_in_hand.h"
#include "store/month_files.h"
#include "support/store/store_testing.h"

namespace trek {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::sampleRecord;
using testing::writeFile;

/// Another copy of the program: an exclusive lock on a file through a descriptor of its own.
class OtherCopy {
 public:
  explicit OtherCopy(const std::string& path) : fd_(::open(path.c_str(), O_RDWR)) {}
  ~OtherCopy() { quit(); }
  bool locks() { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
  void quit() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class LogLockTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    useClock(&clock);
    fs::create_directory("other");
  }
  void addTrip(const std::string& destination) {
    ++recordCount;
    tripTable.setRecord(recordCount, {destination, "03-15-2026", "00000001.0", "00000002.0", " 1"});
  }
  std::string refused() const { return message(FileErrorKind::PermissionDenied); }

  FixedClock clock{"03-15-2026"};
  const std::string log = sampleRecord(1) + sampleRecord(2);
};

TEST_F(LogLockTest, ALogHeldByAnotherCopyIsRefusedWhateverNameLeadsToIt) {
  // The other copy's log is in another folder, reached from this one by a link, or in this one.
  struct Case {
    const char* how;
    std::string otherLog;
    std::function<void()> link;
  };
  const Case cases[] = {
      {"symlink", "other/MILEAGE.TRK",
       [] { fs::create_symlink("other/MILEAGE.TRK", "MILEAGE.TRK"); }},
      {"hard link", "other/MILEAGE.TRK",
       [] { fs::create_hard_link("other/MILEAGE.TRK", "MILEAGE.TRK"); }},
      {"same name", "MILEAGE.TRK", [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove("MILEAGE.TRK");
    fs::remove("other/MILEAGE.TRK");
    fs::remove("MILEAGE.003");
    resetTripTable();
    writeFile(c.otherLog, log);
    c.link();
    OtherCopy other(c.otherLog);
    ASSERT_TRUE(other.locks());
    const size_t before = con.reports().size();

    loadTripTable();
    EXPECT_EQ(recordCount, 0);
    addTrip("Intruder");
    saveTripTable();
    EXPECT_TRUE(hasUnsavedTrips());
    closeOutMonth();
    EXPECT_EQ(con.messages().size(), before + 3);
    EXPECT_EQ(readFile(c.otherLog), log);
    EXPECT_FALSE(fs::exists("MILEAGE.003"));

    // Once the other copy has quit, this copy's table still does not hold that log's trips: its
    // save would write over them. A new load takes the log over.
    other.quit();
    saveTripTable();
    EXPECT_EQ(readFile(c.otherLog), log);
    ASSERT_EQ(con.messages().size(), before + 4);
    for (size_t i = before; i < con.messages().size(); ++i) EXPECT_EQ(con.messages()[i], refused());
    loadTripTable();
    EXPECT_EQ(recordCount, 2);
    addTrip("Third");
    saveTripTable();
    EXPECT_FALSE(hasUnsavedTrips());
    EXPECT_EQ(readFile(c.otherLog).size(), 3u * kRecordBytes);
    releaseLogFile();
  }
}

TEST_F(LogLockTest, TheLoadingCopyHoldsItsLogUntilItLoadsAnother) {
  writeFile("MILEAGE.TRK", log);
  writeFile("MILEAGE.003", sampleRecord(3));
  loadTripTable();
  EXPECT_FALSE(OtherCopy("MILEAGE.TRK").locks());
  addTrip("Saved");
  saveTripTable();  // its own save reuses the file it holds
  EXPECT_FALSE(hasUnsavedTrips());
  EXPECT_EQ(faulty.calls(FileOp::Open), 1);
  logFileName = "MILEAGE.003";
  loadTripTable();
  EXPECT_TRUE(OtherCopy("MILEAGE.TRK").locks());
  EXPECT_FALSE(OtherCopy("MILEAGE.003").locks());
  EXPECT_TRUE(con.messages().empty());
  logFileName = "MILEAGE.TRK";
}

TEST_F(LogLockTest, ASaveLocksWhatTheNameLeadsToNow) {
  writeFile("MILEAGE.TRK", log);
  loadTripTable();
  // The file is replaced under the copy by a longer one: the save goes into the new file, whose
  // bytes after the table's records stay as they were.
  const std::string longer = sampleRecord(7) + sampleRecord(8) + sampleRecord(9);
  writeFile("replacement", longer);
  fs::rename("replacement", "MILEAGE.TRK");
  saveTripTable();
  EXPECT_EQ(readFile("MILEAGE.TRK"), log + sampleRecord(9));
  EXPECT_FALSE(OtherCopy("MILEAGE.TRK").locks());
  EXPECT_EQ(faulty.calls(FileOp::Open), 2);
}

TEST_F(LogLockTest, CloseOutRenamesTheHeldLogAndTheNewLogIsHeldFromItsCreation) {
  writeFile("MILEAGE.TRK", log);
  loadTripTable();
  closeOutMonth();
  EXPECT_EQ(readFile("MILEAGE.003"), log);
  EXPECT_TRUE(OtherCopy("MILEAGE.003").locks());  // the closed month is nobody's log
  addTrip("April");
  saveTripTable();
  EXPECT_EQ(readFile("MILEAGE.TRK"),
            testing::logRecord("April", "03-15-2026", "00000001.0", "00000002.0", " 1"));
  EXPECT_FALSE(OtherCopy("MILEAGE.TRK").locks());
  EXPECT_TRUE(con.messages().empty());
}

TEST_F(LogLockTest, AFileSystemWithoutLocksLeavesTheCopyOnItsOwn) {
  writeFile("MILEAGE.TRK", log);
  faulty.fail(FileOp::Lock, 1, ENOLCK).fail(FileOp::Lock, 2, EOPNOTSUPP).fail(FileOp::Lock, 3, EIO);
  loadTripTable();
  EXPECT_EQ(recordCount, 2);
  releaseLogFile();
  loadTripTable();
  EXPECT_EQ(recordCount, 2);
  releaseLogFile();
  loadTripTable();  // any other failure to lock: the file may be in use
  EXPECT_EQ(recordCount, 0);
  EXPECT_EQ(con.messages(), std::vector<std::string>{refused()});
}

TEST_F(LogLockTest, CloseOutOfALogThatIsNotARegularFileRenamesNothing) {
  ASSERT_EQ(mkfifo("MILEAGE.TRK", 0644), 0);
  closeOutMonth();
  EXPECT_EQ(con.messages(), std::vector<std::string>{
                                message(FileErrorKind::OtherFailure, OtherCause::NotRegularFile)});
  EXPECT_FALSE(fs::exists("MILEAGE.003"));
  EXPECT_TRUE(fs::is_fifo("MILEAGE.TRK"));
}

// A close-out while another month is reviewed renames MILEAGE.TRK under that file's own lock,
// refused while another copy holds it, and keeps the reviewed month held whatever happens.
TEST_F(LogLockTest, CloseOutWhileReviewingKeepsTheReviewedLogHeld) {
  for (const bool otherHoldsTheLog : {true, false}) {
    SCOPED_TRACE(otherHoldsTheLog ? "another copy holds MILEAGE.TRK" : "nobody holds it");
    fs::remove("MILEAGE.003");
    writeFile("MILEAGE.TRK", log);
    writeFile("MILEAGE.005", sampleRecord(5));
    logFileName = "MILEAGE.005";
    loadTripTable();
    OtherCopy other("MILEAGE.TRK");
    if (otherHoldsTheLog) {
      ASSERT_TRUE(other.locks());
    }
    const size_t before = con.messages().size();
    closeOutMonth();
    if (otherHoldsTheLog) {
      ASSERT_EQ(con.messages().size(), before + 1);
      EXPECT_EQ(con.messages().back(), refused());
      EXPECT_EQ(readFile("MILEAGE.TRK"), log);
      EXPECT_FALSE(fs::exists("MILEAGE.003"));
    } else {
      EXPECT_EQ(con.messages().size(), before);
      EXPECT_FALSE(fs::exists("MILEAGE.TRK"));
      EXPECT_EQ(readFile("MILEAGE.003"), log);
      EXPECT_TRUE(OtherCopy("MILEAGE.003").locks()) << "the lock taken for the rename is let go";
    }
    EXPECT_FALSE(OtherCopy("MILEAGE.005").locks()) << "the reviewed month is still held";
    EXPECT_EQ(recordCount, 1);
    other.quit();
    resetLogInHand();
  }
}

// Only a regular file is closed out: a link that leads nowhere is a missing log, one that
// leads to a folder is no log; neither is renamed.
TEST_F(LogLockTest, CloseOutOfALinkRenamesOnlyARegularFile) {
  struct Case {
    const char* target;
    std::string shown;
  };
  const Case cases[] = {
      {"nowhere", message(FileErrorKind::FileNotFound)},
      {"other", message(FileErrorKind::OtherFailure, OtherCause::NotRegularFile)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    fs::remove("MILEAGE.TRK");
    fs::create_symlink(c.target, "MILEAGE.TRK");
    const size_t before = con.messages().size();
    closeOutMonth();
    ASSERT_EQ(con.messages().size(), before + 1);
    EXPECT_EQ(con.messages().back(), c.shown);
    EXPECT_FALSE(fs::exists(fs::symlink_status("MILEAGE.003")));
    EXPECT_EQ(fs::read_symlink("MILEAGE.TRK"), c.target);
  }
}

}  // namespace
}  // namespace trek
