// A CSV row's cells as the trip Add Records would have stored, or what keeps them from being one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/trip_table.h"

namespace trek {

/// The cells of one trip, as a CSV row has them.
struct TripCells {
  std::string_view date;
  std::string_view destination;
  std::string_view odometerStart;
  std::string_view odometerEnd;
};

/// A cell's text without the apostrophe that an export puts before a text
/// starting with = + - @ a tab or a CR, so that a spreadsheet does not take
/// it for a formula; any other text as it is.
std::string_view withoutFormulaGuard(std::string_view cell);

/// The trip Add Records would have stored for these cells, in trip: the
/// destination's code-page-437 characters as they are, the date and the
/// readings as their editors store them, and the miles worked out from the
/// readings as the entry does. False when a cell cannot be such a field;
/// problems then gets one text for each such cell: the field, its text and
/// what it must be.
bool importedTrip(const TripCells& cells, TripRecord& trip, std::vector<std::string>& problems);

/// A cell's text for a message: in quotes, with quotes and backslashes
/// escaped, control codes and bytes that are not UTF-8 as \xNN, and a text of
/// more than 40 characters cut short with "...".
std::string shownCell(std::string_view cell);

}  // namespace trek
