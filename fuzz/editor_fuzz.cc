// Fuzz target: each field editor and the whole entry cycle on arbitrary keys.
#include <cstdint>

#include "console/console.h"
#include "entry/entry.h"
#include "fuzz_support.h"
#include "support/store/memory_record_files.h"

// Runs one field editor, or the whole entry cycle, on a fresh table with scripted keys, then
// checks the table's widths. The first byte picks both table size and editor, the second the
// screen row, and the rest become keys.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trek;
  if (size < 2) return 0;
  fuzzing::CheckedConsole con;
  con.setIdleLimit(5000);
  useConsole(&con);
  MemoryRecordFiles disk;
  useRecordFiles(&disk);
  resetTripTable();
  // First byte 6: 6 % 3 is 0, so a nearly full table, and 6 % 5 is 1, the date editor.
  recordCount = data[0] % 3 == 0 ? kMaxRecords - 1 : 1;
  entryRow = 4 + data[1] % 20;
  fuzzing::scriptKeys(con, data + 2, size - 2);
  try {
    switch (data[0] % 5) {
      case 0:
        editDestination();
        break;
      case 1:
        editDate();
        break;
      case 2:
        editOdometer1();
        break;
      case 3:
        editOdometer2();
        break;
      default:
        --recordCount;
        addRecords();
        break;
    }
  } catch (const KeysExhausted&) {
  }
  fuzzing::checkTable();
  useRecordFiles(nullptr);
  return 0;
}
