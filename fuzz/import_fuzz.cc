// Fuzz target: any bytes as a CSV file for the import; every trip it takes is one the log can
// hold, and comes back through the export as it went in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/csv_reader.h"
#include "export/exported_record.h"
#include "export/imported_trip.h"
#include "fuzz_support.h"

namespace {

bool digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trek;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t line = 0;
  for (const CsvRow& row : readCsvRows(text)) {
    fuzzing::require(row.line > line, "each row starts on a later line");
    line = row.line;
    if (row.fields.size() < 4) continue;
    const TripCells cells{withoutFormulaGuard(row.fields[0]), withoutFormulaGuard(row.fields[1]),
                          withoutFormulaGuard(row.fields[2]), withoutFormulaGuard(row.fields[3])};
    for (std::string_view cell : {cells.date, cells.destination}) {
      for (unsigned char c : shownCell(cell)) {
        fuzzing::require(c >= 0x20 && c != 0x7F, "no control code in a message");
      }
    }
    TripRecord trip;
    std::vector<std::string> problems;
    if (!importedTrip(cells, trip, problems)) {
      fuzzing::require(!problems.empty(), "a row refused says why");
      continue;
    }
    fuzzing::require(problems.empty(), "a row taken has no problems");
    fuzzing::require(!trip.destination.empty() && trip.destination.size() <= 34,
                     "a destination of 1 to 34 characters");
    for (unsigned char c : trip.destination) {
      fuzzing::require(c >= 32 && c != 127, "no control code in a destination");
    }
    fuzzing::require(trip.date.size() == 10 && trip.date[2] == '-' && trip.date[5] == '-' &&
                         digits(trip.date.substr(0, 2)) && digits(trip.date.substr(3, 2)) &&
                         digits(trip.date.substr(6)),
                     "a date as the editor stores it");
    for (const std::string& reading : {trip.odometer1, trip.odometer2}) {
      fuzzing::require(reading.size() == 10 && reading[8] == '.' && digits(reading.substr(0, 8)) &&
                           digits(reading.substr(9)),
                       "a reading as the editors store it");
    }
    fuzzing::require(!trip.miles.empty() && trip.miles.size() <= 10, "miles that fit the log");

    // The record, exported and imported again, is the same record. A destination that starts
    // with an apostrophe before a formula sign gets a second one from the CSV export, which
    // this skips: here the import sees the text as it is, and takes that apostrophe away.
    if (trip.destination.size() >= 2 && trip.destination[0] == '\'' &&
        std::string_view("=+-@").find(trip.destination[1]) != std::string_view::npos) {
      continue;
    }
    const std::string record = padded(trip.destination, 34) + trip.date + trip.odometer1 +
                               trip.odometer2 + padded(trip.miles, 10);
    const ExportedRecord exported = exportRecord(record);
    TripRecord again;
    fuzzing::require(
        importedTrip({std::string(exported.date()), std::string(exported.destination()),
                      std::string(exported.odometerStart()), std::string(exported.odometerEnd())},
                     again, problems),
        "an exported trip is imported again");
    fuzzing::require(padded(again.destination, 34) == padded(trip.destination, 34) &&
                         again.date == trip.date && again.odometer1 == trip.odometer1 &&
                         again.odometer2 == trip.odometer2 && again.miles == trip.miles,
                     "the same record comes back");
  }
  return 0;
}
