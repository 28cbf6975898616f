// The command lines of the subcommands: one grammar, read with getopt_long, and what each asks.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "export/decimal.h"

namespace trek {

/// One option of a command line.
struct OptionDefinition {
  int id;                 ///< what the reader returns for it
  const char* longName;   ///< without its "--"
  char shortName;         ///< 0 when it has none
  const char* valueName;  ///< the value it takes, as the usage names it; nullptr for none
};

struct GivenOption {
  int id;
  std::string value;
  std::string given;  ///< as typed, for messages
};

/// Reads args with getopt_long, as GNU programs read theirs: "--name VALUE",
/// "--name=VALUE", "-x VALUE", "-xVALUE", a long name shortened to any
/// unambiguous start, options and operands in any order, and "--" ending the
/// options. False, with one line on err, for an unknown option (a lone "-"
/// before a "--" among them), a missing value or a value to an option that
/// takes none. Can be called any number of
/// times: getopt's state is reset first.
bool readCommandLine(const char* command, const std::vector<std::string>& args,
                     const std::vector<OptionDefinition>& table, std::vector<GivenOption>& options,
                     std::vector<std::string>& operands, std::ostream& err);

/// The output in a workbook or a PDF file, which the office program makes.
enum class OfficeFormat { None, Xlsx, Pdf };

struct ExportOptions {
  bool help = false;
  bool json = false;
  bool raw = false;
  OfficeFormat office = OfficeFormat::None;
  std::string output;  ///< the -o FILE; empty for standard output
  std::vector<std::string> files;
};

struct Rate {
  std::string from;  ///< "YYYY-MM", or empty for a rate from the start
  Decimal amount;
};

struct SummaryOptions {
  bool help = false;
  bool csv = false;
  bool raw = false;
  OfficeFormat office = OfficeFormat::None;
  std::string output;
  std::string year;  ///< "YYYY", or empty for every year
  std::string from;  ///< "YYYY-MM-DD", or empty
  std::string to;
  std::vector<Rate> rates;  ///< in the order of their months, the rate from the start first
  /// Whether a period is asked for (a year or dates): undated trips are then left out.
  bool period() const { return !year.empty() || !from.empty() || !to.empty(); }
};

/// The options of each command line, in the order the usage lists them.
const std::vector<OptionDefinition>& exportOptionTable();
const std::vector<OptionDefinition>& summaryOptionTable();
const std::vector<OptionDefinition>& programOptionTable();

/// The options of "trekwise export" and "trekwise summary", the words after
/// the subcommand's; false, said in one line on err, for a wrong argument.
bool parseExportOptions(const std::vector<std::string>& args, ExportOptions& options,
                        std::ostream& err);
bool parseSummaryOptions(const std::vector<std::string>& args, SummaryOptions& options,
                         std::ostream& err);

/// Whether a command line asks for output that the office program makes.
bool wantsOfficeOutput(OfficeFormat format);

/// Answers a command line of the named subcommand that asks for office output
/// where the office program is not there to write it: one line on err, and the
/// exit status 2.
int noOfficeOutput(const char* command, std::ostream& err);

/// Whether text is a calendar date YYYY-MM-DD.
bool isIsoDate(const std::string& text);

}  // namespace trek
