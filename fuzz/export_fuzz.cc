// Fuzz target: any bytes as a log record for the export, and the plain notation of any distance.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/distance_writer.h"
#include "export/decimal.h"
#include "export/exported_record.h"
#include "export/text_formats.h"
#include "fuzz_support.h"

namespace {

/// The significant digits of a distance text: its digits before any exponent,
/// without the zeros at either end.
std::string significantDigits(const std::string& text) {
  std::string digits;
  // Without an 'E', find gives npos and substr keeps the whole text. With one, the exponent's own
  // digits stay out of the comparison.
  for (char c : text.substr(0, text.find('E'))) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  const size_t first = digits.find_first_not_of('0');
  // A text of zeros alone gives "", so zero compares equal however many zeros each notation
  // writes.
  if (first == std::string::npos) return "";
  // Digits 0012500 start at index 2 and end at index 4, so the length is 4 - 2 + 1 = 3 and the
  // result is 125.
  return digits.substr(first, digits.find_last_not_of('0') - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trek;
  // 74 is the full record width: 34 for the destination, then 10 each for date, two readings and
  // miles.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size < 74 ? size : 74);
  const ExportedRecord r = exportRecord(bytes);
  if (!r.miles().empty()) {
    Decimal miles;
    // The && matters: text() is read only after parse has filled miles.
    fuzzing::require(Decimal::parse(r.miles(), miles) && miles.text() == std::string(r.miles()),
                     "exported miles are a plain decimal in their shortest form");
  }
  Decimal reading;
  if (r.odometerStartIsNumber) {
    fuzzing::require(Decimal::parse(r.odometerStart(), reading), "a numeric reading is a decimal");
  }
  for (const std::string_view text :
       {r.date(), r.destination(), r.odometerStart(), r.odometerEnd()}) {
    fuzzing::require(text.empty() || text.back() != ' ', "no trailing blanks");
    const std::string json = jsonString(text);
    for (char c : json) {
      // Where char is signed, bytes from 0x80 up are negative and would fail this test without the
      // cast.
      fuzzing::require(static_cast<unsigned char>(c) >= 0x20, "no raw control codes in JSON");
    }
  }

  if (size >= 4) {
    float value;
    std::memcpy(&value, data, 4);
    if (std::isfinite(value)) {
      const std::string plain = formatMilesPlain(value);
      fuzzing::require(plain.find('E') == std::string::npos, "plain notation has no exponent");
      fuzzing::require(significantDigits(plain) == significantDigits(formatMiles(value)),
                       "plain notation keeps the digits of formatMiles");
    }
  }
  return 0;
}
