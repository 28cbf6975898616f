// The log-record codec: a record's 74 bytes and its five fields, and the records a length holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace trek {

/// Bytes of one record of a log file: no header, no separators, no line ends.
constexpr int kRecordBytes = 74;

/// Where a field lies in a record. Every field is text, one byte a character,
/// left-aligned and padded with blanks.
struct RecordField {
  int offset;
  int width;
};
inline constexpr RecordField kDestinationField{0, 34};
inline constexpr RecordField kDateField{34, 10};
inline constexpr RecordField kOdometer1Field{44, 10};
inline constexpr RecordField kOdometer2Field{54, 10};
inline constexpr RecordField kMilesField{64, 10};

/// The five fields of a record, each its whole width of the record's bytes, padding included.
struct RecordFields {
  std::string_view destination;
  std::string_view date;
  std::string_view odometer1;
  std::string_view odometer2;
  std::string_view miles;
};

/// One field of the 74 bytes at record.
inline std::string_view recordField(const char* record, RecordField field) {
  return {record + field.offset, static_cast<size_t>(field.width)};
}

/// The fields of the 74 bytes at record.
inline RecordFields decodeRecord(const char* record) {
  return {recordField(record, kDestinationField), recordField(record, kDateField),
          recordField(record, kOdometer1Field), recordField(record, kOdometer2Field),
          recordField(record, kMilesField)};
}

/// Puts text into its field of the 74 bytes at record: left-aligned, padded
/// with blanks or cut to the field's width. Bytes go as they are, code 0 included.
inline void encodeField(char* record, RecordField field, std::string_view text) {
  char* at = record + field.offset;
  const size_t width = static_cast<size_t>(field.width);
  if (text.size() >= width) {
    std::memcpy(at, text.data(), width);  // most often: a field as it was loaded
    return;
  }
  std::memcpy(at, text.data(), text.size());
  std::memset(at + text.size(), ' ', width - text.size());
}

/// Fills the 74 bytes at record from the five texts, each put into its field.
void encodeRecord(char* record, const RecordFields& texts);

/// The whole records a file of this length holds.
constexpr int64_t wholeRecordsIn(int64_t bytes) { return bytes / kRecordBytes; }

/// The records a file of this length holds: its whole records and, when the
/// length is not a multiple of 74, one partial last record.
constexpr int64_t recordsIn(int64_t bytes) { return (bytes + kRecordBytes - 1) / kRecordBytes; }

/// The bytes there are of a file's partial last record; 0 when it ends in a whole record.
constexpr int partialRecordBytes(int64_t bytes) { return static_cast<int>(bytes % kRecordBytes); }

/// Makes the first `present` bytes at record a whole record, the way a load
/// reads a partial last record: the bytes after them read as code 0.
void completeRecord(char* record, int present);

}  // namespace trek
