// Trip entry: the entry grid, the record cycle and the four field editors.
#pragma once

namespace trek {

/// The screen row (4 to 23) of the record being entered or listed.
extern int entryRow;
/// True while the record in slot recordCount is still being typed.
extern bool recordUnfinished;

/// The whole screen: the four-column frame and the red bar on row 25.
void drawEntryGrid();
/// The Add Records command.
void addRecords();
void editDestination();
void editDate();
void warnInvalidDate();
void editOdometer1();
void editOdometer2();
void warnInvalidOdometer();

}  // namespace trek
