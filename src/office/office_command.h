// trekwise-office: the export and the summary as a workbook or a PDF, for trekwise --xlsx/--pdf.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace trek {

/// The text of trekwise-office --help.
extern const char* const kOfficeHelp;

/// Runs "export" or "summary" (args[0]) with the options and files after it:
/// writes the workbook or the PDF to the file of -o, lists the logs' problems
/// on err and the help on out. Returns the exit status: that of the export or
/// the summary, and 2 for a wrong argument or an output that cannot be written.
int runOffice(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace trek
