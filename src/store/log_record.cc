// The log-record codec: fields out of a record's bytes and into them.
#include "store/log_record.h"

#include <algorithm>
#include <cstring>

namespace trek {

RecordFields decodeRecord(const char* record) {
  return {recordField(record, kDestinationField), recordField(record, kDateField),
          recordField(record, kOdometer1Field), recordField(record, kOdometer2Field),
          recordField(record, kMilesField)};
}

void encodeField(char* record, RecordField field, std::string_view text) {
  char* at = record + field.offset;
  const size_t width = static_cast<size_t>(field.width);
  if (text.size() >= width) {
    std::memcpy(at, text.data(), width);  // most often: a field as it was loaded
    return;
  }
  std::memcpy(at, text.data(), text.size());
  std::memset(at + text.size(), ' ', width - text.size());
}

void encodeRecord(char* record, const RecordFields& texts) {
  encodeField(record, kDestinationField, texts.destination);
  encodeField(record, kDateField, texts.date);
  encodeField(record, kOdometer1Field, texts.odometer1);
  encodeField(record, kOdometer2Field, texts.odometer2);
  encodeField(record, kMilesField, texts.miles);
}

void completeRecord(char* record, int present) {
  const int kept = std::clamp(present, 0, kRecordBytes);
  std::memset(record + kept, 0, static_cast<size_t>(kRecordBytes - kept));
}

}  // namespace trek
