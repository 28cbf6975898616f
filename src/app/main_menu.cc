// The main menu: draws the six commands, reads one key and runs its command.
#include "app/app.h"
#include "console/console.h"
#include "console/screen_words.h"
#include "entry/entry.h"
#include "report/report.h"
#include "store/month_files.h"
#include "store/trip_table.h"

namespace trek {

int menuChoice = 0;

namespace {

struct MenuLine {
  int row;
  const char* letter;
  const char* rest;
};
constexpr MenuLine kMenuLines[] = {
    {12, "A", "dd Records"},          {13, "C", "lose out Month"},
    {14, "P", "rint Mileage Report"}, {15, "Q", "uit Trekwise Ledger"},
    {16, "R", "eview Closed File"},   {17, "V", "iew Report"},
};

void drawMainMenu() {
  setColor(0, 0);
  clearScreen();
  setColor(11, 1);
  printCenteredLine(9, menuTop);
  printCenteredLine(10, menuSide);
  printCenteredLine(11, menuDivider);
  for (int row = 12; row <= 17; ++row) printCenteredLine(row, menuSide);
  printCenteredLine(18, menuBottom);
  setColor(15);
  printCenteredLine(10, " Trekwise Ledger 1.0");
  for (const MenuLine& line : kMenuLines) {
    moveTo(line.row, 30, false);
    setColor(14);
    write(line.letter);
    setColor(7);
    writeLine(line.rest);
  }
  menuChoice = 0;
}

/// Shows a refusal on row 19 with a bell for a moment, then erases it.
void refuseOnMenu(const std::string& text) {
  setColor(4, 7);
  printCenteredLine(19, text);
  writeLine("\a");
  pauseOrKey(2);
  setColor(0, 0);
  printCenteredLine(19, std::string(text.size(), ' '));
}

/// Waits for a key and acts on it; false when the key named no command and
/// the menu waits for another.
bool takeMenuKey() {
  const std::string key = upperCase(waitForKey());
  if (key == "A") {
    menuChoice = 1;
  } else if (key == "C") {
    closeOutMonth();
  } else if (key == "P") {
    menuChoice = 2;
  } else if (key == "Q") {
    menuChoice = 3;
  } else if (key == "R") {
    reviewClosedMonth();
  } else if (key == "V" && recordCount < 1) {
    refuseOnMenu(" Sorry,  no records to view. ");
    menuChoice = 0;
  } else if (key == "V") {
    menuChoice = 4;
  } else {
    refuseOnMenu("Invalid Selection");
    return false;
  }
  return true;
}

}  // namespace

void wipeMenuBox() {
  setColor(0, 0);
  printCenteredLine(9, menuTop);
  for (int row = 10; row <= 17; ++row) printCenteredLine(row, menuSide);
  printCenteredLine(18, menuBottom);
}

void runMainMenu() {
  while (!programEnded) {
    drawMainMenu();
    while (!takeMenuKey()) {
    }
    wipeMenuBox();
    switch (menuChoice) {
      case 1:
        addRecords();
        break;
      case 2:
        printReport();
        break;
      case 3:
        quitProgram();
        break;
      case 4:
        viewReport();
        break;
      default:
        break;
    }
  }
}

}  // namespace trek
