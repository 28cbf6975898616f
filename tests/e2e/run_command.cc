// Running the built program as a command: fork, exec, wait on a pidfd, read its output back.
#include "run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "pty_terminal.h"
#include "support/temp_folder.h"

namespace trek::e2e {

// Forks a child that becomes the program, with its output going to two files in a fresh temporary
// folder, while the parent waits on a pidfd up to a deadline and then reads the files back. With
// files instead of pipes the child cannot block on a full pipe while the parent is only waiting
// for its end.
CommandRun runCommandIn(const std::string& folder, const std::vector<std::string>& args) {
  char pattern[] = "/tmp/trekwise-run-XXXXXX";
  const std::string outputs = ::mkdtemp(pattern);
  const std::string outPath = outputs + "/out", errPath = outputs + "/err";
  const std::string program = programUnderTest();
  // The pointers borrow from args, which stays alive until the exec, and execv needs the null at
  // the end.
  std::vector<char*> argv{const_cast<char*>("trekwise")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 126 tells a failed setup from a failed exec, which gives 127.
    if (in < 0 || out < 0 || err < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  CommandRun run;
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  struct pollfd ended = {pidFd, POLLIN, 0};
  int status = 0;
  const int deadline = static_cast<int>(std::chrono::milliseconds(kDeadline).count());
  int polled;
  do {
    polled = pidFd >= 0 ? ::poll(&ended, 1, deadline) : -1;
  } while (polled < 0 && errno == EINTR);
  // poll gives 1 once the child has ended and 0 at the deadline. A death by signal also leaves
  // run.status at -1.
  if (polled == 1 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  } else {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  if (pidFd >= 0) ::close(pidFd);
  run.out = testing::readFile(outPath);
  run.err = testing::readFile(errPath);
  std::filesystem::remove_all(outputs);
  return run;
}

}  // namespace trek::e2e
