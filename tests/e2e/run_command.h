// The built program run as a command in a folder, without a terminal, as a script would run it.
#pragma once

#include <string>
#include <vector>

namespace trek::e2e {

struct CommandRun {
  int status = -1;  ///< the exit status, or -1 when it did not end by itself in time
  std::string out;
  std::string err;
};

/// Runs the program under test with args in folder, in a session of its own, standard input from
/// /dev/null and its output kept in files elsewhere. A command that waited on something would
/// never end: one that has not ended by the deadline (kDeadline) is killed.
CommandRun runCommandIn(const std::string& folder, const std::vector<std::string>& args);

}  // namespace trek::e2e
