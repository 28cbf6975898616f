// The real printer, and printLine on the program-wide printer.
#include "printer/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console/cp437.h"
#include "console/file_errors.h"
#include "system/wait.h"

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

/// The lines of the report under way, gathered until it ends. Their room stays from one
/// report to the next.
class ReportLines {
 public:
  char* room(size_t most) {
    if (capacity_ - size_ < most + 2) grow(size_ + most + 2);
    return bytes_.get() + size_;
  }
  void end(char* at) {
    at[0] = '\r';
    at[1] = '\n';
    size_ = static_cast<size_t>(at + 2 - bytes_.get());
  }
  std::string_view lines() const { return {bytes_.get(), size_}; }
  void clear() { size_ = 0; }

 private:
  void grow(size_t least) {
    const size_t capacity = std::max({least, 2 * capacity_, size_t{4096}});
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

/// What printLine works with: the printer installed (nullptr for the real one), the check of
/// a destination against the logs (nullptr for none), and the lines of the report under way.
struct ProgramPrinter {
  Printer* installed = nullptr;
  LogGuard logGuard = nullptr;
  ReportLines lines;
};
ProgramPrinter program;

/// True when the file of this device and inode is one of the logs; onlyLink as LogGuard has it.
bool isLog(dev_t device, ino_t inode, const char* onlyLink) {
  return program.logGuard != nullptr &&
         program.logGuard(static_cast<uint64_t>(device), static_cast<uint64_t>(inode), onlyLink);
}

/// What a look at the printer's name found, without following a symbolic link at its end.
struct NamedFile {
  bool exists = false;  ///< it leads to a file, whose device and inode these are
  dev_t device = 0;
  ino_t inode = 0;
  bool nothingThere = false;  ///< no entry has the name, not even a symbolic link
  /// The name is the file's one and only link: a regular file, not a symbolic link, no mount
  /// on it (as far as the kernel tells), one link.
  bool onlyLink = false;
};

NamedFile lookAt(const char* name) {
  NamedFile f;
  struct statx x {};
  const bool looked =
      ::statx(AT_FDCWD, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_NLINK, &x) == 0;
  if (!looked && errno == ENOENT) {
    f.nothingThere = true;
    return f;
  }
  // A symbolic link, or a look refused (a kernel or a filter without statx): the name is looked
  // up as an open follows it, and said to be no file's only link.
  if (!looked || S_ISLNK(x.stx_mode)) {
    struct stat st {};
    f.exists = ::stat(name, &st) == 0;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    return f;
  }
  f.exists = true;
  f.device = makedev(x.stx_dev_major, x.stx_dev_minor);
  f.inode = x.stx_ino;
  f.onlyLink = S_ISREG(x.stx_mode) && (x.stx_mask & STATX_NLINK) != 0 && x.stx_nlink == 1 &&
               (x.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
               (x.stx_attributes & STATX_ATTR_MOUNT_ROOT) == 0;
  return f;
}

/// How much of a report goes to a pipe or a device in one write: as much as a pipe holds.
constexpr size_t kChunk = 64 * 1024;

/// Ends the process group a print command leads and reaps the command: SIGTERM first (with
/// SIGCONT, for a command that was stopped), SIGKILL for whatever is still there once the
/// command has ended or its time is up.
void endGroup(pid_t leader) {
  ::kill(-leader, SIGTERM);
  ::kill(-leader, SIGCONT);
  int status = 0;
  // Waited for whether or not a stop is pending: the command has been told to end.
  const bool reaped = waitForChild(leader, SteadyClock::now() + kEndingTime, status, true);
  ::kill(-leader, SIGKILL);
  if (!reaped) waitForChild(leader, SteadyClock::now() + kEndingTime, status, true);
}

/// Starts /bin/sh -c command with its standard input reading from fd in, and
/// its output and error output thrown away (they would scribble over the
/// screen). The command gets the default action for the signals the program
/// may have changed, and a session of its own with no controlling terminal:
/// it cannot reach the screen or the keys through /dev/tty either. Leading its
/// session, it leads a process group of the same number, so that it and
/// whatever it starts can be ended together.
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
  // Not POSIX_SPAWN_SETPGROUP as well: a session leader may not be moved to a process group,
  // not even its own, and the spawn would fail.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  std::string shell = "/bin/sh", dashC = "-c", text = command;
  char* argv[] = {shell.data(), dashC.data(), text.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

/// A reading end of the pipe whose writing end is fd, held by the program: what the command
/// leaves unread stays there to be counted once the command has ended, after its input was
/// closed. -1 when none can be had (no /proc).
int readingEndOf(int fd) {
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  int end;
  do {
    end = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (end < 0 && errno == EINTR);
  return end;
}

/// True when bytes are waiting in the pipe fd is an end of.
bool bytesWaiting(int fd) {
  int waiting = 0;
  return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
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
  if (!(where_[0] == '|' ? openCommand() : openFile())) return false;
  if (regularFile_) return true;  // a write to a file never raises SIGPIPE
  // For the whole report, not around each write.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  pipeIgnored_ = sigaction(SIGPIPE, &ignore, &pipeAction_) == 0;
  return true;
}

bool SystemPrinter::openCommand() {
  // One command per report: it stays until finish(), so a command that
  // has gone away fails the rest of the report's lines.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  child_ = startCommand(where_.substr(1), ends[0]);
  ::close(ends[0]);
  if (child_ < 0) {
    ::close(ends[1]);
    return false;
  }
  // Only the program's end is non-blocking; the command reads as usual.
  fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  fd_ = ends[1];
  regularFile_ = false;
  return true;
}

bool SystemPrinter::openFile() {
  // A report never goes into a log, whatever name, link or path leads there: a name that
  // leads to one is not even opened, so that the log is neither written nor touched. Like
  // a printer that never takes a byte, it costs the report one failure.
  const NamedFile named = lookAt(where_.c_str());
  if (named.exists && isLog(named.device, named.inode, named.onlyLink ? where_.c_str() : nullptr)) {
    abandon();
    return false;
  }
  bool made = false;
  if (!openForAppending(named.nothingThere, made)) return false;
  // The file opened is looked at again before a byte goes when it is not the one looked at:
  // the name may have come to lead to a log since. A file made afresh under the name has
  // that name for its one link.
  struct stat opened {};
  const bool known = ::fstat(fd_, &opened) == 0;
  const bool lookedAt =
      named.exists && known && opened.st_dev == named.device && opened.st_ino == named.inode;
  const bool onlyLink = made && known && opened.st_nlink == 1;
  if (known && !lookedAt &&
      isLog(opened.st_dev, opened.st_ino, onlyLink ? where_.c_str() : nullptr)) {
    ::close(fd_);
    fd_ = -1;
    abandon();
    return false;
  }
  regularFile_ = known && S_ISREG(opened.st_mode);
  return true;
}

bool SystemPrinter::openForAppending(bool nothingThere, bool& made) {
  // A device is never created: a printer that is not plugged in must fail,
  // not leave a plain file where its device node belongs. The open never
  // waits: a FIFO that nobody reads fails it at once (ENXIO). Nothing is
  // ever cut short: the file is only appended to.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  const bool mayMake = where_.rfind("/dev/", 0) != 0;
  if (mayMake) flags |= O_CREAT;
  // Where nothing had the name, the file is made under that very name, not through a link
  // that may have come there since; if anything has come there, it is opened as it is.
  const bool fresh = mayMake && nothingThere;
  do {
    fd_ = ::open(where_.c_str(), fresh ? flags | O_EXCL | O_NOFOLLOW : flags, 0666);
  } while (fd_ < 0 && errno == EINTR && !pendingStop());
  made = fresh && fd_ >= 0;
  if (fresh && fd_ < 0 && (errno == EEXIST || errno == ELOOP)) {
    do {
      fd_ = ::open(where_.c_str(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR && !pendingStop());
  }
  if (fd_ >= 0) return true;
  struct stat st {};
  const bool nobodyReads =
      errno == ENXIO && ::stat(where_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  if (nobodyReads || pendingStop()) abandon();
  return false;
}

void SystemPrinter::closePrinter() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (pipeIgnored_) {
    sigaction(SIGPIPE, &pipeAction_, nullptr);
    pipeIgnored_ = false;
  }
}

void SystemPrinter::abandon() {
  abandoned_ = true;
  // A terminal line would hold the close until what it still has is sent.
  if (fd_ >= 0 && isatty(fd_)) tcflush(fd_, TCOFLUSH);
  closePrinter();
  if (child_ > 0) {
    endGroup(child_);
    child_ = -1;
  }
}

void SystemPrinter::startReport() {
  if (!where_.empty()) return;
  where_ = fixed_.empty() ? destinationFor(std::getenv("TREKWISE_PRINTER")) : fixed_;
  // A device gets the code page's own bytes, which is what a printer speaks; a file or a
  // command gets the glyphs the screen shows, in UTF-8, as everything else on this system.
  utf8_ = where_.rfind("/dev/", 0) != 0;
}

/// How far one send has got, and what its outcome has been told.
class SystemPrinter::Progress {
 public:
  Progress(std::string_view bytes, Outcome& outcome) : bytes_(bytes), outcome_(outcome) {}
  bool finished() const { return done_ == bytes_.size(); }
  std::string_view rest() const { return bytes_.substr(done_); }
  /// The printer took n more bytes; a short write goes on from the first byte not taken.
  void took(size_t n) { done_ += n; }
  /// The line the first byte not taken is in fails: the lines before it went, and the rest
  /// of it is not sent, so that no byte of it reaches the printer twice.
  void lineFailed() {
    const size_t lineEnd = bytes_.find('\n', done_);
    const size_t before = done_ == 0 ? std::string_view::npos : bytes_.rfind('\n', done_ - 1);
    const size_t lineStart = before == std::string_view::npos ? 0 : before + 1;
    if (lineStart > told_) outcome_.linesSent();
    outcome_.lineFailed();
    done_ = told_ = lineEnd == std::string_view::npos ? bytes_.size() : lineEnd + 1;
  }
  /// At the end of the send: the lines since the last failure went.
  void end() {
    if (told_ < bytes_.size()) outcome_.linesSent();
  }

 private:
  std::string_view bytes_;
  Outcome& outcome_;
  size_t done_ = 0;  ///< the bytes taken by the printer, or given up with their line
  size_t told_ = 0;  ///< the bytes whose lines outcome has been told of
};

void SystemPrinter::send(std::string_view lines, Outcome& outcome) {
  if (abandoned_ || lines.empty()) return;
  startReport();
  Progress progress(utf8_ ? cp437AsUtf8(lines, converted_) : lines, outcome);
  auto deadline = SteadyClock::now() + stallLimit_;
  while (!progress.finished()) {
    if (!writeMore(progress, deadline)) return;  // given up: the rest is not told
  }
  progress.end();
}

bool SystemPrinter::writeMore(Progress& progress, SteadyClock::time_point& deadline) {
  if (pendingStop()) return giveUp(progress);
  if (fd_ < 0 && !open()) {
    progress.lineFailed();  // each line tries the printer again
    deadline = SteadyClock::now() + stallLimit_;
    return !abandoned_;
  }
  const std::string_view rest = progress.rest();
  const size_t size = regularFile_ ? rest.size() : std::min(rest.size(), kChunk);
  const ssize_t n = ::write(fd_, rest.data(), size);
  if (n > 0) {
    progress.took(static_cast<size_t>(n));
    deadline = SteadyClock::now() + stallLimit_;
    return true;
  }
  if (n < 0 && errno == EINTR) return true;
  return writeFailed(n < 0 ? errno : 0, progress, deadline);
}

bool SystemPrinter::writeFailed(int error, Progress& progress, SteadyClock::time_point& deadline) {
  if (error == EAGAIN || error == EWOULDBLOCK) {
    // Checked before the wait as well: a device that says it is ready and then takes
    // nothing must not keep the send going past the limit.
    if (SteadyClock::now() < deadline &&
        waitForDescriptor(fd_, POLLOUT, deadline) == WaitResult::kReady) {
      return true;
    }
    return giveUp(progress);
  }
  // A reader that has gone (a command that closed its input) never takes another byte.
  if (error == EPIPE) return giveUp(progress);
  progress.lineFailed();
  deadline = SteadyClock::now() + stallLimit_;  // the report's pause is not the printer's
  return true;
}

bool SystemPrinter::giveUp(Progress& progress) {
  abandon();
  progress.lineFailed();
  return false;
}

bool SystemPrinter::finish() {
  bool ok = !abandoned_;
  abandoned_ = false;
  where_.clear();  // the next report reads the setting afresh
  // A command that ends without having read all of the report has not printed it all, even
  // when every write went into the pipe: a small report fits in it whole.
  const int unread = child_ > 0 && fd_ >= 0 ? readingEndOf(fd_) : -1;
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) ok = false;
    fd_ = -1;
  }
  closePrinter();
  if (child_ > 0) {
    // The command has its input closed and a while to print what it was given; a stop
    // ends the wait at once.
    int status = 0;
    if (waitForChild(child_, SteadyClock::now() + commandGrace_, status)) {
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
      if (unread >= 0 && bytesWaiting(unread)) ok = false;
      ::kill(-child_, SIGKILL);  // whatever it left running in its group goes with it
    } else {
      endGroup(child_);
      ok = false;
    }
    child_ = -1;
  }
  if (unread >= 0) ::close(unread);
  return ok;
}

void setPrinterLogGuard(LogGuard guard) { program.logGuard = guard; }

void usePrinter(Printer* printer) {
  program.installed = printer;
  program.lines.clear();
}

Printer& printer() { return program.installed ? *program.installed : realPrinter(); }

namespace {

/// How the printer's lines fared, as the user is told: each failure, under the rule on
/// repeated failures, which a line that went between two failures resets.
class Told : public Printer::Outcome {
 public:
  void linesSent() override { stepSucceeded(); }
  void lineFailed() override { reportFileError(FileErrorKind::OtherFailure, OtherCause::Printer); }
};

}  // namespace

char* printedLineRoom(size_t most) { return program.lines.room(most); }

void endPrintedLine(char* end) { program.lines.end(end); }

void printLine(std::string_view text) {
  char* line = printedLineRoom(text.size());
  if (!text.empty()) std::memcpy(line, text.data(), text.size());
  endPrintedLine(line + text.size());
}

void finishPrinting() {
  if (!program.lines.lines().empty()) {
    Told told;
    printer().send(program.lines.lines(), told);
    program.lines.clear();
  }
  const bool reported = printer().abandoned();
  if (!printer().finish() && !reported) {
    reportFileError(FileErrorKind::OtherFailure, OtherCause::Printer);
  }
}

}  // namespace trek
