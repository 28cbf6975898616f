// The summary subcommand: exact sums of the exported distances by month and destination.
#include "export/summary.h"

#include <algorithm>
#include <map>

#include "export/decimal.h"
#include "export/export.h"
#include "export/log_reader.h"
#include "export/text_formats.h"
#include "store/log_names.h"

namespace trek {

const char* const kSummaryHelp =
    "Usage: trekwise summary [--year YYYY] [--rate [YYYY-MM:]AMOUNT ...] [--csv]\n"
    "\n"
    "Adds up the trips of the logs in the current folder (MILEAGE.001 to MILEAGE.012\n"
    "and MILEAGE.TRK, those present) by the month of their date (undated when it is\n"
    "not a calendar date), by destination, largest first, and in total.\n"
    "  --year YYYY            only the trips dated in that year\n"
    "  --rate AMOUNT          the amount at AMOUNT a mile, an exact decimal (0.655)\n"
    "  --rate YYYY-MM:AMOUNT  a rate for the trips from that month on, once for each\n"
    "                         change; a plain AMOUNT applies from the start\n"
    "  --csv                  CSV with the header group,key,trips,miles,amount\n"
    "\n"
    "The miles are added exactly, in decimal, from the distances the export writes;\n"
    "the total can differ in its last digits from the printed report's, which adds\n"
    "in 32-bit floating point. Miles are shown with one decimal and the amount with\n"
    "two, rounded half away from zero. Problems go to standard error as\n"
    "FILE:RECORD: what. Exit status: 0; 1 for problems or a month without a rate; 2\n"
    "for a log that cannot be read or a wrong argument.\n"
    "\n"
    "Example: trekwise summary --year 2024 --rate 0.655 --rate 2024-07:0.67\n";

namespace {

struct Rate {
  std::string from;  ///< "YYYY-MM", or empty for a rate from the start
  Decimal amount;
};

struct Options {
  std::string year;  ///< empty for every year
  std::vector<Rate> rates;
  bool csv = false;
  bool help = false;
};

struct Group {
  int64_t trips = 0;
  ExactSum sum;
  Decimal miles;  ///< the sum, once all is added
};

bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isYear(std::string_view text) { return text.size() == 4 && allDigits(text) && text != "0000"; }

bool isMonth(std::string_view text) {
  if (text.size() != 7 || text[4] != '-' || !isYear(text.substr(0, 4))) return false;
  const std::string_view mm = text.substr(5);
  return allDigits(mm) && mm >= "01" && mm <= "12";
}

/// Reads "AMOUNT" or "YYYY-MM:AMOUNT"; false for anything else.
bool parseRate(const std::string& text, Rate& rate) {
  const size_t colon = text.find(':');
  const std::string amount = colon == std::string::npos ? text : text.substr(colon + 1);
  rate.from = colon == std::string::npos ? "" : text.substr(0, colon);
  if (colon != std::string::npos && !isMonth(rate.from)) return false;
  return !amount.empty() && amount[0] != '-' && Decimal::parse(amount, rate.amount);
}

/// The options, or a line on err and false for a wrong argument.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::ostream& err) {
  const auto wrong = [&](const std::string& why) {
    err << "trekwise: summary: " << why << " (see trekwise summary --help)\n";
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    const size_t equals = name.find('=');
    const bool inlineValue = name.rfind("--", 0) == 0 && equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (name == "--year" || name == "--rate") {
      if (!inlineValue) {
        if (i + 1 == args.size()) return wrong(name + " needs a value");
        value = args[++i];
      }
      if (name == "--year") {
        if (!isYear(value)) return wrong("--year " + value + " is not a year YYYY");
        if (!options.year.empty()) return wrong("--year is given twice");
        options.year = value;
        continue;
      }
      Rate rate;
      if (!parseRate(value, rate)) {
        return wrong("--rate " + value + " is not AMOUNT or YYYY-MM:AMOUNT");
      }
      for (const Rate& r : options.rates) {
        if (r.from == rate.from)
          return wrong("two rates from " + (rate.from.empty() ? "the start" : rate.from));
      }
      options.rates.push_back(rate);
    } else if (name == "--csv" && !inlineValue) {
      options.csv = true;
    } else if (name == "--help" && !inlineValue) {
      options.help = true;
    } else {
      return wrong("unknown argument " + args[i]);
    }
  }
  std::sort(options.rates.begin(), options.rates.end(),
            [](const Rate& a, const Rate& b) { return a.from < b.from; });
  return true;
}

/// The rate for the trips of a month key ("YYYY-MM" or "undated"): the one
/// from the latest month not after it; undated trips take only a rate from
/// the start.
const Rate* rateFor(const std::string& key, const std::vector<Rate>& rates) {
  const Rate* found = nullptr;
  for (const Rate& r : rates) {
    if (r.from.empty() || (key != "undated" && r.from <= key)) found = &r;
  }
  return found;
}

/// The characters of UTF-8 text, for lining up columns.
size_t characters(const std::string& text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

/// Lines of the text summary: a key on the left, then columns right-aligned
/// to the widest entry of each.
class Table {
 public:
  void row(std::string key, std::vector<std::string> columns) {
    rows_.push_back({std::move(key), std::move(columns)});
  }
  void gap() { rows_.push_back({}); }
  void write(std::ostream& out) const {
    size_t keyWidth = 0;
    std::vector<size_t> widths;
    for (const Row& r : rows_) {
      keyWidth = std::max(keyWidth, characters(r.key));
      widths.resize(std::max(widths.size(), r.columns.size()), 0);
      for (size_t i = 0; i < r.columns.size(); ++i) {
        widths[i] = std::max(widths[i], characters(r.columns[i]));
      }
    }
    for (const Row& r : rows_) {
      std::string line = r.key;
      if (!r.columns.empty()) line.append(keyWidth - characters(r.key), ' ');
      for (size_t i = 0; i < r.columns.size(); ++i) {
        line.append(2 + widths[i] - characters(r.columns[i]), ' ');
        line += r.columns[i];
      }
      out << line << '\n';
    }
  }

 private:
  struct Row {
    std::string key;
    std::vector<std::string> columns;
  };
  std::vector<Row> rows_;
};

struct Sums {
  std::map<std::string, Group> months;  ///< "undated" sorts after every YYYY-MM
  std::map<std::string, Group> destinations;
  Group total;
};

/// Adds up the trips of the logs the options keep; lists the logs' problems.
/// Returns the exit status they give.
int addUpLogs(const Options& options, Sums& sums, std::ostream& err) {
  ProblemLines problems(err);
  std::string monthKey;  // the month of the trip before, and its group: most logs run in order
  Group* month = nullptr;
  readLogs(monthLogNames(), true, problems, [&](size_t, const ExportedRecord& r) {
    if (!options.year.empty() && (!r.dated || r.date().compare(0, 4, options.year) != 0)) {
      return true;
    }
    const std::string_view key = r.dated ? r.date().substr(0, 7) : "undated";
    if (month == nullptr || key != monthKey) {
      monthKey = key;
      month = &sums.months[monthKey];
    }
    // A distance that cannot be read adds nothing, as in the report.
    for (Group* g : {month, &sums.destinations[std::string(r.destination())], &sums.total}) {
      ++g->trips;
      if (!r.miles().empty()) g->sum.add(r.miles());
    }
    return true;
  });
  for (auto& [key, g] : sums.months) g.miles = g.sum.value();
  for (auto& [key, g] : sums.destinations) g.miles = g.sum.value();
  sums.total.miles = sums.total.sum.value();
  return problems.status();
}

/// Each month's miles at its rate, rounded to hundredths at the end; months
/// without a rate are said on err and left out (status 1).
int amountAtRates(const Sums& sums, const std::vector<Rate>& rates, std::string& amountText,
                  std::ostream& err) {
  int status = 0;
  Decimal amount;
  for (const auto& [key, g] : sums.months) {
    if (const Rate* rate = rateFor(key, rates)) {
      amount += g.miles * rate->amount;
    } else {
      err << "trekwise: summary: no rate applies to the trips of " << key
          << "; the amount leaves them out\n";
      status = 1;
    }
  }
  amountText = amount.rounded(2);
  return status;
}

void writeCsv(const Sums& sums, const std::vector<std::pair<std::string, Group>>& byMiles,
              const std::string& amountText, std::ostream& out) {
  const auto row = [&](const char* group, const std::string& key, const Group& g,
                       const std::string& amountField) {
    out << group << ',' << csvField(key) << ',' << g.trips << ',' << g.miles.text() << ','
        << amountField << "\r\n";
  };
  out << "group,key,trips,miles,amount\r\n";
  for (const auto& [key, g] : sums.months) row("month", key, g, "");
  for (const auto& [key, g] : byMiles) row("destination", key, g, "");
  row("total", "", sums.total, amountText);
}

void writeText(const Sums& sums, const std::vector<std::pair<std::string, Group>>& byMiles,
               const std::string& amountText, std::ostream& out) {
  Table table;
  const auto row = [&](const std::string& key, const Group& g) {
    table.row(key, {std::to_string(g.trips), g.miles.rounded(1)});
  };
  table.row("Month", {"Trips", "Miles"});
  for (const auto& [key, g] : sums.months) row(key, g);
  table.gap();
  table.row("Destination", {"Trips", "Miles"});
  for (const auto& [key, g] : byMiles) row(key, g);
  table.gap();
  row("Total", sums.total);
  if (!amountText.empty()) table.row("Amount", {"", amountText});
  table.write(out);
}

}  // namespace

int runSummary(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  if (!parseOptions(args, options, err)) return 2;
  if (options.help) {
    out << kSummaryHelp;
    return 0;
  }
  Sums sums;
  int status = addUpLogs(options, sums, err);
  std::string amountText;  // empty without a rate
  if (!options.rates.empty()) {
    status = std::max(status, amountAtRates(sums, options.rates, amountText, err));
  }
  // The largest first; equal miles keep the order of their names.
  std::vector<std::pair<std::string, Group>> byMiles(sums.destinations.begin(),
                                                     sums.destinations.end());
  std::stable_sort(byMiles.begin(), byMiles.end(),
                   [](const auto& a, const auto& b) { return a.second.miles > b.second.miles; });
  if (options.csv) {
    writeCsv(sums, byMiles, amountText, out);
  } else {
    writeText(sums, byMiles, amountText, out);
  }
  return finishOutput("summary", status, out, err);
}

}  // namespace trek
