// The hand-off of workbook and PDF output to trekwise-office, the program beside this one.
#pragma once

namespace trek {

/// True when the command line (argv[1] "export" or "summary") asks for a workbook or a PDF:
/// --xlsx or --pdf before any "--".
bool wantsOfficeOutput(int argc, char** argv);

/// Runs trekwise-office from the folder this program was started from, with the same
/// arguments. Returns only when it cannot: then one line on standard error says why, and the
/// result is the exit status 2.
int runOfficeProgram(char** argv);

}  // namespace trek
