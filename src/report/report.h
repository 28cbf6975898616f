// The on-screen log view and the printed mileage report.
#pragma once

#include <string>

namespace trek {

/// The lines of the "Printing, Please Wait..." notice box, 32 characters each.
extern const std::string printBoxTop, printBoxSide, printBoxBottom;

/// The View Report command: the log twenty records a page.
void viewReport();
/// The Print Mileage Report command.
void printReport();
/// A distance text cut (not rounded) to one decimal.
std::string cutToOneDecimal(const std::string& text);
/// The distance as the report prints it: cutToOneDecimal of the text, or, for
/// a text in exponent notation, its value in plain notation cut to one
/// decimal.
std::string printedDistance(const std::string& text);

}  // namespace trek
