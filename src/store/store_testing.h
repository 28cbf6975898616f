// Test helpers for the storage tests: a fresh folder, file bytes, and a console that notes row-25
// reports.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/file_errors.h"
#include "console/memory_console.h"
#include "store/faulty_record_files.h"
#include "store/trip_table.h"

namespace trek::testing {

/// A fresh temporary folder that is the current folder while it lives.
class TempFolder {
 public:
  TempFolder() {
    old_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "trekwise-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~TempFolder() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

inline void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool fileExists(const std::string& name) {
  return std::filesystem::exists(std::filesystem::symlink_status(name));
}

/// The names in the current folder, sorted.
inline std::vector<std::string> folderNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// One 74-byte record from its five fields, each padded with blanks or cut.
inline std::string logRecord(const std::string& destination, const std::string& date,
                             const std::string& odometer1, const std::string& odometer2,
                             const std::string& miles) {
  auto field = [](std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
  };
  return field(destination, 34) + field(date, 10) + field(odometer1, 10) + field(odometer2, 10) +
         field(miles, 10);
}

/// A distinct record for number i, to tell records apart in a file.
inline std::string sampleRecord(int i) {
  std::string n = std::to_string(i);
  return logRecord("Customer " + n, "03-" + std::to_string(10 + i % 20) + "-2024",
                   "0001" + std::string(4 - std::min<size_t>(4, n.size()), '0') + n + ".5",
                   "0002" + std::string(4 - std::min<size_t>(4, n.size()), '0') + n + ".0",
                   " " + n + ".5");
}

/// A memory console that notes what row 25 shows at the first poll after
/// each bell: the message of a failure report, while it is on the screen.
class ReportingConsole : public MemoryConsole {
 public:
  struct Shown {
    std::string text;  ///< columns 17 to 62
    bool redOnGrey;    ///< every one of those cells in 4 on 7
  };
  const std::vector<Shown>& shown() const { return shown_; }
  /// The messages shown so far, in order.
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const Shown& s : shown_) texts.push_back(s.text);
    return texts;
  }
  /// True when columns 16 to 62 of row 25 are blanks in 0 on 0.
  bool messageErased() const {
    for (int col = 16; col <= 62; ++col) {
      const Cell& c = cell(25, col);
      if (c.ch != ' ' || c.fg != 0 || c.bg != 0) return false;
    }
    return true;
  }

 protected:
  std::string nextKey(bool wait) override {
    if (bells() > noted_) {
      noted_ = bells();
      bool redOnGrey = true;
      for (int col = 17; col <= 62; ++col) {
        redOnGrey = redOnGrey && cell(25, col).fg == 4 && cell(25, col).bg == 7;
      }
      shown_.push_back({text(25, 17, 46), redOnGrey});
    }
    return MemoryConsole::nextKey(wait);
  }

 private:
  std::vector<Shown> shown_;
  int noted_ = 0;
};

/// Each store test runs in a fresh folder with an empty table, on a console
/// that notes reports, through record files that fail what a test asks.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : faulty(posix) {}
  void SetUp() override {
    resetTripTable();
    useConsole(&con);
    useRecordFiles(&faulty);
    con.setIdleLimit(1'000'000);
  }
  void TearDown() override {
    useRecordFiles(nullptr);
    useClock(nullptr);
    // Every report ends with its message erased and the colours at 0 on 0.
    if (!con.shown().empty()) {
      EXPECT_TRUE(con.messageErased());
      EXPECT_EQ(con.foreground(), 0);
      EXPECT_EQ(con.background(), 0);
    }
    for (const auto& s : con.shown()) EXPECT_TRUE(s.redOnGrey) << s.text;
    EXPECT_EQ(static_cast<size_t>(con.bells()), con.shown().size());
  }

  static std::string message(FileErrorKind kind, OtherCause cause = OtherCause::General) {
    return failureMessage(kind, cause);
  }

  TempFolder folder;
  ReportingConsole con;
  PosixRecordFiles posix;
  FaultyRecordFiles faulty;
};

}  // namespace trek::testing
