// Trip entry.
#include "entry/entry.h"

namespace trek {

int entryRow = 4;

// Placeholders until trip entry is built.
void drawEntryGrid() {}
void addRecords() {}
void editDestination() {}
void editDate() {}
void warnInvalidDate() {}
void editOdometer1() {}
void editOdometer2() {}
void warnInvalidOdometer() {}

}  // namespace trek
