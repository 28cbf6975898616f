// The Add Records command: the record cycle, its prompt, row wrapping and the full table.
#include "entry/entry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/entry/entry_test_support.h"
#include "support/temp_folder.h"

namespace trek {
namespace {

using namespace std::string_literals;

/// Add Records from an empty table, in a folder of its own for the save.
class CycleTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    recordCount = 0;
  }

  /// Queues the keys of one whole record: the name and Enter, eight date
  /// keys, nine keys for each odometer.
  void typeRecord(const std::string& name, const std::string& date = "11051993",
                  const std::string& odometer1 = "000000000",
                  const std::string& odometer2 = "000001000") {
    keys(name + "\r" + date + odometer1 + odometer2);
  }

  void expectRecord(int slot, const std::string& destination, const std::string& date,
                    const std::string& odometer1, const std::string& odometer2,
                    const std::string& miles) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    EXPECT_EQ(tripTable.destination[slot], destination);
    EXPECT_EQ(tripTable.date[slot], date);
    EXPECT_EQ(tripTable.odometer1[slot], odometer1);
    EXPECT_EQ(tripTable.odometer2[slot], odometer2);
    EXPECT_EQ(tripTable.miles[slot], miles);
  }

  testing::TempFolder folder_{"trek-entry"};
};

TEST_F(CycleTest, FirstRecordIsTakenAtOnceAndThePromptFollowsIt) {
  keys("a");
  ASSERT_FALSE(run(addRecords));
  EXPECT_EQ(recordCount, 1);
  EXPECT_EQ(entryRow, 4);
  expectCells(4, 3, "A", 15, 11);
  expectCells(25, 1, std::string(80, ' '), 1, 4);  // no question before a whole record

  SetUp();
  typeRecord("depot");
  con.setIdleLimit(0);
  ASSERT_FALSE(run(addRecords));
  expectRecord(1, "Depot", "11-05-1993", "00000000.0", "00000100.0", " 100");
  EXPECT_EQ(entryRow, 5);
  expectCells(4, 3, "Depot", 15, 11);
  expectCells(25, 31, " ", 1, 4);
  expectCells(25, 32, "Continue Entry? ", 4, 7);
  expectCells(25, 48, " ", 1, 4);
  EXPECT_FALSE(con.cursorVisible());
}

TEST_F(CycleTest, OnlyNEndsTheCommand) {
  struct Case {
    std::string answer;
    bool ends;
  };
  const Case cases[] = {{"N", true},     {"n", true},  {"Y", false},    {"\r", false},
                        {"\x1b", false}, {"5", false}, {"\0H"s, false}, {"\0\x31"s, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SetUp();
    typeRecord("first");
    keys(c.answer);
    if (!c.ends) {
      typeRecord("second");
      keys("N");
    }
    ASSERT_TRUE(run(addRecords));
    EXPECT_EQ(recordCount, c.ends ? 1 : 2);
    EXPECT_EQ(con.keysLeft(), 0u);
    if (!c.ends) expectRecord(2, "Second", "11-05-1993", "00000000.0", "00000100.0", " 100");
    expectCells(25, 1, std::string(31, ' '), 1, 4);
    expectCells(25, 32, std::string(16, ' '), 7, 4);  // the prompt's erase
    expectCells(25, 48, std::string(33, ' '), 1, 4);
  }
}

TEST_F(CycleTest, TwentyFirstRecordGoesOnRowFourOverTheFirst) {
  for (int i = 0; i < 20; ++i) {
    typeRecord(std::string(1, static_cast<char>('a' + i)) + "x",
               "0" + std::to_string(1 + i % 9) + "011993");
    keys("Y");
  }
  keys("q");
  ASSERT_FALSE(run(addRecords));
  EXPECT_EQ(recordCount, 21);
  EXPECT_EQ(entryRow, 4);
  for (int i = 1; i < 20; ++i) {
    expectCells(4 + i, 3, std::string(1, static_cast<char>('A' + i)) + "x", 15, 11);
  }
  // The new name is being typed over the first record, whose other fields
  // stay until their editors start; the grid was not drawn again.
  expectCells(4, 3, "Q", 15, 11);
  expectGlyph(4, 4);
  expectCells(4, 5, std::string(32, ' '), 15, 11);
  expectCells(4, 40, "01-01-1993", 15, 11);
  expectCells(4, 55, "00000000.0", 15, 11);
  expectCells(4, 69, "00000100.0", 15, 11);
  expectCells(23, 3, "Tx", 15, 11);
  expectRecord(20, "Tx", "02-01-1993", "00000000.0", "00000100.0", " 100");
}

TEST_F(CycleTest, NewRecordKeepsNothingOfAnOlderRecordInItsSlot) {
  // As after reopening a closed month shorter than the log loaded before.
  const TripRecord old{"Old Customer Name", "12-31-1992", "00050000.0", "00050100.0", " 100"};
  tripTable.setRecord(1, old);
  tripTable.setRecord(2, old);
  recordCount = 1;

  keys("a");
  ASSERT_FALSE(run(addRecords));
  EXPECT_EQ(recordCount, 2);
  expectRecord(2, "", "", "", "", "");  // emptied before its editors start

  SetUp();
  tripTable.setRecord(1, old);
  tripTable.setRecord(2, old);
  recordCount = 1;
  typeRecord("ab", "01021993", "000000000", "000001000");
  keys("N");
  ASSERT_TRUE(run(addRecords));
  EXPECT_EQ(recordCount, 2);
  expectRecord(1, old.destination, old.date, old.odometer1, old.odometer2, old.miles);
  expectRecord(2, "Ab", "01-02-1993", "00000000.0", "00000100.0", " 100");
}

TEST_F(CycleTest, FullTableEndsTheCommandWithAMessage) {
  const std::string message = " Log Full,  Close out the month to go on!     ";

  // The last free slot is filled; asking for one more shows the message.
  recordCount = kMaxRecords - 1;
  typeRecord("last");
  keys("Y");
  con.idle(600).setIdleLimit(0);
  ASSERT_FALSE(run(addRecords));
  EXPECT_EQ(recordCount, kMaxRecords);
  expectRecord(kMaxRecords, "Last", "11-05-1993", "00000000.0", "00000100.0", " 100");
  EXPECT_EQ(con.bells(), 1);
  expectCells(25, 17, message, 4, 7);

  // A key ends the message; the bar is red again and the command returns.
  SetUp();
  recordCount = kMaxRecords;
  tripTable.destination[kMaxRecords] = "Kept";
  keys("xy");
  ASSERT_TRUE(run(addRecords));
  EXPECT_EQ(recordCount, kMaxRecords);
  EXPECT_EQ(tripTable.destination[kMaxRecords], "Kept");
  EXPECT_EQ(con.bells(), 1);
  EXPECT_EQ(con.keysLeft(), 1u);  // only the key that ended the message was taken
  expectCells(25, 1, std::string(16, ' '), 1, 4);
  expectCells(25, 17, std::string(46, ' '), 7, 4);
  expectCells(25, 63, std::string(18, ' '), 1, 4);
}

TEST_F(CycleTest, AnsweringNSavesTheWholeTable) {
  typeRecord("one");
  keys("y");
  typeRecord("two");
  keys("n");
  ASSERT_TRUE(run(addRecords));
  const std::filesystem::path log = logFileName;
  ASSERT_TRUE(std::filesystem::exists(log));
  EXPECT_EQ(std::filesystem::file_size(log), 2u * kRecordBytes);
}

}  // namespace
}  // namespace trek
