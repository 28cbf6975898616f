// Fuzz target: loading a log file of arbitrary bytes, then saving it back.
#include <cstdint>

#include "console/console.h"
#include "fuzz_support.h"
#include "store/log_file.h"
#include "support/store/memory_record_files.h"

// Puts the fuzz bytes on a memory disk as the log, loads them into the table, checks it, and saves
// it again. The saved file must begin with the bytes that were loaded, as far as the table's 2,000
// records of 74 bytes reach.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trek;
  fuzzing::CheckedConsole con;
  con.setIdleLimit(1L << 30);
  useConsole(&con);
  MemoryRecordFiles disk;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  disk.setFile("MILEAGE.TRK", bytes);
  useRecordFiles(&disk);
  resetTripTable();
  loadTripTable();
  fuzzing::checkTable();
  // Adding 73 rounds up, so a partial last record counts: 75 bytes give 148 / 74 = 2 records.
  fuzzing::require(recordCount == static_cast<int>(std::min<size_t>((size + 73) / 74, 2000)),
                   "every record of the file up to 2,000 loaded");
  saveTripTable();
  const std::string after = disk.contents("MILEAGE.TRK");
  fuzzing::require(after.size() % 74 == 0 || size > 148000, "whole records after a save");
  fuzzing::require(after.compare(0, std::min<size_t>(size, 148000), bytes, 0,
                                 std::min<size_t>(size, 148000)) == 0,
                   "load then save keeps the file's bytes");
  useRecordFiles(nullptr);
  return 0;
}
