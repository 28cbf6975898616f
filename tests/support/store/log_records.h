// Test helpers for log files: 74-byte records from their fields, and distinct sample records.
#pragma once

#include <algorithm>
#include <string>

namespace trek::testing {

/// One 74-byte record from its five fields, each padded with blanks or cut.
inline std::string logRecord(const std::string& destination, const std::string& date,
                             const std::string& odometer1, const std::string& odometer2,
                             const std::string& miles) {
  auto field = [](std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
  };
  return field(destination, 34) + field(date, 10) + field(odometer1, 10) + field(odometer2, 10) +
         field(miles, 10);
}

/// A distinct record for number i, to tell records apart in a file.
inline std::string sampleRecord(int i) {
  std::string n = std::to_string(i);
  return logRecord("Customer " + n, "03-" + std::to_string(10 + i % 20) + "-2024",
                   "0001" + std::string(4 - std::min<size_t>(4, n.size()), '0') + n + ".5",
                   "0002" + std::string(4 - std::min<size_t>(4, n.size()), '0') + n + ".0",
                   " " + n + ".5");
}

/// The sample records first to last, one after the other.
inline std::string sampleRecords(int first, int last) {
  std::string bytes;
  for (int i = first; i <= last; ++i) bytes += sampleRecord(i);
  return bytes;
}

}  // namespace trek::testing
