// One synopsis: --help, the README and the manual page list the same options as the command lines
// read, in the same order.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "app/command_line.h"
#include "export/check.h"
#include "export/command_options.h"
#include "export/export.h"
#include "export/import.h"
#include "export/summary.h"

namespace trek {
namespace {

std::string sourceFile(const std::string& name) {
  std::ifstream in(std::string(TREKWISE_SOURCE_DIR) + "/" + name);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The options a text names, in order: its words that start with "-" ("--", "-o", "--rate").
std::vector<std::string> optionsIn(const std::string& text) {
  std::vector<std::string> options;
  std::string word;
  const auto isWordChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
  };
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && isWordChar(text[i])) {
      word += text[i];
      continue;
    }
    if (!word.empty() && word[0] == '-' &&
        (word.size() == 2 || word[1] == '-' || std::isalpha(static_cast<unsigned char>(word[1])))) {
      options.push_back(word);
    }
    word.clear();
  }
  return options;
}

/// The synopsis of each command ("", "export", "summary", and the others) in a text of lines that
/// each start a command with "trekwise" (after any leading text) or go on with blanks.
std::map<std::string, std::string> synopses(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> byCommand;
  std::string command;
  for (const std::string& line : lines) {
    const size_t at = line.find("trekwise");
    const bool starts = at != std::string::npos && line.find_first_not_of(' ') == at;
    if (starts) {
      const std::string rest = line.substr(at + 8);
      // The workbook and PDF lines belong to trekwise-office, import and check to their own
      // readers: each is a command of its own here, not compared with export's or summary's.
      const size_t firstWord = rest.find(' ', 1);
      const bool office =
          firstWord != std::string::npos &&
          (rest.compare(firstWord, 7, " --xlsx") == 0 || rest.compare(firstWord, 6, " --pdf") == 0);
      command = office                           ? "office"
                : rest.rfind(" export", 0) == 0  ? "export"
                : rest.rfind(" summary", 0) == 0 ? "summary"
                : rest.rfind(" import", 0) == 0  ? "import"
                : rest.rfind(" check", 0) == 0   ? "check"
                                                 : "";
    }
    byCommand[command] += " " + line;
  }
  return byCommand;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The usage lines of a --help text: from "Usage:" to the first empty line.
std::vector<std::string> usageOf(const std::string& help) {
  std::vector<std::string> lines;
  for (std::string line : linesOf(help)) {
    if (line.empty()) break;
    if (line.rfind("Usage: ", 0) == 0) line.replace(0, 7, "       ");
    lines.push_back(line);
  }
  return lines;
}

/// The README's synopsis: the code block that begins with "trekwise [--help".
std::vector<std::string> readmeSynopsis(const std::string& readme) {
  std::vector<std::string> lines;
  bool in = false;
  for (const std::string& line : linesOf(readme)) {
    if (line.rfind("trekwise [--help", 0) == 0) in = true;
    if (in && line.rfind("```", 0) == 0) break;
    if (in) lines.push_back(line);
  }
  return lines;
}

/// The manual page's SYNOPSIS section as text: each ".B trekwise" starts a command, and the
/// troff escapes and macros are taken out.
std::vector<std::string> manSynopsis(const std::string& page) {
  std::vector<std::string> lines;
  bool in = false;
  for (std::string line : linesOf(page)) {
    if (line.rfind(".SH", 0) == 0) {
      if (in) break;
      in = line == ".SH SYNOPSIS";
      continue;
    }
    if (!in || line == ".br") continue;
    for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
    for (const char* font : {"\\fB", "\\fI", "\\fP", "\\fR"}) {
      for (size_t at; (at = line.find(font)) != std::string::npos;) line.erase(at, 3);
    }
    const size_t space = line.find(' ');
    const bool starts = line.rfind(".B trekwise", 0) == 0;
    line = (starts ? "" : "  ") + (space == std::string::npos ? "" : line.substr(space + 1));
    lines.push_back(line);
  }
  return lines;
}

std::set<std::string> tableOptions(const std::vector<OptionDefinition>& table) {
  std::set<std::string> options;
  for (const OptionDefinition& s : table) {
    options.insert(std::string("--") + s.longName);
    if (s.shortName != 0) options.insert(std::string("-") + s.shortName);
  }
  return options;
}

TEST(Synopsis, HelpReadmeAndManualPageListTheSameOptions) {
  const std::string readme = sourceFile("README.md");
  const std::string page = sourceFile("doc/trekwise.1");
  const auto fromReadme = synopses(readmeSynopsis(readme));
  const auto fromPage = synopses(manSynopsis(page));
  const auto fromProgramHelp = synopses(usageOf(kProgramHelp));
  const struct {
    const char* command;
    const char* help;
    const std::vector<OptionDefinition>& table;
  } commands[] = {
      {"", kProgramHelp, programOptionTable()},        {"export", kExportHelp, exportOptionTable()},
      {"summary", kSummaryHelp, summaryOptionTable()}, {"import", kImportHelp, importOptionTable()},
      {"check", kCheckHelp, checkOptionTable()},
  };
  for (const auto& c : commands) {
    const std::vector<std::string> synopsis = optionsIn(synopses(usageOf(c.help))[c.command]);
    ASSERT_FALSE(synopsis.empty()) << c.command;
    EXPECT_EQ(optionsIn(fromProgramHelp.at(c.command)), synopsis) << c.command;
    EXPECT_EQ(optionsIn(fromReadme.at(c.command)), synopsis) << c.command << " in the README";
    EXPECT_EQ(optionsIn(fromPage.at(c.command)), synopsis) << c.command << " in the manual page";

    // The synopsis names each option the command line reads once, by one of its names (-h
    // and --help aside, which every subcommand has), and nothing else; "--" ends the options.
    std::multiset<std::string> named(synopsis.begin(), synopsis.end());
    named.erase("--");
    for (const OptionDefinition& known : c.table) {
      if (*c.command != '\0' && known.id == 'h') continue;
      const std::string longName = std::string("--") + known.longName;
      const std::string shortName = known.shortName != 0 ? std::string("-") + known.shortName : "";
      // Once, or as "-x | --name" with both its names.
      const size_t count = named.count(longName) + named.count(shortName);
      EXPECT_TRUE(count == 1 || (count == 2 && named.count(longName) == 1))
          << longName << " in " << c.command;
      named.erase(longName);
      named.erase(shortName);
    }
    EXPECT_TRUE(named.empty()) << *named.begin() << " in " << c.command;
    // And each option the command line reads is described in all three.
    for (const std::string& option : tableOptions(c.table)) {
      const auto has = [&](const std::string& text) {
        const std::vector<std::string> all = optionsIn(text);
        return std::find(all.begin(), all.end(), option) != all.end();
      };
      EXPECT_TRUE(has(c.help)) << option << " in the --help of " << c.command;
      EXPECT_TRUE(has(readme)) << option << " in the README";
      std::string plainPage = page;
      for (size_t at; (at = plainPage.find("\\-")) != std::string::npos;)
        plainPage.replace(at, 2, "-");
      EXPECT_TRUE(has(plainPage)) << option << " in the manual page";
    }
  }
}

}  // namespace
}  // namespace trek
