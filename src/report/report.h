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

}  // namespace trek
