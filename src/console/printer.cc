// The real printer and its test double, and the program-wide printLine.
#include "console/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/file_errors.h"

extern char** environ;

namespace trek {

namespace {

SystemPrinter& realPrinter() {
  static SystemPrinter printer;
  return printer;
}
Printer* current = nullptr;

/// Writes all of bytes to fd. SIGPIPE is ignored meanwhile, so that a print
/// command that has gone away makes the write fail instead of ending the program.
bool writeAll(int fd, const std::string& bytes) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  sigaction(SIGPIPE, &previous, nullptr);
  return ok;
}

/// Starts /bin/sh -c command with its standard input reading from fd in, and
/// its output and error output thrown away (they would scribble over the
/// screen). The command gets the default action for the signals the program
/// may have changed.
pid_t startCommand(const std::string& command, int in) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH,
                  SIGCHLD, SIGXFSZ}) {
    sigaddset(&defaults, sig);
  }
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &noneBlocked);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string shell = "/bin/sh", dashC = "-c", text = command;
  char* argv[] = {shell.data(), dashC.data(), text.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

SystemPrinter::SystemPrinter(std::string destination) : fixed_(std::move(destination)) {}

SystemPrinter::~SystemPrinter() { finish(); }

std::string SystemPrinter::destinationFor(const char* setting) {
  if (setting == nullptr || *setting == '\0') return "PRINTER.TXT";
  return setting;
}

bool SystemPrinter::open() {
  const std::string where =
      fixed_.empty() ? destinationFor(std::getenv("TREKWISE_PRINTER")) : fixed_;
  if (where[0] == '|') {
    // One command per report: it stays until finish(), so a command that
    // has gone away fails the rest of the report's lines.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    child_ = startCommand(where.substr(1), ends[0]);
    ::close(ends[0]);
    if (child_ < 0) {
      ::close(ends[1]);
      return false;
    }
    fd_ = ends[1];
    return true;
  }
  // A device is never created: a printer that is not plugged in must fail,
  // not leave a plain file where its device node belongs.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC;
  if (where.rfind("/dev/", 0) != 0) flags |= O_CREAT;
  do {
    fd_ = ::open(where.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  return fd_ >= 0;
}

bool SystemPrinter::sendLine(const std::string& bytes) {
  if (fd_ < 0 && !open()) return false;
  return writeAll(fd_, bytes);
}

bool SystemPrinter::finish() {
  bool ok = true;
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) ok = false;
    fd_ = -1;
  }
  if (child_ > 0) {
    int status = 0;
    pid_t r;
    do {
      r = waitpid(child_, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r != child_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    child_ = -1;
  }
  return ok;
}

bool RecordingPrinter::sendLine(const std::string& bytes) {
  ++offered_;
  if (failing_.count(offered_)) return false;
  sent_.push_back(bytes);
  return true;
}

bool RecordingPrinter::finish() {
  ++finishes_;
  return !finishFails_;
}

void usePrinter(Printer* printer) { current = printer; }

Printer& printer() { return current ? *current : realPrinter(); }

void printLine(const std::string& text) {
  if (!printer().sendLine(text + "\r\n")) {
    reportFileError(FileErrorKind::OtherFailure, OtherCause::Printer);
  }
}

void finishPrinting() {
  if (!printer().finish()) reportFileError(FileErrorKind::OtherFailure, OtherCause::Printer);
}

}  // namespace trek
