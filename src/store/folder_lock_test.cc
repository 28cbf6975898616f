// A second copy in the same folder is refused every load, save and close-out.
#include "store/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "console/console.h"
#include "store/log_file.h"
#include "store/month_files.h"
#include "store/store_testing.h"

namespace trek {
namespace {

using testing::readFile;
using testing::sampleRecord;
using testing::writeFile;

class FolderLockTest : public testing::StoreTest {
 protected:
  void TearDown() override {
    folderInUse = false;
    testing::StoreTest::TearDown();
  }
};

TEST_F(FolderLockTest, SecondCopyIsRefusedAndTheFirstCopysFileStaysAsItWas) {
  const std::string log = sampleRecord(1) + sampleRecord(2);
  writeFile("MILEAGE.TRK", log);
  // The first copy: a lock on the folder held through another descriptor.
  int first = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);

  lockCurrentFolder();
  ASSERT_TRUE(folderInUse);
  FixedClock clock("03-15-2026");
  useClock(&clock);
  recordCount = 2;
  loadTripTable();
  EXPECT_EQ(recordCount, 0);
  tripTable.destination[1] = "Other";
  recordCount = 1;
  saveTripTable();
  closeOutMonth();
  useClock(nullptr);

  const std::string refused = failureMessage(FileErrorKind::PermissionDenied);
  ASSERT_EQ(con.shown().size(), 3u);
  for (const auto& shown : con.shown()) EXPECT_EQ(shown.text, refused);
  EXPECT_EQ(readFile("MILEAGE.TRK"), log);
  EXPECT_FALSE(testing::fileExists("MILEAGE.003"));
  ::close(first);
}

TEST_F(FolderLockTest, FirstCopyGetsTheFolderAndALockGoesWithItsHolder) {
  int other = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);  // a copy that ended lets the lock go
  lockCurrentFolder();
  EXPECT_FALSE(folderInUse);
  int later = ::open(".", O_RDONLY | O_DIRECTORY);
  EXPECT_NE(::flock(later, LOCK_EX | LOCK_NB), 0);  // now held by this copy
  ::close(later);
}

}  // namespace
}  // namespace trek
