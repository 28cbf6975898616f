// The program run as the user nobody: a copy of it that user can reach, and folders beside it.
#include "as_nobody.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace trek::e2e {

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

/// For PtyOptions::inChild: the user nobody, with no groups.
void becomeNobody() {
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
}

/// Whether nobody can enter folder and run program there (none: only enter it), as a child that
/// has become nobody finds out. On a file system mounted noexec no program can be run.
bool nobodyReaches(const std::string& folder, const std::string& program = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    becomeNobody();
    const bool runs = program.empty() || access(program.c_str(), X_OK) == 0;
    _exit(chdir(folder.c_str()) == 0 && runs ? 0 : 1);
  }
  int status = -1;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Copies a program into folder, where every user may run it.
bool copyForEveryone(const fs::path& file, const std::string& folder) {
  const std::string copy = folder + "/" + file.filename().string();
  std::error_code ec;
  return fs::copy_file(file, copy, ec) && chmod(copy.c_str(), 0755) == 0;
}

/// The name of the test under way, suite and all.
std::string currentTestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return test ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
}

}  // namespace

AsNobody::AsNobody() {
  const std::string test = currentTestName();
  if (!test.empty() && test.find("AsNobody") == std::string::npos) {
    ADD_FAILURE() << test << " runs the program as nobody but has no AsNobody in its name, so "
                  << "dev.sh does not run it from a folder other users cannot enter";
  }
  if (geteuid() != 0) {
    whyNot_ = "running the program as the user nobody needs root";
    return;
  }
  std::vector<std::string> bases;
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (!ec) bases.push_back(temp.string());
  for (const char* base : {"/tmp", "/var/tmp", "/dev/shm"}) {
    if (std::find(bases.begin(), bases.end(), base) == bases.end()) bases.push_back(base);
  }
  std::string tried;
  for (const std::string& base : bases) {
    if (makeCopyUnder(base)) return;
    tried += (tried.empty() ? "" : ", ") + base;
  }
  whyNot_ = "the user nobody can run no copy of the program from any temporary folder (tried " +
            tried + ")";
}

bool AsNobody::makeCopyUnder(const std::string& base) {
  std::string root = base + "/trekwise-nobody-XXXXXX";
  if (mkdtemp(root.data()) == nullptr) return false;
  const fs::path built = programUnderTest();
  // The program starts trekwise-office from its own folder, for workbooks and PDFs.
  const fs::path office = built.parent_path() / "trekwise-office";
  const std::string program = root + "/" + built.filename().string();
  std::error_code ec;
  bool made = chmod(root.c_str(), 0755) == 0 && nobodyReaches(root) && copyForEveryone(built, root);
  if (made && fs::exists(office, ec)) made = copyForEveryone(office, root);
  if (!made || !nobodyReaches(root, program)) {
    fs::remove_all(root, ec);
    return false;
  }
  root_ = root;
  program_ = program;
  return true;
}

AsNobody::~AsNobody() {
  if (root_.empty()) return;
  // A test may leave a folder that only nobody may enter, or that no one may read.
  for (const std::string& folder : folders_) chmod(folder.c_str(), 0700);
  std::error_code ec;
  fs::remove_all(root_, ec);
}

PtyOptions AsNobody::options(std::string folder) {
  PtyOptions options;
  if (folder.empty()) {
    folder = root_ + "/folder-" + std::to_string(folders_.size() + 1);
    std::error_code ec;
    fs::create_directory(folder, ec);
    chmod(folder.c_str(), 0777);
    folders_.push_back(folder);
  }
  options.folder = folder;
  options.program = program_;
  options.inChild = becomeNobody;
  return options;
}

}  // namespace trek::e2e
