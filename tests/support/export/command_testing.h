// Test helper for the subcommands: a run's exit status and everything it wrote.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace trek::testing {

struct CommandOutput {
  int status;
  std::string out;
  std::string err;
};

/// Runs a subcommand (runExport, runSummary) with args, keeping its output.
template <typename Command>
CommandOutput runCommand(Command command, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = command(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace trek::testing
