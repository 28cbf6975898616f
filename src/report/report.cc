// The log view and the printed report.
#include "report/report.h"

namespace trek {

// Placeholders until the reports are built.
void viewReport() {}
void printReport() {}
std::string cutToOneDecimal(const std::string& text) { return text; }

}  // namespace trek
