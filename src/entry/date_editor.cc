// The date field: eight keys into the mask "  -  -    ", each checked as it is typed.
#include <array>

#include "console/console.h"
#include "entry/entry.h"
#include "entry/field_editing.h"
#include "store/trip_table.h"

namespace trek {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kBlank = 32;

/// The screen column of each key position (1 to 8); the hyphens sit in 42 and 45.
constexpr std::array<int, 9> kDateColumn = {0, 40, 41, 43, 44, 46, 47, 48, 49};

enum class Outcome { Refuse, Back, Accept };

/// The rule of one position for key k, given the characters accepted so far.
/// Some keys are first turned into a blank so that the blank test refuses them.
Outcome dateRule(int position, int k, const std::array<int, 9>& accepted) {
  switch (position) {
    case 1:
      if (k == kEnter || k > '1' || k == kBlank || k == kBackspace) return Outcome::Refuse;
      return Outcome::Accept;
    case 2:
      if (accepted[1] == '1' && k > '2') k = kBlank;   // no month 13 to 19
      if (accepted[1] == '0' && k == '0') k = kBlank;  // no month 00
      if (k == kEnter || k == kBlank) return Outcome::Refuse;
      if (k == kBackspace) return Outcome::Back;
      return Outcome::Accept;
    case 3:
      if (k == kEnter || k > '3' || k == kBlank) return Outcome::Refuse;
      if (k == kBackspace) return Outcome::Back;
      return Outcome::Accept;
    case 4:
      if (accepted[3] == '0' && k == '0') k = kBlank;  // no day 00
      if (accepted[3] == '3' && k > '1') k = kBlank;   // no day 32 to 39
      if (k == kEnter || k == kBlank) return Outcome::Refuse;
      if (k == kBackspace) return Outcome::Back;
      return Outcome::Accept;
    case 5:
      if (k == kBackspace) return Outcome::Back;
      if (k == kEnter || k == kBlank || k < '1') return Outcome::Refuse;
      return Outcome::Accept;
    default:
      if (k == kEnter || k == kBlank) return Outcome::Refuse;
      if (k == kBackspace) return Outcome::Back;
      return Outcome::Accept;
  }
}

}  // namespace

void warnInvalidDate() { showRefusal(" A Valid Date is Required! "); }

void editDate() {
  setColor(15, 11);
  moveTo(entryRow, 40);
  writeLine("  -  -    ");

  std::array<int, 9> accepted{};  // accepted[p] for positions 1 to 8
  int p = 1;
  for (;;) {
    markPosition(kDateColumn[p]);
    const int k = readKey();
    switch (dateRule(p, k, accepted)) {
      case Outcome::Refuse:
        beep();
        warnInvalidDate();
        break;
      case Outcome::Back:
        writeLine(" ");
        --p;
        break;
      case Outcome::Accept:
        writeFieldChar(k);
        accepted[p] = k;
        if (p == 8) {
          std::string date;
          for (int i = 1; i <= 8; ++i) {
            date.push_back(static_cast<char>(accepted[i]));
            if (i == 2 || i == 4) date.push_back('-');
          }
          tripTable.date[recordCount] = date;
          return;
        }
        ++p;
        break;
    }
  }
}

}  // namespace trek
