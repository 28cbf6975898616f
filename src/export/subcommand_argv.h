// A subcommand's words as getopt_long takes them, and what its failures say.
#pragma once

#include <getopt.h>

#include <string>
#include <vector>

#include "export/command_options.h"

namespace trek {

/// What getopt_long returns for an option: its short letter, or its id.
inline int getoptResult(const OptionDefinition& known) {
  return known.shortName != 0 ? known.shortName : known.id;
}

/// getopt_long's table of the given options, and the short ones as its
/// option string, each that takes a value with a ':' after it. The string
/// starts with start: ":" has a missing value come back as ':' and getopt
/// itself say nothing; "-:" has each operand come back too, in its place, as
/// option 1, whatever POSIXLY_CORRECT says.
struct LongOptions {
  explicit LongOptions(const std::vector<OptionDefinition>& options, const char* start = ":")
      : shortNames(start) {
    for (const OptionDefinition& s : options) {
      const int hasValue = s.valueName != nullptr ? required_argument : no_argument;
      table.push_back({s.longName, hasValue, nullptr, getoptResult(s)});
      if (s.shortName != 0) {
        shortNames += s.shortName;
        if (hasValue == required_argument) shortNames += ':';
      }
    }
    table.push_back({nullptr, 0, nullptr, 0});
  }
  std::vector<option> table;
  std::string shortNames;
};

/// The command's name and then its words, each a copy of its own that
/// getopt_long may reorder. Making one starts getopt_long afresh, so that a
/// subcommand can be parsed any number of times in one process.
class SubcommandArgv {
 public:
  SubcommandArgv(const char* command, const std::vector<std::string>& args) : words_{command} {
    words_.insert(words_.end(), args.begin(), args.end());
    for (std::string& w : words_) pointers_.push_back(w.data());
    pointers_.push_back(nullptr);
    optind = 0;  // 0 has glibc start over, its own state included
    opterr = 0;  // the subcommand says what is wrong itself
  }
  SubcommandArgv(const SubcommandArgv&) = delete;
  SubcommandArgv& operator=(const SubcommandArgv&) = delete;
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

  /// getopt_long's next result over these words, as options has it; -1 after the last option.
  /// longIndex, when given, is set only for a long option.
  int nextOption(const LongOptions& options, int* longIndex = nullptr) {
    return getopt_long(argc(), argv(), options.shortNames.c_str(), options.table.data(), longIndex);
  }

  /// What getopt_long's '?' (an unknown option, or a value given to an option
  /// that takes none) or ':' (an option without its value) is about.
  std::string wrongOption(int result) const {
    const std::string word = optind >= 1 && optind <= argc() ? pointers_[optind - 1] : "";
    const bool longWord = word.rfind("--", 0) == 0;
    if (result == ':')
      return "option " + (longWord ? word : "-" + std::string(1, static_cast<char>(optopt))) +
             " needs a value";
    if (optopt != 0 && longWord)
      return "option " + word.substr(0, word.find('=')) + " takes no value";
    if (optopt != 0) return "unknown option -" + std::string(1, static_cast<char>(optopt));
    return "unknown option " + word;
  }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

}  // namespace trek
