// The customer/destination field: up to 34 characters, capitalised as they are typed.
#include <array>

#include "console/console.h"
#include "entry/entry.h"
#include "entry/field_editing.h"
#include "store/trip_table.h"

namespace trek {

namespace {

constexpr int kDestinationLength = 34;
constexpr int kEnter = 13;
constexpr int kBackspace = 8;

int upperCaseKey(int k) { return k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k; }

}  // namespace

void editDestination() {
  setColor(15, 11);
  moveTo(entryRow, 3);
  writeLine(std::string(kDestinationLength, ' '));

  // positionChars[p] is the character stored for position p (1 to 34).
  std::array<char, kDestinationLength + 1> positionChars{};
  int p = 1;
  for (;;) {
    int n = 0;
    for (;;) {
      markPosition(p + 2);
      int k = readKey();
      // A name starts with a capital, and so does every word after a blank
      // or a period (never the second character).
      if (p == 1 || (p >= 3 && (positionChars[p - 1] == ' ' || positionChars[p - 1] == '.'))) {
        k = upperCaseKey(k);
      }
      if (k == kEnter) {
        writeLine(" ");
        n = p - 1;
        break;
      }
      if (k == kBackspace) {
        writeLine(" ");
        if (p > 1) --p;
        continue;
      }
      writeFieldChar(k);
      positionChars[p] = static_cast<char>(k);
      if (p == kDestinationLength) {
        n = kDestinationLength;
        break;
      }
      ++p;
    }
    if (n > 0) {
      tripTable.destination[recordCount] = std::string(&positionChars[1], n);
      return;
    }
    beep();
    showRefusal(" A Customer Name is Required! ");
    p = 1;
  }
}

}  // namespace trek
