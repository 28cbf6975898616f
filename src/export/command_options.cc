// The subcommands' command lines: getopt_long over a table of options, then each value checked.
#include "export/command_options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>

#include "console/utf8.h"
#include "export/exported_record.h"
#include "export/subcommand_argv.h"

namespace trek {
namespace {

// Turns the words after a subcommand into filled option structures, or into one error line and
// false. readCommandLine builds getopt_long's tables from an OptionDefinition table and returns
// options by id, with the operands apart; parseExportOptions and parseSummaryOptions then go
// through that list, check each value and last the combinations. Errors pass through wrong, so
// they share one form. The scan runs on getopt's global variables, which readCommandLine resets at
// its start, so two scans must not run at the same time.
enum OptionId {
  kHelp = 'h',
  kOutput = 'o',
  // Ids without a short letter start above every character value, so they cannot be mistaken for a
  // letter or for the 1, '?' and ':' that getopt_long also returns.
  kJson = 256,
  kRaw,
  kXlsx,
  kPdf,
  kCsv,
  kYear,
  kFrom,
  kTo,
  kRate,
  kVersion,
};

// True for empty text as well, so callers check the length first.
bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Text that passes has exactly four digits, which lets years be compared as strings.
bool isYear(std::string_view text) { return text.size() == 4 && allDigits(text) && text != "0000"; }

// The length is tested first, so the index and both substr calls stay in range. With two digits
// each, string order is number order: "13" is above "12" and is refused.
bool isMonth(std::string_view text) {
  if (text.size() != 7 || text[4] != '-' || !isYear(text.substr(0, 4))) return false;
  const std::string_view mm = text.substr(5);
  return allDigits(mm) && mm >= "01" && mm <= "12";
}

/// Reads "AMOUNT" or "YYYY-MM:AMOUNT"; false for anything else.
bool parseRate(const std::string& text, Rate& rate) {
  // "2024-07:0.67" splits into the month 2024-07 and the amount 0.67; "0.655" has no colon and
  // leaves from empty, a rate from the start.
  const size_t colon = text.find(':');
  const std::string amount = colon == std::string::npos ? text : text.substr(colon + 1);
  rate.from = colon == std::string::npos ? "" : text.substr(0, colon);
  // With a colon the month is required, so ":0.67" is refused and not read as a rate from the
  // start.
  if (colon != std::string::npos && !isMonth(rate.from)) return false;
  return !amount.empty() && amount[0] != '-' && Decimal::parse(amount, rate.amount);
}

/// The one line of a wrong argument; false.
bool wrong(const char* command, const std::string& why, std::ostream& err) {
  // An empty command stands for the program itself, whose help is asked for without a subcommand.
  if (*command == '\0') {
    err << "trekwise: " << why << " (see trekwise --help)\n";
  } else {
    err << "trekwise: " << command << ": " << why << " (see trekwise " << command << " --help)\n";
  }
  // Always false, so that a parser can report and leave in one return statement.
  return false;
}

}  // namespace

const std::vector<OptionDefinition>& exportOptionTable() {
  // Built on the first call and kept until the program ends, so the reference returned stays good
  // for callers to hold.
  static const std::vector<OptionDefinition> table = {
      {kOutput, "output", 'o', "FILE"}, {kJson, "json", 0, nullptr},   {kRaw, "raw", 0, nullptr},
      {kXlsx, "xlsx", 0, nullptr},      {kHelp, "help", 'h', nullptr},
  };
  return table;
}

const std::vector<OptionDefinition>& summaryOptionTable() {
  // Adding a long name can make a shortened one ambiguous. As it stands "--f" is enough for
  // --from, but "--r" fits both --rate and --raw and is refused.
  static const std::vector<OptionDefinition> table = {
      {kYear, "year", 0, "YYYY"},       {kFrom, "from", 0, "YYYY-MM-DD"},
      {kTo, "to", 0, "YYYY-MM-DD"},     {kRate, "rate", 0, "[YYYY-MM:]AMOUNT"},
      {kCsv, "csv", 0, nullptr},        {kRaw, "raw", 0, nullptr},
      {kXlsx, "xlsx", 0, nullptr},      {kPdf, "pdf", 0, nullptr},
      {kOutput, "output", 'o', "FILE"}, {kHelp, "help", 'h', nullptr},
  };
  return table;
}

const std::vector<OptionDefinition>& programOptionTable() {
  static const std::vector<OptionDefinition> table = {
      {kHelp, "help", 'h', nullptr},
      {kVersion, "version", 0, nullptr},
  };
  return table;
}

namespace {

/// The word getopt_long has read last: it has gone past it, unless it is a cluster of short
/// options that goes on.
std::string lastWord(SubcommandArgv& words) { return words.argv()[std::max(1, optind - 1)]; }

/// A wrong option as a message names it: a long one as typed, a short one by its letter.
std::string wrongOptionName(const std::string& word) {
  return shownName(word.rfind("--", 0) == 0 ? word : std::string("-") + static_cast<char>(optopt));
}

/// The option of the table that getopt_long returned as c, named as it was given.
GivenOption givenOption(const std::vector<OptionDefinition>& table, int c, int longIndex) {
  const auto known = std::find_if(table.begin(), table.end(),
                                  [&](const OptionDefinition& s) { return getoptResult(s) == c; });
  const std::string given =
      longIndex >= 0 ? "--" + std::string(known->longName) : std::string("-") + known->shortName;
  return {known->id, optarg != nullptr ? optarg : "", given};
}

}  // namespace

bool readCommandLine(const char* command, const std::vector<std::string>& args,
                     const std::vector<OptionDefinition>& table, std::vector<GivenOption>& options,
                     std::vector<std::string>& operands, std::ostream& err) {
  options.clear();
  operands.clear();
  const LongOptions getopt(table, "-:");
  const std::string program = *command == '\0' ? "trekwise" : std::string("trekwise ") + command;
  SubcommandArgv words(program.c_str(), args);
  for (;;) {
    int longIndex = -1;  // set only when a long option is taken
    const int c = words.nextOption(getopt, &longIndex);
    if (c == -1) break;
    if (c == '?') return wrong(command, "unknown option " + wrongOptionName(lastWord(words)), err);
    if (c == ':') return wrong(command, wrongOptionName(lastWord(words)) + " needs a value", err);
    if (c != 1) {
      options.push_back(givenOption(table, c, longIndex));
      continue;
    }
    // A lone "-" stands for standard input elsewhere; these commands read only files, so
    // before a "--" it is no operand.
    if (std::strcmp(optarg, "-") == 0) return wrong(command, "unknown option -", err);
    operands.emplace_back(optarg);
  }
  for (int i = optind; i < words.argc(); ++i) operands.emplace_back(words.argv()[i]);
  return true;
}

namespace {

constexpr const char* kExport = "export";
constexpr const char* kSummary = "summary";

/// The -o FILE: once, and with a name.
bool takeOutput(const char* command, const GivenOption& o, std::string& output, std::ostream& err) {
  if (!output.empty()) return wrong(command, o.given + " is given twice", err);
  if (o.value.empty()) return wrong(command, o.given + " needs a file name", err);
  output = o.value;
  return true;
}

bool takeYear(const GivenOption& o, SummaryOptions& options, std::ostream& err) {
  if (!isYear(o.value)) return wrong(kSummary, "--year " + o.value + " is not a year YYYY", err);
  if (!options.year.empty()) return wrong(kSummary, "--year is given twice", err);
  options.year = o.value;
  return true;
}

/// --from or --to: a calendar date, each once.
bool takeDate(const GivenOption& o, SummaryOptions& options, std::ostream& err) {
  const std::string name = o.id == kFrom ? "--from" : "--to";
  std::string& date = o.id == kFrom ? options.from : options.to;
  if (!isIsoDate(o.value)) {
    return wrong(kSummary, name + " " + shownName(o.value) + " is not a calendar date YYYY-MM-DD",
                 err);
  }
  if (!date.empty()) return wrong(kSummary, name + " is given twice", err);
  date = o.value;
  return true;
}

/// A --rate: one from the start and one from each month at the most.
bool takeRate(const GivenOption& o, SummaryOptions& options, std::ostream& err) {
  Rate rate;
  if (!parseRate(o.value, rate)) {
    return wrong(kSummary, "--rate " + shownName(o.value) + " is not AMOUNT or YYYY-MM:AMOUNT",
                 err);
  }
  for (const Rate& r : options.rates) {
    if (r.from == rate.from) {
      return wrong(kSummary, "two rates from " + (rate.from.empty() ? "the start" : rate.from),
                   err);
    }
  }
  options.rates.push_back(rate);
  return true;
}

/// --csv, --xlsx or --pdf: one of them, as often as it is given; formatGiven is the first.
bool takeFormat(const GivenOption& o, std::string& formatGiven, SummaryOptions& options,
                std::ostream& err) {
  const std::string name = o.id == kCsv ? "--csv" : o.id == kXlsx ? "--xlsx" : "--pdf";
  if (!formatGiven.empty() && formatGiven != name) {
    return wrong(kSummary, formatGiven + " and " + name + " cannot be given together", err);
  }
  formatGiven = name;
  if (o.id == kCsv) options.csv = true;
  if (o.id == kXlsx) options.office = OfficeFormat::Xlsx;
  if (o.id == kPdf) options.office = OfficeFormat::Pdf;
  return true;
}

/// One option of the summary's command line but --help; false, said on err, for a wrong one.
bool takeSummaryOption(const GivenOption& o, std::string& formatGiven, SummaryOptions& options,
                       std::ostream& err) {
  switch (o.id) {
    case kYear:
      return takeYear(o, options, err);
    case kFrom:
    case kTo:
      return takeDate(o, options, err);
    case kRate:
      return takeRate(o, options, err);
    case kCsv:
    case kXlsx:
    case kPdf:
      return takeFormat(o, formatGiven, options, err);
    case kRaw:
      options.raw = true;
      return true;
    case kOutput:
      return takeOutput(kSummary, o, options.output, err);
  }
  return true;
}

}  // namespace

bool parseExportOptions(const std::vector<std::string>& args, ExportOptions& options,
                        std::ostream& err) {
  std::vector<GivenOption> given;
  std::vector<std::string> operands;
  if (!readCommandLine(kExport, args, exportOptionTable(), given, operands, err)) return false;
  for (const GivenOption& o : given) {
    if (o.id == kHelp) {
      options.help = true;
      return true;
    }
    if (o.id == kOutput && !takeOutput(kExport, o, options.output, err)) return false;
    if (o.id == kJson) options.json = true;
    if (o.id == kRaw) options.raw = true;
    if (o.id == kXlsx) options.office = OfficeFormat::Xlsx;
  }
  if (options.json && options.office != OfficeFormat::None) {
    return wrong(kExport, "--json and --xlsx cannot be given together", err);
  }
  options.files = operands;
  return true;
}

bool parseSummaryOptions(const std::vector<std::string>& args, SummaryOptions& options,
                         std::ostream& err) {
  std::vector<GivenOption> given;
  std::vector<std::string> operands;
  if (!readCommandLine(kSummary, args, summaryOptionTable(), given, operands, err)) return false;
  std::string formatGiven;
  for (const GivenOption& o : given) {
    if (o.id == kHelp) {
      options.help = true;
      return true;
    }
    if (!takeSummaryOption(o, formatGiven, options, err)) return false;
  }
  if (!operands.empty()) return wrong(kSummary, "unknown argument " + shownName(operands[0]), err);
  if (!options.from.empty() && !options.to.empty() && options.from > options.to) {
    return wrong(kSummary, "--from " + options.from + " is after --to " + options.to, err);
  }
  std::sort(options.rates.begin(), options.rates.end(),
            [](const Rate& a, const Rate& b) { return a.from < b.from; });
  return true;
}

bool wantsOfficeOutput(OfficeFormat format) { return format != OfficeFormat::None; }

int noOfficeOutput(const char* command, std::ostream& err) {
  err << "trekwise: " << command << ": this build has no workbook or PDF output (--xlsx, --pdf)\n";
  return 2;
}

bool isIsoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // The calendar check of the logs' dates, which are MM-DD-YYYY.
  const std::string logForm = text.substr(5, 5) + "-" + text.substr(0, 4);
  // calendarDate needs somewhere to write its result; only its answer is used here.
  std::string iso;
  return calendarDate(logForm, iso);
}

}  // namespace trek
