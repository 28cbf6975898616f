// The Add Records command: one record after another on the entry grid, then the save.
#include "entry/entry.h"

#include "console/console.h"
#include "console/file_errors.h"
#include "entry/field_editing.h"
#include "store/log_file.h"
#include "store/trip_table.h"

namespace trek {

int entryRow = 4;
bool recordUnfinished = false;

void addRecords() {
  drawEntryGrid();
  entryRow = 4;
  std::string answer;
  while (upperCase(answer) != "N") {
    if (recordCount >= kMaxRecords) {
      // Every slot is taken: say so and keep what is there.
      beep();
      showRefusal(failureMessage(FileErrorKind::OtherFailure, OtherCause::LogFull));
      break;
    }
    ++recordCount;
    recordUnfinished = true;
    // The slot may still hold an older record's text; none of it may show.
    tripTable.setRecord(recordCount, TripRecord{});

    editDestination();
    editDate();
    editOdometer1();
    editOdometer2();
    recordUnfinished = false;

    // The next record goes on the next row, or back at the top over the
    // oldest one on screen; its editors overwrite the old fields.
    entryRow = entryRow >= 23 ? 4 : entryRow + 1;

    setColor(4, 7);
    printCentered(25, "Continue Entry? ");
    answer = waitForKey();
    setColor(7, 4);
    printCentered(25, std::string(16, ' '));
  }
  saveTripTable();
}

}  // namespace trek
