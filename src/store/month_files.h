// Closing out a month and reopening a closed month's file.
#pragma once

namespace trek {

/// Renames "MILEAGE.TRK" to the current month's closed file.
void closeOutMonth();
/// Asks for a month and loads its closed file into the table.
void reviewClosedMonth();

}  // namespace trek
