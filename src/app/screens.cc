// Start-up, the title screen and the exit screen.
#include "app/app.h"
#include "console/console.h"
#include "store/log_file.h"
#include "store/trip_table.h"

namespace trek {

const std::string titleTop = repeat(1, 201) + repeat(22, 205) + repeat(1, 187);
const std::string titleSide = repeat(1, 186) + repeat(22, ' ') + repeat(1, 186);
const std::string titleDivider = repeat(1, 204) + repeat(22, 205) + repeat(1, 185);
const std::string titleBottom = repeat(1, 200) + repeat(22, 205) + repeat(1, 188);
const std::string titleShadowRow = repeat(2, ' ') + repeat(23, 223);

const std::string makerNotice[3] = {
    "Keeps your trip log",
    "for business mileage",
    "By the Trekwise team",
};
const std::string exitMakerLine = " Drive safely! See you ";

bool programEnded = false;

namespace {
const std::string kShadowCell = repeat(1, 219);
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
  printCenteredLine(17, repeat(1, ' ') + repeat(24, 223));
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
  write(repeat(1, 174) + repeat(1, 249) + repeat(1, 175));
  setColor(14);
  writeLine(exitMakerLine);
}

void quitProgram() {
  // A save that failed may have been a passing fault: its trips get one more try.
  if (lastSaveFailed) saveTripTable();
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
  return 0;
}

}  // namespace trek
