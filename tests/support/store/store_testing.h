// The fixture of the storage tests: a fresh folder, an empty table, the memory console noting
// row-25 reports, and real record files that fail what a test asks.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/file_errors.h"
#include "store/log_in_hand.h"
#include "store/trip_table.h"
#include "support/console/memory_console.h"
#include "support/store/faulty_record_files.h"
#include "support/store/log_records.h"
#include "support/temp_folder.h"

namespace trek::testing {

/// Each store test runs in a fresh folder with an empty table, on a memory
/// console, through record files that fail what a test asks.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : faulty(posix) {}
  void SetUp() override {
    resetTripTable();
    useConsole(&con);
    useRecordFiles(&faulty);
    con.setIdleLimit(1'000'000);
  }
  void TearDown() override {
    resetLogInHand();
    useRecordFiles(nullptr);
    useClock(nullptr);
    // Every report ends with its message erased and the colours at 0 on 0.
    if (!con.reports().empty()) {
      EXPECT_TRUE(con.messageErased());
      EXPECT_EQ(con.foreground(), 0);
      EXPECT_EQ(con.background(), 0);
    }
    for (const auto& r : con.reports()) EXPECT_TRUE(r.redOnGrey) << r.text;
    EXPECT_EQ(static_cast<size_t>(con.bells()), con.reports().size());
  }

  /// A table of count trips that are all in the log, as a load leaves them.
  static void loadedTrips(int count) {
    recordCount = count;
    logInHand().tripsOnDisk = count;
  }

  /// The row-25 text a failure must show, as the tests know it.
  static std::string message(FileErrorKind kind, OtherCause cause = OtherCause::General) {
    switch (kind) {
      case FileErrorKind::FileNotFound:
        return " File Not Found,  Wrong name or path defined! ";
      case FileErrorKind::FileAlreadyExists:
        return " Sorry,  Closeout failed due to name conflict!";
      case FileErrorKind::DiskFull:
        return " Disk Full,  Free up some space and try again!";
      case FileErrorKind::PermissionDenied:
        return " Permission Denied,  File in use or Read only!";
      case FileErrorKind::DiskNotReady:
        return " Drive Not Ready,  Correct and try again!     ";
      case FileErrorKind::DiskMediaError:
        return " Unknown Media Type,  Possibly not formatted! ";
      case FileErrorKind::OtherFailure:
        break;
    }
    switch (cause) {
      case OtherCause::DiskRead:
        return " Disk Error,  The file could not be read!     ";
      case OtherCause::DiskWrite:
        return " Disk Error,  The file could not be written!  ";
      case OtherCause::BadFileName:
        return " Bad File Name,  Type a month 1 through 12!   ";
      case OtherCause::LogTooLong:
        return " Log Too Long,  Only 2000 trips were loaded!  ";
      case OtherCause::NotRegularFile:
        return " Not A Log File,  Must be a regular file!     ";
      default:
        break;
    }
    return " Operation Failed,  Correct and try again!    ";
  }

  TempFolder folder;
  MemoryConsole con;
  PosixRecordFiles posix;
  FaultyRecordFiles faulty;
};

}  // namespace trek::testing
