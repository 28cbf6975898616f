// Fuzz target: the whole program from start-up on arbitrary keys.
#include <cstdint>

#include "app/app.h"
#include "console/console.h"
#include "fuzz_support.h"
#include "printer/printer.h"
#include "support/console/fixed_clock.h"
#include "support/printer/recording_printer.h"
#include "support/store/memory_record_files.h"

// Runs the program from start-up with each outside service replaced: console, disk, printer and
// clock. The run ends when the program quits or the key script runs out, and then the table and
// the printed lines are checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trek;
  fuzzing::CheckedConsole con;
  con.setIdleLimit(5000);
  useConsole(&con);
  MemoryRecordFiles disk;
  useRecordFiles(&disk);
  RecordingPrinter printer;
  usePrinter(&printer);
  FixedClock clock("03-15-2026");
  useClock(&clock);
  resetTripTable();
  fuzzing::scriptKeys(con, data, size);
  // This global outlives a run, so a quit in one input would otherwise carry into the next.
  programEnded = false;
  try {
    runProgram();
  } catch (const KeysExhausted&) {
  }
  programEnded = false;
  fuzzing::checkTable();
  for (const std::string& line : printer.sent()) {
    fuzzing::require(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0,
                     "printed lines end with CR LF");
  }
  useRecordFiles(nullptr);
  usePrinter(nullptr);
  useClock(nullptr);
  return 0;
}
