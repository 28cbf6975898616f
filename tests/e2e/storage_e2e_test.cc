// The log's files in a real terminal: close-out, review, and the failures they meet.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "screen_model.h"

namespace trek::e2e {
namespace {

const std::string kFirstTwo =
    logRecord("Main St. Depot", "11-05-1993", "00012345.6", "00012400.0", " 54.40039") +
    logRecord("Harbour Freight", "11-06-1993", "00012400.0", "00012500.0", " 100");

/// The month of the local date, as the program's clock gives it.
int thisMonth() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mon + 1;
}

std::string closedName(int month) {
  return std::string("MILEAGE.0") + (month < 10 ? "0" : "") + std::to_string(month);
}

TEST(Storage, CloseOutRenamesTheLogAndReviewOpensItAgain) {
  PtyOptions options;
  options.prepare = [](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK", kFirstTwo);
  };
  PtyTerminal t(options);
  const std::string log = t.folder() + "/MILEAGE.TRK";
  reachMenu(t);

  const int month = thisMonth();
  const std::string closed = t.folder() + "/" + closedName(month);
  t.send("c");
  ASSERT_TRUE(t.waitUntil([&] { return !fileExists(log) && fileExists(closed); }));
  EXPECT_EQ(readFile(closed), kFirstTwo);
  // Nothing is shown for a close-out that worked, and the new month starts empty: a message's
  // pause would have taken the v.
  t.send("v");
  ASSERT_TRUE(showsText(t, 19, 26, " Sorry,  no records to view. "));
  t.send("q");  // ends the refusal's pause and goes with it
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(19, 27).ch == U' '; }));
  ASSERT_TRUE(shows(t, menuScreen()));

  t.send("c");
  expectFailureReport(t, " File Not Found,  Wrong name or path defined! ");
  ASSERT_TRUE(shows(t, menuScreen()));
  EXPECT_FALSE(fileExists(log));

  t.send("r");
  ASSERT_TRUE(showsText(t, 21, 30, " Month? 1 through 12 "));
  expectCell(t, 21, 30, U' ', 4, 1);
  expectCell(t, 20, 28, U'╔', 11, 1);
  EXPECT_EQ(t.text(12, 30, 11), "Add Records");  // the menu box stays above the prompt
  t.send(std::to_string(month) + "\r");          // a month below 10 without its leading 0
  ASSERT_TRUE(shows(t, menuScreen()));
  t.send("v");
  ASSERT_TRUE(showsText(t, 25, 26, " Press Any Key to Continue "));
  EXPECT_EQ(t.text(4, 3, 34), kFirstTwo.substr(0, 34));
  EXPECT_EQ(t.text(5, 3, 34), kFirstTwo.substr(74, 34));
  t.send(" ");
  ASSERT_TRUE(shows(t, menuScreen()));

  // A new open log while the month's closed file exists: the close-out refuses to replace it.
  const std::string newLog = logRecord("Airport", "12-01-1993", "00012500.0", "00012600.0", " 100");
  writeFile(log, newLog);
  t.send("C");
  expectFailureReport(t, " Sorry,  Closeout failed due to name conflict!");
  ASSERT_TRUE(shows(t, menuScreen()));
  EXPECT_EQ(readFile(log), newLog);
  EXPECT_EQ(readFile(closed), kFirstTwo);
  t.send("x");
  EXPECT_TRUE(shows(t, menuAfter('x')));
}

TEST(Storage, SavePastTheFileSizeLimitIsReportedAndQuitSavesTheTripsOnceThereIsRoom) {
  std::string tenTrips;
  for (int i = 0; i < 10; ++i) {
    tenTrips += logRecord("Trip " + std::to_string(i), "11-05-1993", "00012345.6", "00012400.0",
                          " 54.40039");
  }
  constexpr rlim_t kLimit = 10 * 74 + 60;  // room for 60 bytes of an eleventh record
  PtyOptions options;
  options.prepare = [&](const std::string& folder) {
    writeFile(folder + "/MILEAGE.TRK", tenTrips);
  };
  options.inChild = [] {
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  PtyTerminal t(options);
  reachMenu(t);
  t.send("a");
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(4, 3).ch == U'_'; })) << t.dump();
  t.send("x\r11051993000123456000124000");
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
  t.send("y");
  ASSERT_TRUE(t.waitUntil([&] { return t.cell(5, 3).ch == U'_'; })) << t.dump();
  t.send("y\r11051993000124000000124100");
  ASSERT_TRUE(showsText(t, 25, 32, "Continue Entry? "));
  const int bellsBefore = t.bells();
  t.send("n");
  // Both new records lie past the limit: the program sees EFBIG, not SIGXFSZ, and goes on. The
  // second record fails as the first did, and that is not told twice.
  const std::string full = " Disk Full,  Free up some space and try again!";
  expectFailureReport(t, full);
  ASSERT_TRUE(shows(t, menuScreen()));
  t.drainFor(std::chrono::milliseconds(300));
  EXPECT_EQ(t.bells(), bellsBefore + 1);
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"), tenTrips) << "whole records only";

  // Room again: Quit makes the failed save once more before it ends.
  struct rlimit unlimited {};
  getrlimit(RLIMIT_FSIZE, &unlimited);
  unlimited.rlim_cur = unlimited.rlim_max;
  ASSERT_EQ(prlimit(t.pid(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
  t.send("q");
  const int status = t.waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(t.folder() + "/MILEAGE.TRK"),
            tenTrips + logRecord("X", "11-05-1993", "00012345.6", "00012400.0", " 54.40039") +
                logRecord("Y", "11-05-1993", "00012400.0", "00012410.0", " 10"));
}

}  // namespace
}  // namespace trek::e2e
