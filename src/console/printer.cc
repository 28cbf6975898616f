// The real printer and its test double, and the program-wide printLine.
#include "console/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/cp437.h"
#include "console/file_errors.h"
#include "console/wait.h"

extern char** environ;

namespace trek {

namespace {

using namespace std::chrono_literals;

/// How long a print command that is being ended gets to go after SIGTERM before SIGKILL.
constexpr auto kEndingTime = 500ms;

SystemPrinter& realPrinter() {
  static SystemPrinter printer;
  return printer;
}
Printer* current = nullptr;

enum class Sending {
  kSent,
  kFailed,    ///< this line failed; the printer may take the next one
  kGivingUp,  ///< the printer takes nothing and will not: no line after this one can go
};

/// Writes all of bytes to fd, which may be non-blocking: while it takes nothing the write
/// waits for it, until it has taken nothing for stallLimit or a stop is pending. SIGPIPE is
/// ignored meanwhile, so that a print command that has gone away makes the write fail
/// instead of ending the program.
Sending writeAll(int fd, const std::string& bytes, std::chrono::milliseconds stallLimit) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  size_t done = 0;
  Sending result = Sending::kSent;
  auto deadline = SteadyClock::now() + stallLimit;
  while (done < bytes.size()) {
    if (pendingStop()) {
      result = Sending::kGivingUp;
      break;
    }
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      deadline = SteadyClock::now() + stallLimit;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Checked before the wait as well: a device that says it is ready and then takes
      // nothing must not keep the loop going past the limit.
      if (SteadyClock::now() < deadline &&
          waitForDescriptor(fd, POLLOUT, deadline) == WaitResult::kReady) {
        continue;
      }
      result = Sending::kGivingUp;
      break;
    }
    // A reader that has gone (a command that closed its input) never takes another byte.
    result = n < 0 && errno == EPIPE ? Sending::kGivingUp : Sending::kFailed;
    break;
  }
  sigaction(SIGPIPE, &previous, nullptr);
  return result;
}

/// bytes with each code from 128 to 255 as the UTF-8 of its code-page-437 glyph; kept in out
/// when any needs it.
const std::string& inUtf8(const std::string& bytes, std::string& out) {
  const auto high = [](char c) { return static_cast<unsigned char>(c) >= 128; };
  if (std::none_of(bytes.begin(), bytes.end(), high)) return bytes;
  out.clear();
  for (char c : bytes) {
    if (high(c)) {
      out += toUtf8(cp437ToUnicode(static_cast<unsigned char>(c)));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

/// Reaps the child within time, whether or not a stop is pending: the bounded wait after
/// the child was told to end.
bool reapWithin(pid_t pid, SteadyClock::duration time, int& status) {
  const auto deadline = SteadyClock::now() + time;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    if (SteadyClock::now() >= deadline) return false;
    ::poll(nullptr, 0, 5);
  }
}

/// Ends the process group a print command leads and reaps the command: SIGTERM first (with
/// SIGCONT, for a command stopped by trying to read the terminal), SIGKILL for whatever is
/// still there once the command has ended or its time is up.
void endGroup(pid_t leader) {
  ::kill(-leader, SIGTERM);
  ::kill(-leader, SIGCONT);
  int status = 0;
  const bool reaped = reapWithin(leader, kEndingTime, status);
  ::kill(-leader, SIGKILL);
  if (!reaped) reapWithin(leader, kEndingTime, status);
}

/// Starts /bin/sh -c command with its standard input reading from fd in, and
/// its output and error output thrown away (they would scribble over the
/// screen). The command gets the default action for the signals the program
/// may have changed, and a process group of its own, so that it and whatever
/// it starts can be ended together.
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
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::string shell = "/bin/sh", dashC = "-c", text = command;
  char* argv[] = {shell.data(), dashC.data(), text.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

SystemPrinter::SystemPrinter(std::string destination, std::chrono::milliseconds stallLimit,
                             std::chrono::milliseconds commandGrace)
    : fixed_(std::move(destination)), stallLimit_(stallLimit), commandGrace_(commandGrace) {}

// The program is ending: a report under way is not waited for.
SystemPrinter::~SystemPrinter() { abandon(); }

std::string SystemPrinter::destinationFor(const char* setting) {
  if (setting == nullptr || *setting == '\0') return "PRINTER.TXT";
  const std::string where = setting;
  if (where.rfind("~/", 0) != 0) return where;
  // The home folder, as a shell finds it: HOME, or the user's entry when it is unset.
  const char* home = std::getenv("HOME");
  if (home == nullptr) {
    const struct passwd* user = ::getpwuid(::getuid());
    home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
  }
  return home + where.substr(1);
}

bool SystemPrinter::open() {
  const std::string where =
      fixed_.empty() ? destinationFor(std::getenv("TREKWISE_PRINTER")) : fixed_;
  // A device gets the code page's own bytes, which is what a printer speaks; a file or a
  // command gets the glyphs the screen shows, in UTF-8, as everything else on this system.
  utf8_ = where.rfind("/dev/", 0) != 0;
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
    // Only the program's end is non-blocking; the command reads as usual.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    fd_ = ends[1];
    return true;
  }
  // A device is never created: a printer that is not plugged in must fail,
  // not leave a plain file where its device node belongs. The open never
  // waits: a FIFO that nobody reads fails it at once (ENXIO).
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  if (where.rfind("/dev/", 0) != 0) flags |= O_CREAT;
  do {
    fd_ = ::open(where.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR && !pendingStop());
  if (fd_ >= 0) return true;
  struct stat st {};
  const bool nobodyReads =
      errno == ENXIO && ::stat(where.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  if (nobodyReads || pendingStop()) abandon();
  return false;
}

void SystemPrinter::abandon() {
  abandoned_ = true;
  if (fd_ >= 0) {
    // A terminal line would hold the close until what it still has is sent.
    if (isatty(fd_)) tcflush(fd_, TCOFLUSH);
    ::close(fd_);
    fd_ = -1;
  }
  if (child_ > 0) {
    endGroup(child_);
    child_ = -1;
  }
}

bool SystemPrinter::sendLine(const std::string& bytes) {
  if (abandoned_) return false;
  if (pendingStop()) {
    abandon();
    return false;
  }
  if (fd_ < 0 && !open()) return false;
  const Sending sent = writeAll(fd_, utf8_ ? inUtf8(bytes, converted_) : bytes, stallLimit_);
  if (sent == Sending::kGivingUp) abandon();
  return sent == Sending::kSent;
}

bool SystemPrinter::finish() {
  bool ok = !abandoned_;
  abandoned_ = false;
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) ok = false;
    fd_ = -1;
  }
  if (child_ > 0) {
    // The command has its input closed and a while to print what it was given; a stop
    // ends the wait at once.
    int status = 0;
    if (waitForChild(child_, SteadyClock::now() + commandGrace_, status)) {
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
      ::kill(-child_, SIGKILL);  // whatever it left running in its group goes with it
    } else {
      endGroup(child_);
      ok = false;
    }
    child_ = -1;
  }
  return ok;
}

bool RecordingPrinter::sendLine(const std::string& bytes) {
  ++offered_;
  if (offered_ == abandonAt_) abandoned_ = true;
  if (abandoned_ || failing_.count(offered_)) return false;
  sent_.push_back(bytes);
  return true;
}

bool RecordingPrinter::finish() {
  ++finishes_;
  abandoned_ = false;
  return !finishFails_;
}

void usePrinter(Printer* printer) { current = printer; }

Printer& printer() { return current ? *current : realPrinter(); }

void printLine(const std::string& text) {
  // A report given up has had its one failure shown; the rest of it goes nowhere.
  if (printer().abandoned()) return;
  if (printer().sendLine(text + "\r\n")) {
    stepSucceeded();  // a fault that comes back after this is reported again
  } else {
    reportFileError(FileErrorKind::OtherFailure, OtherCause::Printer);
  }
}

void finishPrinting() {
  const bool reported = printer().abandoned();
  if (!printer().finish() && !reported) {
    reportFileError(FileErrorKind::OtherFailure, OtherCause::Printer);
  }
}

}  // namespace trek
