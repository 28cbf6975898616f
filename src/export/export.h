// The export subcommand: the log's records as CSV or JSON Lines for a spreadsheet or tax software.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "export/output_file.h"

namespace trek {

/// The text of "trekwise export --help".
extern const char* const kExportHelp;

/// Runs "trekwise export" with the arguments after the word export: writes
/// the records to out (or the -o FILE) and the problems to err. Returns the
/// exit status: 0, 1 when a record has a problem, 2 for a file that cannot be
/// read or a wrong argument.
int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// Flushes what a subcommand wrote to out: the exit status it ends with, 2
/// (said on err) when the output could not be written.
int finishOutput(const char* command, int status, std::ostream& out, std::ostream& err);

/// Writes a subcommand's --help text to out; the exit status, as finishOutput gives it.
int writeHelp(const char* command, const char* help, std::ostream& out, std::ostream& err);

/// Where a subcommand's output goes: out, or the -o FILE, which is never a
/// log and is replaced only once all of the output is written.
class CommandOutput {
 public:
  /// file is the -o FILE, or empty for out.
  CommandOutput(const char* command, const std::string& file, std::ostream& out, std::ostream& err)
      : command_(command), name_(file), out_(out), err_(err) {}

  /// Gets the -o FILE ready for the output of a command that reads logsRead;
  /// false, said on err, when it must not or cannot be written.
  bool open(const std::vector<std::string>& logsRead);
  std::ostream& stream() { return name_.empty() ? out_ : file_.stream(); }
  /// The exit status the command ends with: status, or 2 (said on err) when
  /// the output could not be written whole.
  int finish(int status);

 private:
  const char* command_;
  std::string name_;
  std::ostream& out_;
  std::ostream& err_;
  OutputFile file_;
};

}  // namespace trek
