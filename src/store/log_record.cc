// The log-record codec: fields out of a record's bytes and into them.
#include "store/log_record.h"

#include <algorithm>
#include <cstring>

namespace trek {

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
