// Trips a save could not store, in a real terminal: no command drops them, and at the end they
// go to a rescue log, the shell is told, and the exit status is 3.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "as_nobody.h"
#include "e2e_support.h"
#include "pty_terminal.h"
#include "screen_model.h"

namespace trek::e2e {
namespace {

namespace fs = std::filesystem;
const std::string kUnwritable = " Disk Error,  The file could not be written!  ";
const std::string kFull = " Disk Full,  Free up some space and try again!";

std::string records(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += trip("Trip " + std::to_string(i));
  return bytes;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

/// Types one trip at the first row and ends Add Records; its save fails with message.
void addTripThatCannotBeSaved(PtyTerminal& t, const std::string& destination,
                              const std::string& message) {
  reachMenu(t);
  t.send("a");
  typeTrip(t, 4, destination);
  t.send("n");
  expectFailureReport(t, message);
  ASSERT_TRUE(shows(t, menuScreen()));
}

/// Waits for the end and checks the exit status 3, a terminal given back, and the line that
/// says where the trips are.
void expectRescued(PtyTerminal& t, const std::string& rescueLog, const std::string& why) {
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  expectRestored(t);
  EXPECT_NE(t.output().find("trekwise: 1 trip could not be saved into MILEAGE.TRK (" + why +
                            "); the whole log was written to " + rescueLog + "\r\n"),
            std::string::npos)
      << t.output().substr(t.output().size() > 400 ? t.output().size() - 400 : 0);
}

struct FollowUp {
  const char* name;
  std::function<void(PtyTerminal&)> act;
};

void PrintTo(const FollowUp& c, std::ostream* os) { *os << c.name; }

class AfterAFailedSaveAsNobody : public ::testing::TestWithParam<FollowUp> {};

// A log the program may read but not write (which needs another user than root): every command
// after the failed save keeps the trip, and the end puts it in a rescue log beside the log.
TEST_P(AfterAFailedSaveAsNobody, TheTripIsKeptAndRescuedAtTheEnd) {
  AsNobody nobody;
  if (!nobody.whyNot().empty()) GTEST_SKIP() << nobody.whyNot();
  const std::string log = records(2);
  PtyOptions options = nobody.options();
  options.keepOutput = true;
  options.prepare = [&](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK", log);
    chmod((folder + "/MILEAGE.TRK").c_str(), 0444);
  };
  PtyTerminal t(options);
  addTripThatCannotBeSaved(t, "kept", kUnwritable);
  GetParam().act(t);
  expectRescued(t, t.folder() + "/MILEAGE.SAV", "Disk Error, The file could not be written!");
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), log);
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.SAV"), log + trip("Kept"));
  EXPECT_EQ(namesIn(t.folder()), (std::vector<std::string>{"MILEAGE.SAV", "MILEAGE.TRK"}))
      << "nothing closed out, no month opened";
}

void quit(PtyTerminal& t) {
  t.send("q");
  expectFailureReport(t, kUnwritable);  // Quit's own try
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AfterAFailedSaveAsNobody,
    ::testing::Values(FollowUp{"CloseOutThenQuit",
                               [](PtyTerminal& t) {
                                 t.send("c");
                                 expectFailureReport(
                                     t, kUnwritable);  // the save tried first, and nothing else
                                 ASSERT_TRUE(shows(t, menuScreen()));
                                 quit(t);
                               }},
                      FollowUp{"ReviewThenQuit",
                               [](PtyTerminal& t) {
                                 t.send("r");
                                 expectFailureReport(t, kUnwritable);
                                 ASSERT_TRUE(shows(t, menuScreen())) << "no month prompt";
                                 quit(t);
                               }},
                      FollowUp{"Quit", quit},
                      FollowUp{"Terminate", [](PtyTerminal& t) { kill(t.pid(), SIGTERM); }},
                      FollowUp{"HangUp", [](PtyTerminal& t) { kill(t.pid(), SIGHUP); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A file-size limit stops the save in the middle of a record: the log keeps its whole records
// only, and the rescue log, larger still, cannot be written anywhere either; the shell is told.
TEST(Unsaved, UnderAFileSizeLimitTheLogKeepsWholeRecordsAndTheLossIsTold) {
  const std::string log = records(10);
  PtyOptions options;
  options.keepOutput = true;
  options.prepare = [&](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK", log);
    fs::create_directory(folder + "/home");
  };
  options.inChild = [] {
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 10 * 74 + 40;  // 40 bytes of an eleventh record
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  PtyTerminal t(options);
  addTripThatCannotBeSaved(t, "lost", kFull);
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), log) << "no part of a record";
  t.send("q");
  expectFailureReport(t, kFull);
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_NE(t.output().find("trekwise: 1 trip could not be saved into MILEAGE.TRK (Disk Full, "
                            "Free up some space and try again!); no rescue log could be written, "
                            "so they are lost\r\n"),
            std::string::npos);
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), log);
  EXPECT_EQ(namesIn(t.folder()), (std::vector<std::string>{"MILEAGE.TRK", "home"}))
      << "a rescue log written in part is removed again";
}

/// A small file system of its own, mounted over a fresh folder while it lives.
class SmallDisk {
 public:
  explicit SmallDisk(const char* size) {
    char pattern[] = "/tmp/trekwise-small-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    const std::string options = std::string("size=") + size;
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  bool mounted() const { return mounted_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// A full disk takes part of a record: the log is cut back to its whole records, and at the end
// the rescue log, which the full disk cannot take either, goes to the home folder.
TEST(Unsaved, OnAFullDiskTheLogKeepsWholeRecordsAndTheRescueGoesHome) {
  SmallDisk disk("64k");
  if (!disk.mounted())
    GTEST_SKIP() << "mounting a small file system needs root and a kernel that lets it";
  testing::TempFolder home("trekwise-home");
  // 55 records fill all but 26 bytes of the log's first page; a filler takes every other page.
  const std::string log = records(55);
  writeFile(disk.folder() + "/MILEAGE.TRK", log);
  writeFile(disk.folder() + "/filler", std::string(15 * 4096, 'f'));
  PtyOptions options;
  options.folder = disk.folder();
  options.keepOutput = true;
  options.env = {{"HOME", home.path().string()}};
  PtyTerminal t(options);
  addTripThatCannotBeSaved(t, "homeward", kFull);
  EXPECT_EQ(readFile(disk.folder() + "/MILEAGE.TRK"), log) << "no part of a record";
  t.send("q");
  expectFailureReport(t, kFull);
  expectRescued(t, home.path().string() + "/MILEAGE.SAV",
                "Disk Full, Free up some space and try again!");
  EXPECT_EQ(readFile(home.path().string() + "/MILEAGE.SAV"), log + trip("Homeward"));
  EXPECT_FALSE(fileExists(disk.folder() + "/MILEAGE.SAV"));
}

}  // namespace
}  // namespace trek::e2e
