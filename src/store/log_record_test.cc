// The log-record codec: where each field lies, padding and cutting, and the records of a length.
#include "store/log_record.h"

#include <gtest/gtest.h>

#include <string>

namespace trek {
namespace {

using namespace std::string_literals;

// Checks the record layout by writing texts with encodeRecord or encodeField and looking at the
// raw bytes, then reading them back with decodeRecord. The length functions are checked at and
// around multiples of 74. The decoded fields are views into the record's buffer, so the buffer has
// to outlive them.
TEST(LogRecord, EachFieldHasItsOwnBytes) {
  // Five texts of their fields' full widths, each of its own letter.
  const std::string destination(34, 'D'), date(10, 'T'), start(10, 'S'), end(10, 'E'),
      miles(10, 'M');
  char record[kRecordBytes];
  encodeRecord(record, {destination, date, start, end, miles});
  EXPECT_EQ(std::string(record, kRecordBytes), destination + date + start + end + miles);

  const RecordFields fields = decodeRecord(record);
  EXPECT_EQ(fields.destination, destination);
  EXPECT_EQ(fields.date, date);
  EXPECT_EQ(fields.odometer1, start);
  EXPECT_EQ(fields.odometer2, end);
  EXPECT_EQ(fields.miles, miles);
}

// The number text of 13 characters loses its last three, exponent digits included: the cut is by
// bytes and takes no account of the value.
TEST(LogRecord, TextsArePaddedWithBlanksOrCut) {
  const struct {
    std::string text;
    std::string field;  // the ten bytes of a 10-byte field
  } cases[] = {
      {"", "          "},           {"54.4", "54.4      "},    {" 9.997559E-02", " 9.997559E"},
      {"0123456789", "0123456789"}, {"a\0b"s, "a\0b       "s},
  };
  for (const auto& c : cases) {
    char record[kRecordBytes];
    // The '#' filling makes a byte written outside the field visible.
    std::fill(record, record + kRecordBytes, '#');
    encodeField(record, kMilesField, c.text);
    EXPECT_EQ(std::string(record + 64, 10), c.field) << c.text;
    EXPECT_EQ(std::string(record, 64), std::string(64, '#')) << "the bytes before it are left";
  }
}

TEST(LogRecord, AnyBytesComeBackAsTheyWere) {
  std::string bytes;
  // 37 is odd, so the 74 values are all different and a swapped byte would show. They start with
  // code 0 and go above 127; i = 7 gives 259 % 256 = 3.
  for (int i = 0; i < kRecordBytes; ++i) bytes += static_cast<char>(i * 37 % 256);
  const RecordFields fields = decodeRecord(bytes.data());
  char again[kRecordBytes];
  // Each decoded field has its full width, so encodeField copies it and adds no blanks.
  encodeRecord(again, fields);
  EXPECT_EQ(std::string(again, kRecordBytes), bytes);
}

// For 150 bytes, 150 / 74 gives 2 whole records, (150 + 73) / 74 gives 3 records, and 150 % 74
// leaves 2 bytes. The longest length does not fit in 32 signed bits.
TEST(LogRecord, RecordsOfALength) {
  const struct {
    int64_t bytes;
    int64_t whole;
    int64_t records;
    int partial;
  } cases[] = {
      {0, 0, 0, 0},
      {1, 0, 1, 1},
      {73, 0, 1, 73},
      {74, 1, 1, 0},
      {75, 1, 2, 1},
      {148, 2, 2, 0},
      {150, 2, 3, 2},
      {148000, 2000, 2000, 0},
      {148001, 2000, 2001, 1},
      // 2 GiB: 29,020,049 whole records of 74 bytes make 2,147,483,626; 22 bytes are left.
      {2147483648, 29020049, 29020050, 22},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wholeRecordsIn(c.bytes), c.whole) << c.bytes;
    EXPECT_EQ(recordsIn(c.bytes), c.records) << c.bytes;
    EXPECT_EQ(partialRecordBytes(c.bytes), c.partial) << c.bytes;
  }
}

TEST(LogRecord, APartialRecordReadsAsCodeZeroAfterItsBytes) {
  // The tail starts as '#', so the zeros expected below can only come from completeRecord.
  std::string record(kRecordBytes, '#');
  record.replace(0, 5, "North");
  completeRecord(record.data(), 5);
  EXPECT_EQ(record, "North" + std::string(kRecordBytes - 5, '\0'));
}

}  // namespace
}  // namespace trek
