// The program-wide console and the services built on it: centring, pauses, the date.
#pragma once

#include <string>

#include "console/text_console.h"

namespace trek {

/// The date seam: the real one reads the local date; tests fix one (FixedClock, in the test
/// support library).
class Clock {
 public:
  virtual ~Clock() = default;
  /// Today as "MM-DD-YYYY".
  virtual std::string systemDate() = 0;
};

class LocalClock : public Clock {
 public:
  std::string systemDate() override;
};

/// Installs the console and clock every screen uses (not owned).
void useConsole(TextConsole* console);
void useClock(Clock* clock);

// The console operations, on the program-wide console.
void hideKeyLine();
void clearScreen();
void setColor(int fg);
void setColor(int fg, int bg);
void moveTo(int row, int col);
void moveTo(int row, int col, bool cursorVisible);
void write(const std::string& text);
void writeLine(const std::string& text);
int readKey();
std::string pollKey();
void beep();
/// Puts what was drawn on the user's screen now: before a load, a save, a rename or a report,
/// each of which may wait on a slow disk or printer.
void showScreenNow();

/// The column where a text of this length starts when centred: 40 - L/2,
/// exact halves to the even neighbour.
int centredColumn(int length);
/// Moves the cursor, hidden, to the centred column of row and writes text.
void printCentered(int row, const std::string& text);
/// printCentered, with a line end after the text.
void printCenteredLine(int row, const std::string& text);
/// Waits for a key (consumed) or until n x 300 + 1 polls found none.
void pauseOrKey(int n);
/// From now on every pause ends at once: the program is stopping and nobody
/// may be there to read a message.
void endPauses(bool ended = true);
/// Calls pollKey() until it returns a key, and returns that key.
std::string waitForKey();
/// Today as "MM-DD-YYYY", from the installed clock.
std::string systemDate();

/// Upper-cases the letters a to z only.
std::string upperCase(std::string text);
/// n copies of character ch.
inline std::string repeat(int n, int ch) { return std::string(n, static_cast<char>(ch)); }

}  // namespace trek
