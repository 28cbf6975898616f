// The fixture of the storage tests: a fresh folder, an empty table, the memory console noting
// row-25 reports, and real record files that fail what a test asks.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/file_errors.h"
#include "console/memory_console.h"
#include "store/faulty_record_files.h"
#include "store/log_records.h"
#include "store/trip_table.h"
#include "temp_folder.h"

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

  static std::string message(FileErrorKind kind, OtherCause cause = OtherCause::General) {
    return failureMessage(kind, cause);
  }

  TempFolder folder;
  MemoryConsole con;
  PosixRecordFiles posix;
  FaultyRecordFiles faulty;
};

}  // namespace trek::testing
