// The View Report command: the log listed on the entry grid, twenty records a page.
#include "console/console.h"
#include "entry/entry.h"
#include "report/report.h"
#include "store/trip_table.h"

namespace trek {

namespace {

/// Shows a prompt centred on row 25 in red on light grey, waits for a key and
/// erases the prompt with blanks in light grey on red; returns the key.
std::string askOnBottomRow(const std::string& prompt, int eraseWidth) {
  setColor(4, 7);
  printCentered(25, prompt);
  const std::string answer = waitForKey();
  setColor(7, 4);
  printCentered(25, std::string(eraseWidth, ' '));
  return answer;
}

}  // namespace

void viewReport() {
  drawEntryGrid();
  int n = 1;
  entryRow = 4;
  for (;;) {
    setColor(7, 1);
    moveTo(entryRow, 3, false);
    writeLine(tripTable.destination[n]);
    moveTo(entryRow, 40, false);
    writeLine(tripTable.date[n]);
    moveTo(entryRow, 55, false);
    writeLine(tripTable.odometer1[n]);
    moveTo(entryRow, 69, false);
    writeLine(tripTable.odometer2[n]);
    if (entryRow < 23 && n < recordCount) {
      ++entryRow;
      ++n;
      continue;
    }
    if (n >= recordCount) {
      askOnBottomRow(" Press Any Key to Continue ", 36);
      return;
    }
    entryRow = 4;
    if (upperCase(askOnBottomRow(" Continue View ? ", 17)) == "N") return;
    drawEntryGrid();
    ++n;
  }
}

}  // namespace trek
