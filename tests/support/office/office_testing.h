// Test helpers for the workbook and the PDF: running programs, reading workbooks back through
// openpyxl and PDFs through poppler, CSV rows.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace trek::testing {

struct Ran {
  int status = -1;  ///< the exit status; -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

/// Runs the program argv[0] with argv in folder, standard input from /dev/null, and with env
/// ("NAME=value", or "NAME" to take it away) over this process's environment.
inline Ran runProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& env = {}, const std::string& folder = ".") {
  char pattern[] = "/tmp/trekwise-ran-XXXXXX";
  const std::string outputs = ::mkdtemp(pattern);
  const std::string outPath = outputs + "/out", errPath = outputs + "/err";
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  for (const std::string& change : env) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(environment, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  Ran ran;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    ran.status = WEXITSTATUS(status);
  }
  ran.out = readFile(outPath);
  ran.err = readFile(errPath);
  std::filesystem::remove_all(outputs);
  return ran;
}

/// One cell as openpyxl reads it back.
struct Cell {
  std::string type;  ///< n number, s string, d date, f formula, b boolean
  std::string value;
  std::string format;
  bool bold = false;
};

/// What a workbook holds, by sheet.
struct Workbook {
  std::map<std::tuple<std::string, int, int>, Cell> cells;  ///< by sheet, row and column from 1
  std::map<std::string, std::string> frozen;  ///< the first cell out of the frozen panes
  std::map<std::pair<std::string, int>, double> widths;
  int formulas = -1;
  std::string whyNot;  ///< what the reader said when it could not read the workbook

  /// The cell, or nullptr when it holds nothing.
  const Cell* at(const std::string& sheet, int row, int column) const {
    const auto found = cells.find({sheet, row, column});
    return found == cells.end() ? nullptr : &found->second;
  }
};

inline std::string unescaped(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char c = field[++i];
    text += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return text;
}

/// Reads the workbook at path back through openpyxl.
inline Workbook readWorkbook(const std::string& path) {
  const Ran ran = runProgram({TREKWISE_PYTHON, TREKWISE_READ_WORKBOOK, path});
  Workbook book;
  if (ran.status != 0) book.whyNot = ran.err;
  std::istringstream lines(ran.out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(unescaped(field));
    if (f[0] == "cell" && f.size() == 8) {
      book.cells[{f[1], std::stoi(f[2]), std::stoi(f[3])}] = {f[4], f[5], f[6], f[7] == "1"};
    } else if (f[0] == "freeze") {
      book.frozen[f[1]] = f.size() > 2 ? f[2] : "";
    } else if (f[0] == "width" && f.size() == 4) {
      book.widths[{f[1], std::stoi(f[2])}] = std::stod(f[3]);
    } else if (f[0] == "formulas") {
      book.formulas = std::stoi(f[1]);
    }
  }
  return book;
}

/// The rows of CSV text (RFC 4180, CR LF line ends).
inline std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
      ++i;
    } else {
      field += c;
    }
  }
  return rows;
}

/// The text of a PDF's pages as pdftotext lays it out, pages parted by form feeds.
inline std::string pdfText(const std::string& path) {
  return runProgram({TREKWISE_PDFTOTEXT, "-layout", path, "-"}).out;
}

/// The lines of text with their runs of blanks as one blank and no blanks at either end.
inline std::vector<std::string> squeezedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string squeezed;
    for (char c : line) {
      if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
      squeezed += c;
    }
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    lines.push_back(squeezed);
  }
  return lines;
}

/// The value of a "Name: value" line of pdfinfo for the PDF at path.
inline std::string pdfInfo(const std::string& path, const std::string& name) {
  std::istringstream lines(runProgram({TREKWISE_PDFINFO, path}).out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(name + ":", 0) == 0) {
      const size_t value = line.find_first_not_of(' ', name.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return "";
}

/// A folder for LOCPATH that holds en_US.UTF-8, a locale whose paper is Letter, made once from
/// the C library's sources and removed when the tests end.
inline const std::string& letterLocaleFolder() {
  struct Folder {
    std::string path;
    Folder() {
      char pattern[] = "/tmp/trekwise-locale-XXXXXX";
      path = ::mkdtemp(pattern);
      runProgram({TREKWISE_LOCALEDEF, "-i", "en_US", "-f", "UTF-8", path + "/en_US.UTF-8"});
    }
    ~Folder() { std::filesystem::remove_all(path); }
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace trek::testing
