// The on-screen log view and the printed mileage report.
#pragma once

#include <string>

namespace trek {

/// The View Report command: the log twenty records a page.
void viewReport();
/// The Print Mileage Report command.
void printReport();
/// A distance text cut (not rounded) to one decimal.
std::string cutToOneDecimal(const std::string& text);

}  // namespace trek
