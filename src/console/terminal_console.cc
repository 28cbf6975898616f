// The console on a real terminal: setup and restore, drawing the cell grid, and key decoding.
#include "console/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/cp437.h"
#include "console/stop.h"
#include "console/wait.h"

// ncursesw last: its headers define many short macros.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace trek {

namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

/// The time one keyboard poll stands for, which sets the length of every pause: polls that
/// follow one another are counted against a clock of this many per poll.
constexpr auto kPollTime = 2ms;
/// So as not to wake up 500 times a second, one wait covers several polls' time (a key still
/// ends it at once): this many in the first polls of a run, enough for the longest pause
/// (1,501 polls) to end within 10 ms of its time, ...
constexpr int kPollsPerWait = 5;
constexpr long kExactPolls = 1600;
/// ... and this many once the run has gone on longer than any pause: the program is waiting
/// for a key.
constexpr int kIdlePollsPerWait = 50;
/// A poll that comes later than this after the last one starts a new run.
constexpr auto kRunGap = 20ms;
/// How long the rest of an escape sequence or of a multibyte character may take to arrive
/// before what came is taken as it stands (a lone Esc is the Esc key).
constexpr auto kKeyRestWait = 25ms;

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// Signals. The stop signals only note themselves; the key waits act on them. A crash puts the
// terminal back from the handler itself, with async-signal-safe calls only, and then dies.

volatile sig_atomic_t pendingResize = 0;
volatile sig_atomic_t terminalHeld = 0;

char resetText[512];
size_t resetLength = 0;
struct termios savedInputModes;
struct termios savedOutputModes;
bool inputModesSaved = false;
bool outputModesSaved = false;
bool outputIsOtherTerminal = false;
// ncurses writes into this pipe, never to the terminal itself: a terminal that stops taking
// output (a stalled link) must not hold the program in a write it cannot leave.
int outputRead = -1;
FILE* outputFile = nullptr;
int stdoutFlags = 0;
// What puts the cursor at the top left, for a terminal without a second screen; empty otherwise.
std::string cursorHomeText;
/// Output kept for a terminal that has stopped taking it, at most; beyond this it is dropped
/// and the whole screen is drawn again once the terminal takes output again.
constexpr size_t kMaxHeldOutput = 1 << 20;

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGSYS, SIGXCPU};
constexpr int kHandled = 4 + 7 + 2;  // stop, crash, SIGWINCH and SIGXFSZ
struct SavedAction {
  int signal = 0;
  struct sigaction action {};
};
std::array<SavedAction, kHandled> savedActions;
int savedActionCount = 0;

void onStopSignal(int signal) { noteStopSignal(signal); }

void onResize(int) {
  pendingResize = 1;
  wakeWaits();
}

void onCrash(int signal) {
  if (terminalHeld) {
    terminalHeld = 0;
    fcntl(STDOUT_FILENO, F_SETFL, stdoutFlags | O_NONBLOCK);  // a stalled terminal is left be
    const ssize_t r = ::write(STDOUT_FILENO, resetText, resetLength);
    (void)r;
    fcntl(STDOUT_FILENO, F_SETFL, stdoutFlags);
    if (outputModesSaved) tcsetattr(STDOUT_FILENO, TCSANOW, &savedOutputModes);
    if (inputModesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedInputModes);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void handle(int signal, void (*handler)(int), int flags, bool unlessIgnored) {
  struct sigaction previous {};
  if (sigaction(signal, nullptr, &previous) != 0) return;
  if (unlessIgnored && previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  if (sigaction(signal, &action, nullptr) != 0) return;
  savedActions[savedActionCount++] = {signal, previous};
}

void installSignalHandlers() {
  openWakePipe();
  savedActionCount = 0;
  for (int s : kStopSignals) handle(s, onStopSignal, 0, true);
  for (int s : kCrashSignals) handle(s, onCrash, SA_RESETHAND | SA_NODEFER, false);
  // Installed before ncurses starts, so that it leaves the size changes to us.
  handle(SIGWINCH, onResize, SA_RESTART, false);
  // A write past the file-size limit fails with EFBIG and is reported like a full disk; the
  // signal would end the program in the middle of a save.
  handle(SIGXFSZ, SIG_IGN, 0, false);
}

void removeSignalHandlers() {
  for (int i = savedActionCount - 1; i >= 0; --i) {
    sigaction(savedActions[i].signal, &savedActions[i].action, nullptr);
  }
  savedActionCount = 0;
  closeWakePipe();
}

/// A terminfo string without its padding ("$<5>"), or empty when the terminal has none.
std::string capability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

/// Glyphs need a character encoding beyond ASCII: the plain C locale gets UTF-8. Only the
/// character type is taken from the environment, so numbers are read and written the same in
/// every locale.
void chooseLocale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) {
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
  }
}

// ---------------------------------------------------------------------------------------------
// The terminal console itself.

/// PC colour order onto ANSI: blue and red, cyan and brown trade places.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

/// How colours reach the terminal, by what it offers.
enum class Palette {
  k16,      ///< 16 colours: a pair for each of the 128 foreground and background combinations
  k8,       ///< 8 colours: bright foregrounds in bold
  k8Tight,  ///< 8 colours and only 63 pairs: black on black drawn as a blank
  kMonochrome,
};

class NcursesConsole;
NcursesConsole* heldBy = nullptr;

class NcursesConsole final : public TerminalConsole {
 public:
  explicit NcursesConsole(SCREEN* screen) : screen_(screen) {}
  ~NcursesConsole() override { restore(false); }

  void setUp();
  void restore(bool afterQuit) override;

 protected:
  std::string nextKey(bool wait) override;
  void ring() override;
  void present() override {
    // The stop's save comes before anything more is sent to the terminal.
    if (!stopping_) draw();
  }
  void touched() override {
    dirty_ = true;
    screenChanged_ = true;
  }

 private:
  void takeSignals();
  void takeTerminalSize();
  void draw();
  void drawCell(int row, int col, const Cell& cell);
  void showSizeNotice();
  void waitForInput(const SteadyClock::time_point* until);
  std::string takeKey(const SteadyClock::time_point* until, bool mayWait);
  void terminalGone();
  /// Sends what ncurses has written to the terminal, waiting for it until the deadline at most.
  void flushOutput(SteadyClock::time_point deadline);
  /// Takes what ncurses has written so far out of its pipe.
  void collectOutput();
  /// The deadline of a flush now: a second from now, or, once a stop is being acted on, the
  /// second that began then, so that a terminal that takes nothing holds the stop up no longer.
  SteadyClock::time_point flushDeadline() const;

  SCREEN* screen_;
  bool held_ = true;
  Palette palette_ = Palette::kMonochrome;
  std::array<wchar_t, 256> glyphs_{};
  std::array<std::array<Cell, kScreenCols>, kScreenRows> shown_{};
  bool dirty_ = true;
  bool repaintAll_ = true;
  int shownCursorVisible_ = -1;  // unknown
  bool tooSmall_ = false;
  bool stoodStill_ = false;
  bool noticeShown_ = false;
  bool gone_ = false;
  bool stopping_ = false;
  SteadyClock::time_point stopFlushUntil_{};
  std::string output_;  // written by ncurses, not yet taken by the terminal
  std::string input_;
  SteadyClock::time_point lastInput_{};
  // The run of polls under way: when it began, how many polls it has had, and until when the
  // last wait has covered their time.
  bool inRun_ = false;
  bool screenChanged_ = false;
  SteadyClock::time_point runStart_{};
  long runPolls_ = 0;
  SteadyClock::time_point coveredUntil_{};
  SteadyClock::time_point lastPollEnd_{};
};

void NcursesConsole::setUp() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  keypad(stdscr, FALSE);  // keys are decoded here, from the bytes themselves
  typeahead(-1);          // a frame is always drawn whole
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  if (has_colors() && start_color() == OK) {
    // Pair 0 keeps the terminal's own colours: the program's cells never use it (each has an
    // explicit pair, 7 on 0 included), only the size notice and anything outside the 80x25.
    use_default_colors();
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
      palette_ = Palette::k16;
      for (int f = 0; f < 16; ++f) {
        for (int b = 0; b < 8; ++b) {
          init_pair(static_cast<short>(1 + f * 8 + b), static_cast<short>(kAnsi[f & 7] + (f & 8)),
                    static_cast<short>(kAnsi[b]));
        }
      }
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      palette_ = COLOR_PAIRS > 64 ? Palette::k8 : Palette::k8Tight;
      for (int i = palette_ == Palette::k8 ? 0 : 1; i < 64; ++i) {
        const int pair = palette_ == Palette::k8 ? i + 1 : i;
        init_pair(static_cast<short>(pair), static_cast<short>(kAnsi[i / 8]),
                  static_cast<short>(kAnsi[i % 8]));
      }
    }
  }

  for (int code = 0; code < 256; ++code) {
    const auto glyph = static_cast<wchar_t>(cp437ToUnicode(static_cast<uint8_t>(code)));
    glyphs_[code] = wcwidth(glyph) == 1 ? glyph : L'?';
  }

  takeTerminalSize();
}

void NcursesConsole::restore(bool afterQuit) {
  if (!held_) return;
  held_ = false;
  terminalHeld = 0;
  if (!gone_) {
    // However the program ends, the terminal gets a second to take the last of its output.
    stopping_ = true;
    stopFlushUntil_ = SteadyClock::now() + std::chrono::seconds(1);
    draw();  // the last screen, as a terminal without a second screen keeps showing it
    endwin();
    // On a terminal without a second screen the blank screen after Quit is what stays: the
    // shell goes on at its top, not where ncurses leaves the cursor.
    collectOutput();
    if (afterQuit) output_ += cursorHomeText;
    flushOutput(stopFlushUntil_);
  }
  if (outputModesSaved) tcsetattr(STDOUT_FILENO, TCSANOW, &savedOutputModes);
  if (inputModesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedInputModes);
  delscreen(screen_);
  screen_ = nullptr;
  if (outputFile) std::fclose(outputFile);
  outputFile = nullptr;
  if (outputRead >= 0) ::close(outputRead);
  outputRead = -1;
  removeSignalHandlers();
  clearPendingStop();
  pendingResize = 0;
  if (heldBy == this) heldBy = nullptr;
  setTerminalRestore(nullptr);
}

void NcursesConsole::ring() {
  if (gone_) return;
  draw();  // the bell sounds over what was written before it
  ::beep();
  flushOutput(flushDeadline());
}

void NcursesConsole::takeSignals() {
  if (pendingStop() && !stopping_) {
    const int signal = pendingStop();
    clearPendingStop();
    stopping_ = true;
    stopFlushUntil_ = SteadyClock::now() + std::chrono::seconds(1);
    stopRequested(signal);
  }
  if (pendingResize) {
    pendingResize = 0;
    takeTerminalSize();
  }
}

void NcursesConsole::takeTerminalSize() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  tooSmall_ = LINES < kScreenRows || COLS < kScreenCols;
  noticeShown_ = false;
  repaintAll_ = true;
  shownCursorVisible_ = -1;
  werase(stdscr);
  clearok(curscr, TRUE);
}

void NcursesConsole::showSizeNotice() {
  const std::string sizeNow = std::to_string(COLS) + "x" + std::to_string(LINES);
  std::string notice = "Trekwise Ledger needs a terminal of 80x25 (this one is " + sizeNow + ")";
  if (static_cast<int>(notice.size()) > COLS) notice = "Needs 80x25, now " + sizeNow;
  if (static_cast<int>(notice.size()) > COLS) notice = "80x25";
  werase(stdscr);
  mvwaddnstr(stdscr, 0, 0, notice.c_str(), COLS);
  curs_set(0);
  wrefresh(stdscr);
  flushOutput(flushDeadline());
  noticeShown_ = true;
}

void NcursesConsole::drawCell(int row, int col, const Cell& cell) {
  wchar_t text[2] = {glyphs_[cell.ch], 0};
  attr_t attrs = cell.blink ? A_BLINK : A_NORMAL;
  const bool bright = (cell.fg & 8) != 0;
  int pair = 0;
  switch (palette_) {
    case Palette::k16:
      pair = 1 + (cell.fg & 15) * 8 + (cell.bg & 7);
      break;
    case Palette::k8:
      pair = 1 + (cell.fg & 7) * 8 + (cell.bg & 7);
      if (bright) attrs |= A_BOLD;
      break;
    case Palette::k8Tight:
      pair = (cell.fg & 7) * 8 + (cell.bg & 7);
      if (pair == 0) {
        // Black on black has no pair of its own: a blank in light grey on black looks the same.
        // (Dark grey on black, which the screens never use, shows light grey.)
        pair = 7 * 8;
        if (!bright) text[0] = L' ';
        attrs = A_NORMAL;
      } else if (bright) {
        attrs |= A_BOLD;
      }
      break;
    case Palette::kMonochrome:
      if ((cell.fg & 15) == 0 && (cell.bg & 7) == 0) {
        // Black on black, how a box is wiped, shows as a blank.
        text[0] = L' ';
        attrs = A_NORMAL;
        break;
      }
      if (bright) attrs |= A_BOLD;
      if ((cell.bg & 7) != 0) attrs |= A_REVERSE;
      break;
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, static_cast<short>(pair), nullptr);
  // The last cell of the screen cannot take the cursor past it; ncurses reports that, but the
  // character is placed and nothing scrolls.
  mvwadd_wch(stdscr, row, col, &cc);
}

void NcursesConsole::draw() {
  if (gone_) return;
  if (tooSmall_) {
    if (!noticeShown_) showSizeNotice();
    return;
  }
  if (!dirty_ && !repaintAll_) return;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = cells_[r][c];
      if (!repaintAll_ && cell == shown_[r][c]) continue;
      drawCell(r, c, cell);
      shown_[r][c] = cell;
    }
  }
  wmove(stdscr, cursorRow() - 1, std::min(cursorCol(), kScreenCols) - 1);
  const int visible = cursorVisible() ? 1 : 0;
  if (visible != shownCursorVisible_ && !visible) curs_set(0);  // hidden before drawing
  wrefresh(stdscr);
  if (visible != shownCursorVisible_ && visible) curs_set(1);  // shown once in place
  flushOutput(flushDeadline());
  shownCursorVisible_ = visible;
  dirty_ = false;
  repaintAll_ = false;
}

SteadyClock::time_point NcursesConsole::flushDeadline() const {
  return stopping_ ? stopFlushUntil_ : SteadyClock::now() + std::chrono::seconds(1);
}

void NcursesConsole::collectOutput() {
  if (outputFile) std::fflush(outputFile);
  char buffer[16384];
  ssize_t n;
  while ((n = ::read(outputRead, buffer, sizeof buffer)) > 0) {
    output_.append(buffer, static_cast<size_t>(n));
  }
}

void NcursesConsole::flushOutput(SteadyClock::time_point deadline) {
  collectOutput();
  if (gone_) output_.clear();
  ssize_t n;
  while (!output_.empty()) {
    // Non-blocking only for this write: the terminal's file is shared with the shell.
    fcntl(STDOUT_FILENO, F_SETFL, stdoutFlags | O_NONBLOCK);
    n = ::write(STDOUT_FILENO, output_.data(), output_.size());
    const int error = errno;
    fcntl(STDOUT_FILENO, F_SETFL, stdoutFlags);
    if (n > 0) {
      output_.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && error == EINTR && !pendingStop()) continue;
    if (n < 0 && (error == EAGAIN || error == EINTR)) {
      if (SteadyClock::now() < deadline &&
          waitForDescriptor(STDOUT_FILENO, POLLOUT, deadline) == WaitResult::kReady) {
        continue;
      }
      break;  // the rest goes at the next wait, or never
    }
    output_.clear();  // the terminal has gone: the key wait finds out
    break;
  }
  if (output_.size() > kMaxHeldOutput) {
    output_.clear();
    repaintAll_ = true;
    clearok(curscr, TRUE);
  }
}

void NcursesConsole::terminalGone() {
  gone_ = true;
  input_.clear();
  if (!stopping_) {
    stopping_ = true;
    stopRequested(SIGHUP);
  }
}

void NcursesConsole::waitForInput(const SteadyClock::time_point* until) {
  if (pendingStop() && !stopping_) return;
  const bool outputWaiting = !output_.empty();
  struct pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0},
                          {wakeDescriptor(), POLLIN, 0},
                          {STDOUT_FILENO, static_cast<short>(outputWaiting ? POLLOUT : 0), 0}};
  const nfds_t count = outputIsOtherTerminal || outputWaiting ? 3 : 2;
  struct timespec timeout {};
  if (until) {
    const auto left = std::max(SteadyClock::duration::zero(), *until - SteadyClock::now());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
    timeout.tv_nsec = static_cast<long>(ns % 1000000000);
  }
  const int ready = ppoll(fds, count, until ? &timeout : nullptr, nullptr);
  if (ready <= 0) return;  // time is up, or a signal came
  if (fds[1].revents & POLLIN) drainWakePipe();
  if (fds[0].revents & POLLIN) {
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      input_.append(buffer, static_cast<size_t>(n));
      lastInput_ = SteadyClock::now();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      terminalGone();  // end of input or EIO: the terminal has hung up
    }
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    terminalGone();
  }
  if (outputIsOtherTerminal && (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL))) {
    terminalGone();
  }
  if (outputWaiting && (fds[2].revents & POLLOUT)) flushOutput(SteadyClock::now());
}

std::string NcursesConsole::takeKey(const SteadyClock::time_point* until, bool mayWait) {
  bool polled = !mayWait;
  for (;;) {
    takeSignals();
    // Once the terminal has gone (only while the program stops) every wait ends at once, on Esc.
    if (gone_) return std::string(1, '\x1b');
    draw();
    while (!input_.empty()) {
      const bool complete = SteadyClock::now() - lastInput_ >= kKeyRestWait;
      const TerminalKey k = decodeTerminalKey(input_, complete);
      if (k.kind == TerminalKey::kIncomplete) break;
      input_.erase(0, k.used);
      // While the size notice shows, a key cannot be seen to do anything: it is refused.
      if (k.ringBell || (k.kind == TerminalKey::kKey && tooSmall_)) ring();
      if (k.kind == TerminalKey::kKey && !tooSmall_) return k.key;
    }
    if (input_.empty()) {
      // A pause stands still while the screen cannot be seen.
      if (tooSmall_) stoodStill_ = true;
      if (polled && until && SteadyClock::now() >= *until && !tooSmall_) return {};
      waitForInput(tooSmall_ ? nullptr : until);
    } else {
      const auto restDue = lastInput_ + kKeyRestWait;  // the rest of a key that has begun
      waitForInput(&restDue);
    }
    polled = true;
  }
}

std::string NcursesConsole::nextKey(bool wait) {
  if (wait) {
    inRun_ = false;
    return takeKey(nullptr, true);
  }
  const auto now = SteadyClock::now();
  if (!inRun_ || screenChanged_ || now - lastPollEnd_ > kRunGap) {
    inRun_ = true;
    screenChanged_ = false;
    runStart_ = now;
    runPolls_ = 0;
    coveredUntil_ = now;
  }
  ++runPolls_;
  const auto due = runStart_ + runPolls_ * kPollTime;
  std::string key;
  if (due <= coveredUntil_) {
    key = takeKey(&due, false);  // the last wait has covered this poll's time already
  } else {
    const int polls = runPolls_ <= kExactPolls ? kPollsPerWait : kIdlePollsPerWait;
    const auto until = now >= due ? now : due + (polls - 1) * kPollTime;
    coveredUntil_ = until;
    key = takeKey(&until, true);
  }
  if (!key.empty() || stoodStill_) inRun_ = false;  // a pause that stood still goes on afresh
  stoodStill_ = false;
  lastPollEnd_ = SteadyClock::now();
  return key;
}

void restoreHeldTerminal() {
  if (heldBy) heldBy->restore(false);
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::open(std::string& whyNot) {
  if (heldBy) {
    whyNot = "the terminal is already in use";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO)) {
    whyNot = "standard input is not a terminal";
    return nullptr;
  }
  if (!isatty(STDOUT_FILENO)) {
    whyNot = "standard output is not a terminal";
    return nullptr;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    whyNot = "TERM is not set, so the terminal type is unknown";
    return nullptr;
  }
  chooseLocale();

  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    whyNot = status < 0
                 ? std::string("no terminfo database was found")
                 : "the terminal type \"" + std::string(type) + "\" is not known to terminfo";
    return nullptr;
  }
  const bool canMove = !capability("cup").empty();
  // What a crash writes to put the terminal back: normal attributes, the cursor shown, the
  // main screen back.
  const std::string reset = capability("sgr0") + capability("cnorm") + capability("rmcup");
  cursorHomeText.clear();
  if (capability("rmcup").empty()) {
    cursorHomeText = capability("home");
    if (cursorHomeText.empty()) {
      const std::string cup = capability("cup");
      const char* home = tiparm(cup.c_str(), 0, 0);
      if (home) cursorHomeText = home;
    }
  }
  del_curterm(cur_term);
  if (!canMove) {
    whyNot = "the terminal type \"" + std::string(type) + "\" cannot place the cursor";
    return nullptr;
  }
  resetLength = std::min(reset.size(), sizeof resetText);
  std::memcpy(resetText, reset.data(), resetLength);

  inputModesSaved = tcgetattr(STDIN_FILENO, &savedInputModes) == 0;
  outputModesSaved = tcgetattr(STDOUT_FILENO, &savedOutputModes) == 0;
  struct stat in {
  }, out{};
  outputIsOtherTerminal =
      fstat(STDIN_FILENO, &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 && in.st_rdev != out.st_rdev;

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    whyNot = std::string("no pipe for the screen: ") + std::strerror(errno);
    return nullptr;
  }
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);  // room for many whole screens, where allowed
  outputRead = ends[0];
  outputFile = fdopen(ends[1], "w");
  stdoutFlags = fcntl(STDOUT_FILENO, F_GETFL);
  if (stdoutFlags < 0) stdoutFlags = 0;
  stdoutFlags &= ~O_NONBLOCK;

  installSignalHandlers();
  SCREEN* screen = outputFile ? newterm(type, outputFile, stdin) : nullptr;
  if (screen == nullptr) {
    removeSignalHandlers();
    if (outputFile) std::fclose(outputFile);
    ::close(outputRead);
    outputFile = nullptr;
    outputRead = -1;
    whyNot = "the terminal type \"" + std::string(type) + "\" cannot be used";
    return nullptr;
  }
  set_term(screen);
  if (inputModesSaved) {
    // ncurses writes into a pipe and so cannot set the terminal's modes: keys are read raw,
    // as they come, without echo; output is left as the terminal had it.
    struct termios keyModes = savedInputModes;
    cfmakeraw(&keyModes);
    keyModes.c_oflag = savedInputModes.c_oflag;
    tcsetattr(STDIN_FILENO, TCSANOW, &keyModes);
  }

  auto console = std::make_unique<NcursesConsole>(screen);
  console->setUp();
  heldBy = console.get();
  terminalHeld = 1;
  setTerminalRestore(restoreHeldTerminal);
  static const bool atExitSet = std::atexit([] { restoreTerminal(); }) == 0;
  (void)atExitSet;
  return console;
}

}  // namespace trek
