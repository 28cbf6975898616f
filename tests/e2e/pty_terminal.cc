// The built program in a pseudo-terminal, its screen read back through libvterm.
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "console/cp437.h"

// Runs a program on a pseudo-terminal and mirrors what it writes in a libvterm screen that tests
// can query. The constructor prepares the folder, emulator, environment and arguments, then forks.
// From then on output moves only when a call reaches pump, which reads the master side and feeds
// the emulator; cell, text and the cursor calls show the state as of the last pump. Replies the
// emulator produces travel back through the same master descriptor, and a master_ of -1 means the
// terminal side is closed.
extern char** environ;

namespace trek::e2e {

namespace {

using SteadyClock = std::chrono::steady_clock;

/// ANSI colour numbers back onto the console's (blue and red, cyan and brown trade places).
int consoleColour(const VTermColor& c, bool foreground) {
  // The negative results tell apart colours that have no console number: -1 is the terminal's
  // default, -2 a direct RGB colour, -3 a palette index of 16 or more.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -2;
  const int i = c.indexed.idx;
  if (i >= 16) return -3;
  static constexpr int kFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The low three bits choose the hue and bit 3 keeps the brightness: index 9, bright red, gives 4
  // | 8 = 12.
  return kFromAnsi[i & 7] | (i & 8);
}

std::vector<std::string> childEnvironment(const PtyOptions& options) {
  // Empty values drop the inherited variable. LC_ALL and LC_CTYPE would override LANG, and LINES
  // and COLUMNS could override the size set on the pseudo-terminal.
  std::vector<std::pair<std::string, std::string>> settings = {
      {"TERM", options.term}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""},
      {"LC_CTYPE", ""},       {"LINES", ""},       {"COLUMNS", ""}};
  for (const auto& s : options.env) settings.push_back(s);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& s : settings) replaced = replaced || s.first == name;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& s : settings) {
    // Later settings win over earlier ones of the same name.
    std::erase_if(env, [&](const std::string& e) { return e.rfind(s.first + "=", 0) == 0; });
    if (!s.second.empty()) env.push_back(s.first + "=" + s.second);
  }
  return env;
}

}  // namespace

std::string utf8(char32_t ch) { return toUtf8(ch); }

const std::string& programUnderTest() {
  static const std::string program = [] {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path beside = self.parent_path() / "trekwise";
    // Tests ec first, because a failed read_symlink leaves an empty path and beside would then be
    // relative to the current folder.
    if (!ec && std::filesystem::is_regular_file(beside, ec)) return beside.string();
    return std::string(TREKWISE_BINARY);
  }();
  return program;
}

PtyTerminal::PtyTerminal(PtyOptions options) : options_(std::move(options)) {
  folder_ = options_.folder;
  if (folder_.empty()) {
    char folder[] = "/tmp/trekwise-e2e-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
    folder_ = folder;
    ownsFolder_ = true;
  }
  if (options_.prepare) options_.prepare(folder_);

  vt_ = vterm_new(options_.rows, options_.cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  state_ = vterm_obtain_state(vt_);
  // Static because libvterm keeps the pointer to this table instead of copying it; the object
  // itself arrives as the user argument.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = onSetTermProp;
    c.bell = onBell;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_output_set_callback(vt_, onOutput, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  // Everything the child needs is made before the fork.
  const std::vector<std::string> env = childEnvironment(options_);
  std::vector<char*> envp;
  // These pointers, like those in argv, refer to the strings' own storage, so env and command must
  // not change or go away before execve.
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<std::string> command = options_.command;
  if (command.empty()) {
    command.push_back(options_.program.empty() ? programUnderTest() : options_.program);
  }
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(options_.rows);
  ws.ws_col = static_cast<unsigned short>(options_.cols);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // Read before the fork, so the program cannot have changed the modes yet.
  tcgetattr(slave, &modesAtStart_);
  pid_ = fork();
  if (pid_ == 0) {
    // A master descriptor left open in the child would keep the terminal alive after hangUp closes
    // the parent's.
    close(master_);
    if (login_tty(slave) != 0) _exit(126);
    if (chdir(folder_.c_str()) != 0) _exit(126);
    struct rlimit noCore {};
    setrlimit(RLIMIT_CORE, &noCore);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask and ignored signals survive execve, so whatever the test runner set would
    // otherwise reach the program.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) std::signal(s, SIG_DFL);
    // Must follow the loop above, which would put SIGHUP back to its default.
    if (options_.ignoreHangup) std::signal(SIGHUP, SIG_IGN);
    if (options_.inChild) options_.inChild();
    // execve does not search PATH, and a relative path is resolved from folder_ because of the
    // chdir above.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // With the parent's copy closed, reads on the master fail once the last process holding the
  // slave has gone.
  close(slave);
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // pump reads until nothing is left and send retries on EAGAIN; both would block on a blocking
  // descriptor.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
  // A reaped pid may already belong to another process, so it must not be signalled.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
  if (ownsFolder_) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

int PtyTerminal::onSetTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = val->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = val->boolean != 0;
  return 1;
}

int PtyTerminal::onBell(void* user) {
  ++static_cast<PtyTerminal*>(user)->bells_;
  return 1;
}

void PtyTerminal::onOutput(const char* s, size_t len, void* user) {
  // Answers the terminal gives to the program's queries go back to it.
  auto* self = static_cast<PtyTerminal*>(user);
  if (self->master_ >= 0) {
    const ssize_t r = ::write(self->master_, s, len);
    (void)r;
  }
}

void PtyTerminal::send(std::string_view bytes) {
  size_t done = 0;
  const auto giveUp = SteadyClock::now() + std::chrono::seconds(2);
  while (done < bytes.size() && master_ >= 0) {
    // The two-second limit counts only while reading is off.
    if (!reading_ && SteadyClock::now() > giveUp) break;
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    } else {
      // Taking output between attempts lets a program blocked on a full terminal go on and read
      // its keys.
      pump(5);
    }
  }
}

void PtyTerminal::pump(int timeoutMs) {
  if (master_ < 0) return;
  if (!reading_) {
    // Polling no descriptors just passes the time, so the callers' loops do not spin.
    poll(nullptr, 0, timeoutMs);
    return;
  }
  struct pollfd p = {master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;  // nothing more for now, or the program has gone (EIO)
    bytesReceived_ += static_cast<size_t>(n);
    if (options_.keepOutput) output_.append(buffer, static_cast<size_t>(n));
    // May call onOutput, onBell and onSetTermProp before it returns.
    vterm_input_write(vt_, buffer, static_cast<size_t>(n));
  }
}

bool PtyTerminal::waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = SteadyClock::now() + timeout;
  pump(0);
  while (!pred()) {
    const auto left = deadline - SteadyClock::now();
    if (left <= SteadyClock::duration::zero()) return false;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    // Slices of at most 20 ms recheck conditions that output does not signal, such as a file
    // appearing; the minimum of 1 keeps a remainder of 0.4 ms from becoming a zero wait.
    pump(static_cast<int>(std::clamp<long long>(ms, 1, 20)));
  }
  return true;
}

void PtyTerminal::drainFor(std::chrono::milliseconds time) {
  const auto deadline = SteadyClock::now() + time;
  while (SteadyClock::now() < deadline) pump(5);
}

ScreenCell PtyTerminal::cell(int row, int col) const {
  VTermScreenCell c{};
  // Callers count from 1, libvterm from 0: cell(1, 1) reads position 0, 0.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  ScreenCell out;
  out.ch = c.chars[0] ? c.chars[0] : U' ';
  out.fg = consoleColour(c.fg, true);
  out.bg = consoleColour(c.bg, false);
  out.blink = c.attrs.blink;
  out.bold = c.attrs.bold;
  out.reverse = c.attrs.reverse;
  return out;
}

std::string PtyTerminal::text(int row, int col, int count) const {
  std::string s;
  for (int c = col; c < col + count && c <= options_.cols; ++c) s += utf8(cell(row, c).ch);
  return s;
}

std::string PtyTerminal::dump() const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  std::string s;
  for (int r = 1; r <= rows; ++r) s += text(r, 1, cols) + "|\n";
  return s;
}

int PtyTerminal::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(state_, &pos);
  return pos.row + 1;
}

int PtyTerminal::cursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(state_, &pos);
  return pos.col + 1;
}

bool PtyTerminal::penIsReset() const {
  // A union: the member read below has to match the type of the attribute asked for.
  VTermValue v{};
  for (VTermAttr a : {VTERM_ATTR_BOLD, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE,
                      VTERM_ATTR_STRIKE}) {
    vterm_state_get_penattr(state_, a, &v);
    if (v.boolean) return false;
  }
  vterm_state_get_penattr(state_, VTERM_ATTR_UNDERLINE, &v);
  if (v.number) return false;
  vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &v);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&v.color)) return false;
  vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &v);
  return VTERM_COLOR_IS_DEFAULT_BG(&v.color);
}

void PtyTerminal::scribble(std::string_view bytes) {
  // Bypasses the pseudo-terminal, so bytesReceived_ and output_ stay unchanged.
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void PtyTerminal::resize(int rows, int cols) {
  options_.rows = rows;
  options_.cols = cols;
  // The emulator changes size before the kernel is told, so the program's redraw lands on a screen
  // of the new size.
  vterm_set_size(vt_, rows, cols);
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

void PtyTerminal::hangUp() {
  if (master_ >= 0) close(master_);
  // Makes later calls to send, pump and modesNow do nothing with the descriptor, and keeps the
  // destructor from closing it twice.
  master_ = -1;
}

int PtyTerminal::waitForExit(std::chrono::milliseconds timeout) {
  if (reaped_) return status_;
  const auto deadline = SteadyClock::now() + timeout;
  // The child's process descriptor becomes readable when it ends.
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  for (;;) {
    int status = 0;
    // Checked before the deadline, so even a zero timeout notices a program that has already
    // ended.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      status_ = status;
      // Collects output still waiting in the pseudo-terminal after the end.
      pump(0);
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
            .count();
    if (left <= 0) break;
    // While the terminal takes no output, the program's output waits unread: only its end is
    // waited for.
    struct pollfd fds[2] = {{pidFd, POLLIN, 0}, {reading_ ? master_ : -1, POLLIN, 0}};
    // poll skips negative descriptors. Without a process descriptor nothing would signal the end,
    // so the wait is cut to 5 ms and waitpid is asked again.
    poll(fds, 2, static_cast<int>(std::min<long long>(left, pidFd >= 0 ? left : 5)));
    // A program blocked on writing to a full terminal could never end, so its output is taken
    // while waiting.
    if (fds[1].revents & POLLIN) pump(0);
  }
  if (pidFd >= 0) close(pidFd);
  // This is the raw wait status: exit code 3 comes back as 768 and needs WEXITSTATUS.
  return reaped_ ? status_ : -1;
}

struct termios PtyTerminal::modesNow() const {
  struct termios t {};
  // After hangUp there is no descriptor to ask, and the result is all zeros.
  if (master_ >= 0) tcgetattr(master_, &t);
  return t;
}

}  // namespace trek::e2e
