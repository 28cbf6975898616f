// What the field editors share: the blinking position mark and the row-25 refusal.
#pragma once

#include <string>

namespace trek {

/// Shows the blinking "_" in a cell of row entryRow and leaves the cursor on
/// that cell in the field colours, ready to write the key that replaces it.
void markPosition(int col);
/// Writes one character of a field over the cell under the cursor and ends
/// the line.
void writeFieldChar(int ch);
/// Shows a message centred on row 25 in red on light grey until a key (which
/// is consumed) or a short pause, then blanks it back into the red bar.
void showRefusal(const std::string& message);

}  // namespace trek
