// The import subcommand: every row of a CSV file checked as a trip, then the log replaced whole.
#include "export/import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/utf8.h"
#include "export/csv_reader.h"
#include "export/export.h"
#include "export/imported_trip.h"
#include "export/log_swap.h"
#include "export/subcommand_argv.h"
#include "store/trip_table.h"

namespace trek {

// Turns a CSV file into a log: the arguments are parsed, the whole text is read and split into
// rows, and each row is checked and put into the shared trip table. Only when no row has a problem
// does swapInTable put the table in place of the log, or with a dry run just say what would
// happen. The helpers hand back a reason as text and runImport words the message and picks the
// exit status. The table and recordCount are globals, so they are filled before the swap and reset
// on the way out.
const char* const kImportHelp =
    "Usage: trekwise import [--into LOG] [-n | --dry-run] [--] CSV\n"
    "\n"
    "Makes a log from a CSV file (\"-\" for standard input), so that\n"
    "  trekwise export > trips.csv, a correction in a spreadsheet, and\n"
    "  trekwise import trips.csv\n"
    "mend the log. The CSV is RFC 4180 in UTF-8; its header names the columns, and\n"
    "date, destination, odometer_start and odometer_end are needed, in any order;\n"
    "other columns (file, record, miles) are left out, and the miles are worked out\n"
    "again from the readings, as Add Records does. Each row must be a trip Add\n"
    "Records could have made: a destination of 1 to 34 characters of code page 437,\n"
    "a date YYYY-MM-DD or MM-DD-YYYY, readings of at most eight digits before the\n"
    "point and one after (45321.0). Every row that is not is listed on standard\n"
    "error as CSV:LINE: what, and nothing is written.\n"
    "  --into LOG     the log to replace: MILEAGE.TRK unless it names another log of\n"
    "                 the current folder (MILEAGE.003, MILEAGE.SAV)\n"
    "  -n, --dry-run  check the rows and say what would be written; write nothing\n"
    "  -h, --help     this text\n"
    "\n"
    "The old log is kept as the first free name of MILEAGE.B01 to MILEAGE.B99; type\n"
    "B01 at the review prompt to open it. The new log takes its place in one rename,\n"
    "so that the log is always the old one or the new one, and the import is refused\n"
    "while a copy of the program has the log. Exit status: 0; 1 for rows that are\n"
    "not trips or more than 2,000 of them; 2 for a wrong argument, a CSV file that\n"
    "cannot be read, or a log in use or that could not be replaced.\n"
    "\n"
    "Example: trekwise export > trips.csv; trekwise import --dry-run trips.csv\n";

namespace {

/// Larger than any log's export: 2,000 trips take a few hundred kilobytes.
constexpr size_t kLargestCsv = size_t{64} << 20;

struct Options {
  std::string log = "MILEAGE.TRK";
  bool dryRun = false;
  bool help = false;
  // Stays empty when --help ends the parsing early, so it may be used only after options.help is
  // ruled out.
  std::string csv;
};

/// A log of the current folder: MILEAGE. and one to three letters or digits, as the review
/// names them.
bool isLogOfFolder(const std::string& name) {
  const std::string prefix = "MILEAGE.";
  // rfind from position 0 can match only at the start, which makes it a prefix test.
  // "../MILEAGE.TRK" fails here, so no path to another folder gets through.
  if (name.rfind(prefix, 0) != 0) return false;
  const std::string extension = name.substr(prefix.size());
  // "MILEAGE.TRK/" has the right prefix but fails here: its extension "TRK/" is four characters
  // long, and a slash is neither a letter nor a digit.
  return !extension.empty() && extension.size() <= 3 &&
         std::all_of(extension.begin(), extension.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

}  // namespace

const std::vector<OptionDefinition>& importOptionTable() {
  // Static, because the caller gets a reference. The first letter of each entry is the one the
  // switch in parseOptions tests for.
  static const std::vector<OptionDefinition> table = {
      {'i', "into", 0, "LOG"}, {'n', "dry-run", 'n', nullptr}, {'h', "help", 'h', nullptr}};
  return table;
}

namespace {

/// The options, or a line on err and false for a wrong argument.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::ostream& err) {
  const auto wrong = [&](const std::string& why) {
    err << "trekwise: import: " << why << " (see trekwise import --help)\n";
    return false;
  };
  static const LongOptions kLong(importOptionTable());
  SubcommandArgv words("import", args);
  bool into = false;
  for (int c; (c = words.nextOption(kLong)) != -1;) {
    switch (c) {
      case 'i':
        if (into) return wrong("--into is given twice");
        into = true;
        options.log = optarg;
        if (!isLogOfFolder(options.log)) {
          return wrong("--into " + shownName(options.log) +
                       " is not a log of this folder: MILEAGE. and one to three letters or "
                       "digits, such as MILEAGE.TRK or MILEAGE.003");
        }
        break;
      case 'n':
        options.dryRun = true;
        break;
      case 'h':
        options.help = true;
        return true;
      default:
        return wrong(words.wrongOption(c));
    }
  }
  const int operands = words.argc() - optind;
  if (operands == 0) return wrong("the CSV file to import is missing");
  if (operands > 1) return wrong("one CSV file at a time");
  options.csv = words.argv()[optind];
  return true;
}

/// The bytes of the CSV file, or of in for "-"; false with why not.
bool readCsvText(const std::string& path, std::istream& in, std::string& text, std::string& why) {
  text.clear();
  if (path == "-") {
    char buffer[65536];
    // The last read comes up short and fails the stream, yet its bytes are in the buffer; gcount()
    // lets them be appended before the loop ends.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      text.append(buffer, static_cast<size_t>(in.gcount()));
      // Stops an endless input from filling the memory. The text may run past the limit by up to
      // one buffer, and this function still returns true: the caller must compare the size itself.
      if (text.size() > kLargestCsv) break;
    }
    // Reaching the end sets the eof and fail bits but not the bad one, so this tells a read error
    // from a plain end.
    if (in.bad()) {
      why = "cannot be read";
      return false;
    }
  } else {
    // Opening a folder for reading succeeds; it is the first read that fails, and its error
    // becomes the message.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      why = std::strerror(errno);
      return false;
    }
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      // A signal came before any byte was read, so the same read can be repeated with nothing
      // lost.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // The reason is saved before close, which may change errno.
        why = std::strerror(errno);
        ::close(fd);
        return false;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<size_t>(n));
      if (text.size() > kLargestCsv) break;
    }
    ::close(fd);
  }
  return true;
}

/// Where the four columns a trip needs are.
struct Columns {
  size_t date = 0, destination = 0, odometerStart = 0, odometerEnd = 0;
};

/// A header cell as a column name: without blanks around it, in lower case.
std::string columnName(std::string_view cell) {
  const size_t first = cell.find_first_not_of(' ');
  const size_t last = cell.find_last_not_of(' ');
  // A cell of blanks alone gives npos and becomes the empty name. For " miles " first is 1 and
  // last is 5, so five characters from 1 on are kept.
  std::string name(first == std::string_view::npos ? "" : cell.substr(first, last - first + 1));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

/// Finds the columns in the header; what is wrong with it, or empty.
std::string findColumns(const CsvRow& header, Columns& columns) {
  if (!header.error.empty()) return header.error;
  // Each index is a reference into columns, so the assignment in the loop fills the caller's
  // struct although n itself is const.
  const struct {
    const char* name;
    size_t& index;
  } needed[] = {{"date", columns.date},
                {"destination", columns.destination},
                {"odometer_start", columns.odometerStart},
                {"odometer_end", columns.odometerEnd}};
  for (const auto& n : needed) {
    // The whole header is searched even after a match, because a column named twice leaves open
    // which one is meant.
    int found = 0;
    for (size_t i = 0; i < header.fields.size(); ++i) {
      if (columnName(header.fields[i]) != n.name) continue;
      n.index = i;
      ++found;
    }
    if (found > 1) return std::string("the header names the column ") + n.name + " twice";
    if (found == 0) {
      return std::string("the header has no column ") + n.name +
             "; it needs date, destination, odometer_start and odometer_end";
    }
  }
  return {};
}

std::string trips(size_t count) {
  return std::to_string(count) + (count == 1 ? " trip" : " trips");
}

/// The rows of the CSV file, its header first, and where a trip's columns are in them. 0, or
/// the exit status of a file that cannot be read or holds no trips' header (said on err).
int readTripRows(const Options& options, const std::string& source, std::istream& in,
                 std::ostream& err, std::vector<CsvRow>& rows, Columns& columns) {
  std::string text, why;
  if (!readCsvText(options.csv, in, text, why)) {
    err << "trekwise: import: " << source << ": " << why << '\n';
    return 2;
  }
  if (text.size() > kLargestCsv) {
    err << source << ": larger than 64 MiB, far more than the 2,000 trips a log holds; nothing "
        << "was written\n";
    return 1;
  }
  rows = readCsvRows(text);
  if (rows.empty()) {
    err << source << ":1: no header row; it must name date, destination, odometer_start and "
        << "odometer_end\n";
    return 1;
  }
  if (const std::string wrong = findColumns(rows[0], columns); !wrong.empty()) {
    err << source << ':' << rows[0].line << ": " << wrong << '\n';
    return 1;
  }
  return 0;
}

/// What is wrong with row number r as a trip; when nothing is and it fits in a log, the trip
/// goes into the trip table at record r.
std::vector<std::string> importRow(const std::vector<CsvRow>& rows, size_t r,
                                   const Columns& columns) {
  const CsvRow& row = rows[r];
  std::vector<std::string> problems;
  if (!row.error.empty()) {
    problems.push_back(row.error);
  } else if (row.fields.size() != rows[0].fields.size()) {
    problems.push_back(std::to_string(row.fields.size()) + " fields where the header has " +
                       std::to_string(rows[0].fields.size()));
  } else {
    const auto cell = [&](size_t i) { return withoutFormulaGuard(row.fields[i]); };
    TripRecord trip;
    const TripCells cells{cell(columns.date), cell(columns.destination),
                          cell(columns.odometerStart), cell(columns.odometerEnd)};
    if (importedTrip(cells, trip, problems) && r <= static_cast<size_t>(kMaxRecords)) {
      tripTable.setRecord(static_cast<int>(r), trip);
    }
  }
  return problems;
}

/// Every row into the trip table, so that one run lists everything there is to mend; false,
/// with each row that is not a trip said on err, when any is not or there are more than a log
/// holds.
bool importRows(const std::vector<CsvRow>& rows, const Columns& columns, const std::string& source,
                std::ostream& err) {
  bool bad = false;
  for (size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string> problems = importRow(rows, r, columns);
    if (problems.empty()) continue;
    bad = true;
    err << source << ':' << rows[r].line << ": ";
    for (size_t i = 0; i < problems.size(); ++i) err << (i > 0 ? "; " : "") << problems[i];
    err << '\n';
  }
  const size_t count = rows.size() - 1;
  if (count > static_cast<size_t>(kMaxRecords)) {
    err << source << ": " << trips(count) << ", more than the 2,000 a log holds\n";
    bad = true;
  }
  return !bad;
}

/// Puts the trip table's count trips in place of the log, or says what that would do; the
/// exit status.
int replaceLog(const Options& options, const std::string& source, size_t count, std::ostream& out,
               std::ostream& err) {
  recordCount = static_cast<int>(count);
  const LogSwap swap = swapInTable(options.log, options.dryRun);
  resetTripTable();
  if (!swap.done) {
    err << "trekwise: import: " << options.log << ' ' << swap.whyNot << "; nothing was changed\n";
    return 2;
  }
  const std::string kept = swap.backup.empty() ? ""
                                               : swap.backup + " (" +
                                                     swap.backup.substr(swap.backup.find('.') + 1) +
                                                     " at the review prompt opens it)";
  if (options.dryRun) {
    out << "Dry run: " << trips(count) << " from " << source << " would be written into "
        << options.log << (kept.empty() ? ", a new log" : "; the old log would be kept as " + kept)
        << "; nothing was written\n";
  } else {
    out << trips(count) << " from " << source << " written into " << options.log
        << (kept.empty() ? ", a new log" : "; the old log is kept as " + kept) << '\n';
  }
  int status = 0;
  if (!swap.folderUnsynced.empty()) {
    err << "trekwise: import: the folder could not be synced after the rename ("
        << swap.folderUnsynced << "); a power cut now could bring the old log back\n";
    status = 2;
  }
  return finishOutput("import", status, out, err);
}

}  // namespace

int runImport(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err) {
  Options options;
  if (!parseOptions(args, options, err)) return 2;
  if (options.help) return writeHelp("import", kImportHelp, out, err);
  const std::string source = options.csv == "-" ? "stdin" : shownName(options.csv);
  std::vector<CsvRow> rows;
  Columns columns;
  if (const int status = readTripRows(options, source, in, err, rows, columns)) return status;
  resetTripTable();
  if (!importRows(rows, columns, source, err)) {
    err << "trekwise: import: nothing was written\n";
    resetTripTable();
    return 1;
  }
  return replaceLog(options, source, rows.size() - 1, out, err);
}

}  // namespace trek
