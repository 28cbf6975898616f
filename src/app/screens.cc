// Start-up, the title screen and the exit screen.
#include <cstdlib>

#include "app/app.h"
#include "console/console.h"
#include "console/screen_words.h"
#include "store/log_file.h"
#include "store/log_in_hand.h"
#include "store/rescue_log.h"
#include "store/trip_table.h"

namespace trek {

bool programEnded = false;

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

namespace {

/// The title box, 24 characters wide, and the row of its shadow below it.
const std::string titleTop = boxTop(22);
const std::string titleSide = boxSide(22);
const std::string titleDivider = boxDivider(22);
const std::string titleBottom = boxBottom(22);
const std::string titleShadowRow = repeat(2, ' ') + repeat(23, kUpperHalfBlock);
/// The shadow to the right of the box.
const std::string kShadowCell = repeat(1, kFullBlock);

/// The maker's notice inside the title box, each line at most 22 characters.
const std::string makerNotice[3] = {
    "Keeps your trip log",
    "for business mileage",
    "By the Trekwise team",
};
/// The exit screen's last 23 characters.
const std::string exitMakerLine = " Drive safely! See you ";

}  // namespace

void showTitleScreen() {
  setColor(11, 1);
  printCenteredLine(9, titleTop);
  const std::string* rows[] = {&titleSide, &titleSide, &titleDivider, &titleSide,
                               &titleSide, &titleSide, &titleBottom};
  for (int i = 0; i < 7; ++i) {
    setColor(11, 1);
    printCentered(10 + i, *rows[i]);
    setColor(15, 1);
    writeLine(kShadowCell);
  }
  setColor(15, 0);
  printCenteredLine(17, titleShadowRow);
  setColor(14, 1);
  printCenteredLine(10, "Trekwise Ledger 1.0");
  printCenteredLine(11, "for MS/PC-DOS");
  setColor(15, 1);
  printCenteredLine(13, makerNotice[0]);
  printCenteredLine(14, makerNotice[1]);
  printCenteredLine(15, makerNotice[2]);

  setColor(0, 0);
  pauseOrKey(5);
  setColor(0, 0);

  // Wipe from the bottom up, each row with its shadow, in black on black.
  printCenteredLine(17, repeat(1, ' ') + repeat(24, kUpperHalfBlock));
  printCenteredLine(16, titleBottom + kShadowCell);
  for (int row = 15; row >= 13; --row) printCenteredLine(row, titleSide + kShadowCell);
  printCenteredLine(12, titleDivider + kShadowCell);
  printCenteredLine(11, titleSide + kShadowCell);
  printCenteredLine(10, titleSide + kShadowCell);
  printCenteredLine(9, titleTop);
  setColor(0, 0);
}

void showExitScreen() {
  setColor(0, 0);
  clearScreen();
  setColor(0, 1);
  moveTo(1, 1, true);
  write("       Thank You for using  Trekwise Ledger 1.0    ");
  setColor(12);
  write(repeat(1, kLeftGuillemet) + repeat(1, kSmallBullet) + repeat(1, kRightGuillemet));
  setColor(14);
  writeLine(exitMakerLine);
}

void quitProgram() {
  // A save that failed may have been a passing fault: its trips get one more
  // try, and when that fails too they go to a rescue log.
  if (!saveUnsavedTrips()) rescueUnsavedTrips(homeFolder());
  showExitScreen();
  setColor(7, 0);
  pauseOrKey(3);
  clearScreen();
  programEnded = true;
}

int runProgram() {
  hideKeyLine();
  logFileName = "MILEAGE.TRK";
  clearScreen();
  showTitleScreen();
  loadTripTable();
  runMainMenu();
  return hasUnsavedTrips() ? kExitTripsUnsaved : 0;
}

}  // namespace trek
