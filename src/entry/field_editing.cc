// What the field editors share.
#include "entry/field_editing.h"

#include "console/console.h"
#include "entry/entry.h"

namespace trek {

void markPosition(int col) {
  moveTo(entryRow, col);
  setColor(30, 11);
  writeLine("_");
  // Writing the mark moved the cursor, so it is put back for the next key to replace the mark.
  moveTo(entryRow, col);
  setColor(15, 11);
}

void writeFieldChar(int ch) { writeLine(std::string(1, static_cast<char>(ch))); }

void showRefusal(const std::string& message) {
  setColor(4, 7);
  printCentered(25, message);
  pauseOrKey(2);
  setColor(7, 4);
  // Equal length centres the blanks exactly over the message.
  printCentered(25, std::string(message.size(), ' '));
}

}  // namespace trek
