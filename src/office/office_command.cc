// trekwise-office: reads its options with getopt_long, the logs with the export's reader and
// the figures with the summary's own sums, and writes them as a workbook or a PDF.
#include "office/office_command.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "export/log_reader.h"
#include "export/output_file.h"
#include "export/subcommand_argv.h"
#include "export/summary.h"
#include "office/paper_size.h"
#include "office/summary_pdf.h"
#include "office/workbook.h"

namespace trek {

// runOffice prints this before it looks at the command word, so -h gives the same text for export,
// summary and a wrong command.
const char* const kOfficeHelp =
    "Usage: trekwise export --xlsx -o FILE.xlsx [--] [FILE...]\n"
    "       trekwise summary --xlsx -o FILE.xlsx [--year YYYY] [--rate [YYYY-MM:]AMOUNT ...]\n"
    "       trekwise summary --pdf -o FILE.pdf [--year YYYY] [--rate [YYYY-MM:]AMOUNT ...]\n"
    "\n"
    "Writes the export or the summary as a workbook or a printable PDF. trekwise\n"
    "hands these options to trekwise-office, the program installed beside it.\n"
    "  --xlsx             a workbook. export: one sheet of trips with the CSV's\n"
    "                     columns; summary: the month and destination tables, the\n"
    "                     total and the amount\n"
    "  --pdf              summary only: a heading with the period and the folder,\n"
    "                     the tables, the total and amount and a bar chart of miles\n"
    "                     per month; on Letter where the locale's paper (LC_PAPER)\n"
    "                     is Letter, on A4 otherwise; pages numbered past the first\n"
    "  -o, --output FILE  where it goes: an existing FILE is replaced only once the\n"
    "                     new one is whole, and never when it is a log\n"
    "  --year, --rate     as in trekwise summary --help\n"
    "  -h, --help         this text\n"
    "\n"
    "Cells hold values, never formulas: dates as dates (before 1900 as text), readings\n"
    "and miles as numbers where they are numbers, everything else as text. Problems\n"
    "go to standard error as FILE:RECORD: what. Exit status: 0; 1 for problems or a\n"
    "month without a rate; 2 for a wrong argument, a log that cannot be read or a\n"
    "FILE that cannot be written.\n"
    "\n"
    "Examples:\n"
    "  trekwise export --xlsx -o trips.xlsx MILEAGE.003 MILEAGE.TRK\n"
    "  trekwise summary --xlsx -o summary.xlsx --rate 0.655\n"
    "  trekwise summary --pdf -o 2024.pdf --year 2024 --rate 0.655 --rate 2024-07:0.67\n";

namespace {

// Filled by parseOptions, judged by checkOptions, then read by the two run functions. A year or a
// rate is kept twice: as an argument pair in summaryArgs for summaryFigures, and as the bare text
// for the PDF.
struct Options {
  // json and csv produce nothing here; they are kept so that checkOptions can refuse them by name.
  bool xlsx = false, pdf = false, json = false, csv = false, help = false;
  std::string output;
  std::vector<std::string> summaryArgs;  ///< --year and --rate, for the summary's own reading
  std::string year;
  std::vector<std::string> rates;
  std::vector<std::string> files;
};

// Ids from 256 up lie above every character code, so an option without a letter cannot be confused
// with 'o', 'h' or the ':' and '?' that report errors.
enum OptionId { kXlsx = 256, kPdf, kYear, kRate, kJson, kCsv };

// The table is a static local, so the reference stays valid as long as the program runs. A new
// option needs a row here and a case in takeOption, which passes over ids it does not know.
const std::vector<OptionDefinition>& officeOptionTable() {
  static const std::vector<OptionDefinition> table = {
      {kXlsx, "xlsx", 0, nullptr},
      {kPdf, "pdf", 0, nullptr},
      {'o', "output", 'o', "FILE"},
      {kYear, "year", 0, "YYYY"},
      {kRate, "rate", 0, "[YYYY-MM:]AMOUNT"},
      {kJson, "json", 0, nullptr},
      {kCsv, "csv", 0, nullptr},
      {'h', "help", 'h', nullptr},
  };
  return table;
}

/// What is wrong with the word given, for getopt_long's ':' (a value missing) or '?'.
std::string wrongOption(int result, const std::string& given) {
  const bool longForm = given.rfind("--", 0) == 0;
  // -o is the one short option with a value, so its message can be fixed text.
  if (result == ':')
    return longForm ? given.substr(0, given.find('=')) + " needs a value" : "-o needs a value";
  // For a long option, optopt can be an id such as 257 for --pdf=x, which is no letter; a word
  // that starts with -- is therefore shown whole.
  return "unknown option " +
         (optopt != 0 && !longForm ? std::string("-") + static_cast<char>(optopt) : given);
}

/// Takes one option that getopt_long returned, its value in optarg; false, with why not, for
/// a second or an empty -o.
bool takeOption(int option, Options& options, std::string& whyNot) {
  switch (option) {
    case kXlsx:
      options.xlsx = true;
      break;
    case kPdf:
      options.pdf = true;
      break;
    case 'o':
      // An empty name is refused below, so a filled output proves an earlier -o, and an empty one
      // in checkOptions means that none was given.
      if (!options.output.empty()) return (whyNot = "-o is given twice", false);
      options.output = optarg;
      if (options.output.empty()) return (whyNot = "-o needs a file name", false);
      break;
    case kYear:
      options.year = optarg;
      // A repeated --year leaves the last one in year, but summaryArgs keeps every pair in the
      // order typed, as it does for --rate.
      options.summaryArgs.insert(options.summaryArgs.end(), {"--year", optarg});
      break;
    case kRate:
      options.rates.emplace_back(optarg);
      options.summaryArgs.insert(options.summaryArgs.end(), {"--rate", optarg});
      break;
    case kJson:
      options.json = true;
      break;
    case kCsv:
      options.csv = true;
      break;
    case 'h':
      options.help = true;
      break;
  }
  return true;
}

/// Reads the options after the command word; false, with why not, for a wrong one.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& whyNot) {
  static const LongOptions kLong(officeOptionTable());
  // With no arguments at all, first is 0 and the range of words is empty, so args[0] is never
  // touched.
  const size_t first = args.empty() ? 0 : 1;  // the command word stands where a program's name does
  SubcommandArgv words(first == 0 ? "" : args[0].c_str(), {args.begin() + first, args.end()});
  for (int option; (option = words.nextOption(kLong)) != -1;) {
    if (option == ':' || option == '?') {
      whyNot = wrongOption(option, words.argv()[optind - 1]);
      return false;
    }
    if (!takeOption(option, options, whyNot)) return false;
  }
  // getopt_long has moved the files behind the options, in their order.
  options.files.assign(words.argv() + optind, words.argv() + words.argc());
  return true;
}

/// The options that go together for the command; false, with why not, for others.
bool checkOptions(const std::string& command, const Options& o, std::string& whyNot) {
  // Sets the reason and gives false, so that each rule below is a single return.
  const auto wrong = [&](const std::string& why) {
    whyNot = why;
    return false;
  };
  // These two tests leave exactly one format chosen, which the choice of format below and the
  // messages rely on.
  if (o.xlsx && o.pdf) return wrong("--xlsx and --pdf go one at a time");
  if (!o.xlsx && !o.pdf) return wrong("--xlsx or --pdf is needed");
  const char* format = o.xlsx ? "--xlsx" : "--pdf";
  if (command == "export") {
    if (o.pdf) return wrong("--pdf is for the summary: trekwise summary --pdf");
    if (o.json) return wrong("--json cannot go with --xlsx");
    // summaryArgs[0] is the option name given first: --rate 0.655 --year 2024 is reported as
    // --rate.
    if (o.csv || !o.summaryArgs.empty()) {
      return wrong(std::string(o.csv ? "--csv" : o.summaryArgs[0]) + " is not an export option");
    }
  } else {
    if (o.csv) return wrong(std::string("--csv cannot go with ") + format);
    if (o.json) return wrong("--json is not a summary option");
    if (!o.files.empty()) return wrong("unknown argument " + o.files[0]);
  }
  if (o.output.empty()) return wrong(std::string(format) + " needs -o FILE");
  return true;
}

// Falls back to "." when getcwd fails, for instance because the folder was removed or its path is
// longer than the buffer.
std::string currentFolder() {
  char folder[PATH_MAX];
  return ::getcwd(folder, sizeof folder) != nullptr ? folder : ".";
}

// Returns the status of the problems found in the logs, or -1 with whyNot when the workbook could
// not be written.
int runExportWorkbook(const Options& options, OutputFile& file, std::ostream& err,
                      std::string& whyNot) {
  std::vector<std::string> names = options.files;
  if (names.empty()) names.push_back("MILEAGE.TRK");
  ProblemLines problems(err);
  if (!writeTripsWorkbook(file.temporaryName(), names, problems, whyNot)) return -1;
  problems.flush();
  return problems.status();
}

// Returns the status of the figures, -1 with whyNot when writing failed, or -2 when summaryFigures
// refused the arguments and has already told err why.
int runSummaryOutput(const Options& options, OutputFile& file, std::ostream& err,
                     std::string& whyNot) {
  SummaryFigures figures;
  if (!summaryFigures(options.summaryArgs, figures, err)) return -2;
  if (options.xlsx) {
    // The workbook is written by name and the PDF through the descriptor, but both go to the same
    // temporary file, which runOffice commits.
    return writeSummaryWorkbook(file.temporaryName(), figures, whyNot) ? figures.status : -1;
  }
  const PrintableSummary about{options.year, options.rates, currentFolder(), localePaper()};
  return writeSummaryPdf(file.descriptor(), figures, about, whyNot) ? figures.status : -1;
}

}  // namespace

// Arguments are checked completely before the output file is created, so a wrong one leaves the
// disk untouched. Negative values from the run functions stay inside; the caller sees 0 or above.
int runOffice(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::string command = args.empty() ? "" : args[0];
  const std::string prefix = "trekwise: " + command + ": ";
  Options options;
  std::string whyNot;
  // The result is kept rather than acted on at once, because a wrong command word is reported
  // ahead of a wrong option. Help needs a clean parse: --help with an unknown option after it is
  // an error.
  const bool parsed = parseOptions(args, options, whyNot);
  if (parsed && options.help) {
    out << kOfficeHelp;
    out.flush();
    // The flush before this brings out a failed write, such as to a full disk, which then ends
    // with 2.
    return out ? 0 : 2;
  }
  if (command != "export" && command != "summary") {
    err << "trekwise-office: run as trekwise export --xlsx or trekwise summary --xlsx|--pdf"
           " (see trekwise-office --help)\n";
    return 2;
  }
  // whyNot comes from whichever of the two failed; checkOptions does not run on options read
  // halfway.
  if (!parsed || !checkOptions(command, options, whyNot)) {
    err << prefix << whyNot << " (see trekwise " << command << " --xlsx --help)\n";
    return 2;
  }

  OutputFile file;
  // The export's files are never written over, whatever their names.
  if (!file.create(options.output, command == "export" ? options.files : std::vector<std::string>{},
                   whyNot)) {
    err << prefix << options.output << ": " << whyNot << '\n';
    return 2;
  }
  const int status = command == "export" ? runExportWorkbook(options, file, err, whyNot)
                                         : runSummaryOutput(options, file, err, whyNot);
  // This must stand before the test for negative values, which would add a second message with an
  // empty reason.
  if (status == -2) return 2;  // a wrong --year or --rate, said by the summary
  // commit runs only when writing succeeded. A status of 1 for problems in the logs still puts the
  // document in place.
  if (status < 0 || !file.commit(whyNot)) {
    err << prefix << options.output << ": cannot be written: " << whyNot << '\n';
    return 2;
  }
  return status;
}

}  // namespace trek
