// The summary subcommand: exact sums of the exported distances by month and destination.
#include "export/summary.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "console/utf8.h"
#include "export/business_share.h"
#include "export/export.h"
#include "export/short_copy.h"
#include "export/text_formats.h"
#include "store/log_names.h"

namespace trek {

// Reads the logs once through readLogs, keeps the trips of the asked period, and adds the decimal
// miles of a trip to three groups at once: its month, its destination and the grand total.
// summarize then turns the groups into ordered rows and, when rates were given, prices the months
// and adds up their amounts. runSummary and summaryFigures both go through summarize, so the CSV,
// the text and the figures for other formats rest on the same sums. runSummary opens its output
// file before reading a log and commits it only after the whole text is written.
const char* const kSummaryHelp =
    "Usage: trekwise summary [--year YYYY] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "                        [--rate [YYYY-MM:]AMOUNT ...] [--csv] [--raw]\n"
    "                        [--xlsx | --pdf] [-o FILE]\n"
    "\n"
    "Adds up the trips of the logs in the current folder (MILEAGE.001 to MILEAGE.012\n"
    "and MILEAGE.TRK, those present) by the month of their date (undated when it is\n"
    "not a calendar date), by destination, largest first, and in total.\n"
    "  --year YYYY            only the trips dated in that year\n"
    "  --from YYYY-MM-DD      only the trips from that day on\n"
    "  --to YYYY-MM-DD        only the trips up to that day, that day included;\n"
    "                         undated trips are left out whenever a period is given\n"
    "  --rate AMOUNT          the amount at AMOUNT a mile, an exact decimal (0.655),\n"
    "                         for every month and in total\n"
    "  --rate YYYY-MM:AMOUNT  a rate for the trips from that month on, once for each\n"
    "                         change; a plain AMOUNT applies from the start\n"
    "  --csv                  CSV with the header group,key,trips,miles,amount\n"
    "  --raw                  CSV texts exactly as they are; otherwise a text that\n"
    "                         starts with =, +, -, @, a tab or a CR gets a leading\n"
    "                         apostrophe, so a spreadsheet keeps it text\n"
    "  --xlsx, --pdf          a workbook or a PDF file, where the build has them\n"
    "  -o, --output FILE      write to FILE instead of standard output; never into\n"
    "                         a log, and a file that exists is replaced only whole\n"
    "  -h, --help             this text\n"
    "\n"
    "The miles are added exactly, in decimal, from the distances the export writes;\n"
    "the total can differ in its last digits from the printed report's, which adds\n"
    "in 32-bit floating point. Each month's amount is its miles at its rate; the\n"
    "total amount is the sum of the exact month amounts, rounded once. Miles are\n"
    "shown with one decimal and amounts with two, rounded half away from zero; the\n"
    "CSV holds the exact figures but for the total amount. When every reading of\n"
    "the period is a number, the summary ends with the odometer's first start and\n"
    "last end, the miles driven in all and the business share: the miles between\n"
    "each trip's readings over the miles driven; otherwise with why the share\n"
    "cannot be worked out. Problems go to standard\n"
    "error as FILE:RECORD: what. Exit status: 0; 1 for problems or a month without\n"
    "a rate; 2 for a log that cannot be read or a wrong argument.\n"
    "\n"
    "Examples:\n"
    "  trekwise summary --year 2024 --rate 0.655 --rate 2024-07:0.67\n"
    "  trekwise summary --from 2024-04-06 --to 2025-04-05 --rate 0.45 --csv -o y.csv\n"
    "  trekwise summary --csv --raw | python3 import.py\n"
    "  trekwise summary --year 2024 --pdf -o 2024.pdf   (in a build that makes PDF)\n"
    "  trekwise summary --year 2024 --xlsx -o 2024.xlsx (in one that makes workbooks)\n";

namespace {

struct Group {
  int64_t trips = 0;
  ExactSum miles;
};

/// Groups by their texts, looked up by the text of a record without making a string for it:
/// open addressing over a table of a power of two slots, at most half of them taken. A slot
/// holds the high half of its text's hash beside the group's index, so that a look-up reads
/// no other group than its own.
class GroupsByText {
 public:
  Group& operator[](std::string_view text) {
    if (2 * (groups_.size() + 1) > slots_.size()) grow();
    const uint64_t hash = hashOf(text);
    const uint64_t high = hash & kHighHalf;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const uint64_t slot = slots_[i];
      if (slot == kFree) {
        slots_[i] = high | groups_.size();
        groups_.push_back({std::string(text), hash, Group{}});
        return groups_.back().group;
      }
      if ((slot & kHighHalf) == high) {
        Entry& e = groups_[slot & ~kHighHalf];
        if (sameText(e.text, text)) return e.group;
      }
    }
  }
  template <typename Each>
  void forEach(Each each) const {
    for (const Entry& e : groups_) each(e.text, e.group);
  }

 private:
  struct Entry {
    std::string text;
    uint64_t hash;
    Group group;
  };
  static constexpr uint64_t kHighHalf = 0xFFFFFFFF00000000u;
  static constexpr uint64_t kFree = ~uint64_t{0};  // no text's: its index would be 2^32 - 1

  static uint64_t load(const char* p, size_t n) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
  }
  /// Eight bytes at a time, each mixed in by a multiplication and a rotation, and the whole
  /// finished so that every bit of it reaches the low bits the slots are chosen by. The last
  /// bytes of a text are read as one word, overlapping the one before when the text is eight
  /// bytes or more, as two overlapping halves or single bytes when it is shorter.
  static uint64_t hashOf(std::string_view text) {
    const auto mix = [](uint64_t h, uint64_t w) {
      h = (h ^ w) * 0x9E3779B97F4A7C15u;
      return (h << 29) | (h >> 35);
    };
    const char* const p = text.data();
    const size_t n = text.size();
    uint64_t h = n;
    uint64_t last;
    if (n >= 8) {
      for (size_t i = 0; i + 8 < n; i += 8) h = mix(h, load(p + i, 8));
      last = load(p + n - 8, 8);
    } else if (n >= 4) {
      last = load(p, 4) | load(p + n - 4, 4) << 32;
    } else if (n > 0) {
      last = load(p, 1) | load(p + n / 2, 1) << 8 | load(p + n - 1, 1) << 16;
    } else {
      last = 0;
    }
    h = mix(h, last);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    return h ^ (h >> 33);
  }
  void grow() {
    std::vector<uint64_t> slots(std::max<size_t>(64, 2 * slots_.size()), kFree);
    const size_t mask = slots.size() - 1;
    for (uint64_t g = 0; g < groups_.size(); ++g) {
      size_t i = groups_[g].hash & mask;
      while (slots[i] != kFree) i = (i + 1) & mask;
      slots[i] = (groups_[g].hash & kHighHalf) | g;
    }
    slots_.swap(slots);
  }

  std::vector<Entry> groups_;
  std::vector<uint64_t> slots_;
};

/// The rate for the trips of a month key ("YYYY-MM" or "undated"): the one
/// from the latest month not after it; undated trips take only a rate from
/// the start.
const Rate* rateFor(const std::string& key, const std::vector<Rate>& rates) {
  // The last rate that matches wins, so rates must be in order of month, with one from the start
  // ahead of the dated ones. With 0.655 from the start and 0.67 from 2024-07, the key 2024-06 gets
  // 0.655 and 2024-08 gets 0.67. The result points into rates, or is null when none applies.
  const Rate* found = nullptr;
  for (const Rate& r : rates) {
    // Letters sort after digits, so without the test for "undated" that key would count as later
    // than every dated month and take the latest rate.
    if (r.from.empty() || (key != "undated" && r.from <= key)) found = &r;
  }
  return found;
}

/// Whether a trip is in the period the options ask for.
bool inPeriod(const ExportedRecord& r, const SummaryOptions& options) {
  if (!options.period()) return true;
  if (!r.dated) return false;
  // Dates written YYYY-MM-DD sort as text in calendar order, so plain comparisons do here and
  // below, and both end days are included. The conditions add up when several are given.
  if (!options.year.empty() && r.date().compare(0, 4, options.year) != 0) return false;
  if (!options.from.empty() && r.date() < options.from) return false;
  if (!options.to.empty() && r.date() > options.to) return false;
  return true;
}

// The row starts without a rate; summarize fills in the amount afterwards.
SummaryRow rowOf(const std::string& key, const Group& g) {
  SummaryRow row;
  row.key = key;
  row.trips = g.trips;
  row.miles = g.miles.value();
  return row;
}

/// Lines of the text summary: a key on the left, then columns right-aligned
/// to the widest entry of each.
class Table {
 public:
  void row(std::string key, std::vector<std::string> columns) {
    rows_.push_back({std::move(key), std::move(columns)});
  }
  void gap() { rows_.push_back({}); }
  void write(std::string& out) const {
    size_t keyWidth = 0;
    std::vector<size_t> widths;
    for (const Row& r : rows_) {
      keyWidth = std::max(keyWidth, characterCount(r.key));
      widths.resize(std::max(widths.size(), r.columns.size()), 0);
      for (size_t i = 0; i < r.columns.size(); ++i) {
        widths[i] = std::max(widths[i], characterCount(r.columns[i]));
      }
    }
    for (const Row& r : rows_) {
      std::string line = r.key;
      if (!r.columns.empty()) line.append(keyWidth - characterCount(r.key), ' ');
      for (size_t i = 0; i < r.columns.size(); ++i) {
        line.append(2 + widths[i] - characterCount(r.columns[i]), ' ');
        line += r.columns[i];
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line;
      out += '\n';
    }
  }

 private:
  struct Row {
    std::string key;
    std::vector<std::string> columns;
  };
  std::vector<Row> rows_;
};

void writeCsv(const SummaryTables& t, bool raw, std::string& out) {
  const auto row = [&](const char* group, const SummaryRow& r, const std::string& amount) {
    out += group;
    out += ',';
    out += csvTextField(r.key, raw);
    out += ',' + std::to_string(r.trips) + ',' + r.miles.text() + ',' + amount + "\r\n";
  };
  out += "group,key,trips,miles,amount\r\n";
  for (const SummaryRow& r : t.months) row("month", r, r.rated ? r.amount.text() : "");
  for (const SummaryRow& r : t.destinations) row("destination", r, "");
  row("total", t.total, t.total.rated ? t.total.amount.rounded(2) : "");
  out += shareCsv(t.share);
}

void writeText(const SummaryTables& t, std::string& out) {
  const bool rated = t.total.rated;
  Table table;
  table.row("Month", rated ? std::vector<std::string>{"Trips", "Miles", "Amount"}
                           : std::vector<std::string>{"Trips", "Miles"});
  for (const SummaryRow& r : t.months) {
    std::vector<std::string> columns = {std::to_string(r.trips), r.miles.rounded(1)};
    if (rated) columns.push_back(r.rated ? r.amount.rounded(2) : "");
    table.row(r.key, columns);
  }
  table.gap();
  table.row("Destination", {"Trips", "Miles"});
  for (const SummaryRow& r : t.destinations) {
    table.row(r.key, {std::to_string(r.trips), r.miles.rounded(1)});
  }
  table.gap();
  table.row("Total", {std::to_string(t.total.trips), t.total.miles.rounded(1)});
  if (rated) table.row("Amount", {"", "", t.total.amount.rounded(2)});
  table.write(out);
  out += shareText(t.share);
}

}  // namespace

namespace {

/// The trips of the period as they are read: their groups by month, by destination and in
/// all, and the business share walked as they come.
class TripGroups {
 public:
  void add(const std::string& file, const ExportedRecord& r) {
    share_.add(file, r.number, r);
    // The month as one word: the first seven bytes of YYYY-MM-DD, or 0 for none.
    uint64_t month = 0;
    if (r.dated) {
      std::memcpy(&month, r.date().data(), sizeof month);
      month &= 0x00FFFFFFFFFFFFFFu;
    }
    if (month_ == nullptr || month != monthCode_) {
      monthCode_ = month;
      month_ = &months_[r.dated ? std::string(r.date().substr(0, 7)) : "undated"];
    }
    Group* const groups[] = {month_, &destinations_[r.destination()], &total_};
    for (Group* g : groups) ++g->trips;
    // A distance that cannot be read adds nothing, as in the printed report.
    if (r.miles().empty()) return;
    if (const ExportedRecord::Units miles = r.milesUnits(); miles.known) {
      for (Group* g : groups) g->miles.addUnits(miles.units);
      return;
    }
    Decimal miles;
    if (!Decimal::parse(r.miles(), miles)) return;
    for (Group* g : groups) g->miles.add(miles);
  }

  /// The tables' rows: the months in order, the destinations with the most miles first.
  void rows(SummaryTables& tables) {
    tables = SummaryTables{};
    tables.share = share_.share();
    for (const auto& [key, g] : months_) tables.months.push_back(rowOf(key, g));
    // Sorted by their sums as whole numbers where they are, as exact decimals where not.
    struct Sorted {
      SummaryRow row;
      bool inUnits;
      __int128 units;
    };
    std::vector<Sorted> sorted;
    destinations_.forEach([&](const std::string& key, const Group& g) {
      __int128 units;
      const bool inUnits = g.miles.inUnits(units);
      sorted.push_back({rowOf(key, g), inUnits, units});
    });
    std::sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
      if (a.inUnits && b.inUnits) {
        if (a.units != b.units) return a.units > b.units;
      } else if (a.row.miles != b.row.miles) {
        return a.row.miles > b.row.miles;
      }
      return a.row.key < b.row.key;
    });
    for (Sorted& s : sorted) tables.destinations.push_back(std::move(s.row));
    tables.total = rowOf("", total_);
  }

 private:
  std::map<std::string, Group> months_;  // "undated" sorts after every YYYY-MM
  GroupsByText destinations_;
  Group total_;
  uint64_t monthCode_ = 0;  // the month of the trip before, and its group: most logs run in order
  Group* month_ = nullptr;
  ShareWalk share_;
};

/// Each month's amount at the rate in force for it, and the total of them; a month no rate
/// applies to is named on problems.
void rateMonths(const std::vector<Rate>& rates, SummaryTables& tables, ProblemLines& problems) {
  tables.total.rated = true;
  for (SummaryRow& m : tables.months) {
    if (const Rate* rate = rateFor(m.key, rates)) {
      m.rated = true;
      m.amount = m.miles * rate->amount;
      tables.total.amount += m.amount;
    } else {
      tables.unrated.push_back(m.key);
      problems.line("trekwise: summary: no rate applies to the trips of " + m.key +
                        "; the amount leaves them out",
                    1);
    }
  }
}

}  // namespace

void summarize(const SummaryOptions& options, SummaryTables& tables, ProblemLines& problems) {
  TripGroups groups;
  const std::vector<std::string> names = monthLogNames();
  readLogs(names, true, problems, [&](size_t name, const ExportedRecord& r) {
    if (inPeriod(r, options)) groups.add(names[name], r);
    return true;
  });
  groups.rows(tables);
  if (!options.rates.empty()) rateMonths(options.rates, tables, problems);
}

int runSummary(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  SummaryOptions options;
  if (!parseSummaryOptions(args, options, err)) return 2;
  if (options.help) return writeHelp("summary", kSummaryHelp, out, err);
  if (wantsOfficeOutput(options.office)) return noOfficeOutput("summary", err);

  CommandOutput output("summary", options.output, out, err);
  if (!output.open(monthLogNames())) return 2;
  SummaryTables tables;
  int status = 0;
  {
    ProblemLines problems(err);
    summarize(options, tables, problems);
    status = problems.status();
  }
  std::string text;
  if (options.csv) {
    writeCsv(tables, options.raw, text);
  } else {
    writeText(tables, text);
  }
  output.stream().write(text.data(), static_cast<std::streamsize>(text.size()));
  return output.finish(status);
}

// False means only a wrong argument; problems in the logs show in figures.status. The rows are
// appended, so figures should come in empty.
bool summaryFigures(const std::vector<std::string>& args, SummaryFigures& figures,
                    std::ostream& err) {
  SummaryOptions options;
  if (!parseSummaryOptions(args, options, err)) return false;
  SummaryTables tables;
  {
    ProblemLines problems(err);
    summarize(options, tables, problems);
    figures.status = problems.status();
  }
  const auto line = [](const std::string& key, const SummaryRow& r) {
    return SummaryLine{key, static_cast<int>(r.trips), r.miles, r.rated, r.amount};
  };
  for (const SummaryRow& r : tables.months) figures.months.push_back(line(r.key, r));
  for (const SummaryRow& r : tables.destinations) figures.destinations.push_back(line(r.key, r));
  // The total's row has an empty key, so it gets its label here.
  figures.total = line("Total", tables.total);
  figures.amount = tables.total.rated ? tables.total.amount.rounded(2) : "";
  return true;
}

}  // namespace trek
