// The program's command line: a subcommand, an option answered at once, or the program itself.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace trek {

/// The text of "trekwise --help".
extern const char* const kProgramHelp;

/// Answers the words after the program's name when they ask for a
/// subcommand or an option: true, with the exit status. A first word that is
/// neither is an error, one line on err naming it and the subcommands, status
/// 2. False when there are no words: the program itself is to start.
bool answerCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       int& status);

}  // namespace trek
