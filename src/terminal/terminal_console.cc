// The console on a real terminal: taking it over and giving it back, drawing the cell grid
// through terminfo, and reading keys.
#include "terminal/terminal_console.h"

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
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string_view>

#include "console/cp437.h"
#include "system/stop.h"
#include "system/wait.h"
#include "terminal/poll_pacer.h"
#include "terminal/screen_painter.h"
#include "terminal/terminal_signals.h"

// ncurses last: its headers define many short macros. Only its terminfo part is used.
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace trek {

namespace {

using namespace std::chrono_literals;

/// How long the rest of an escape sequence or of a multibyte character may take to arrive
/// before what came is taken as it stands (a lone Esc is the Esc key).
constexpr auto kKeyRestWait = 25ms;
/// Output kept for a terminal that has stopped taking it, at most; beyond this it is dropped
/// and the whole screen is drawn again once the terminal takes output again.
constexpr size_t kMaxHeldOutput = 1 << 20;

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

bool flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

int number(const char* name) { return tigetnum(const_cast<char*>(name)); }

/// A parameterised terminfo string with its parameters put in.
std::string withParameters(const std::string& format, int a, int b = 0) {
  if (format.empty()) return {};
  const char* s = tiparm(format.c_str(), a, b);
  return s ? std::string(s) : std::string();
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

/// The bytes that show each code-page-437 code in the locale's encoding; "?" for a glyph that
/// takes other than one cell or that the encoding cannot write.
std::array<std::string, 256> glyphBytes() {
  std::array<std::string, 256> glyphs;
  for (int code = 0; code < 256; ++code) {
    const auto glyph = static_cast<wchar_t>(cp437ToUnicode(static_cast<uint8_t>(code)));
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const size_t n = wcwidth(glyph) == 1 ? std::wcrtomb(bytes, glyph, &state) : 0;
    glyphs[code] = n == 0 || n == static_cast<size_t>(-1) ? "?" : std::string(bytes, n);
  }
  return glyphs;
}

/// What the terminal offers for colours.
Palette paletteOf() {
  const int colours = number("colors");
  if (colours >= 16 && !capability("setaf").empty()) return Palette::k16;
  if (colours >= 8 && !capability("setaf").empty()) return Palette::k8;
  return Palette::kMonochrome;
}

/// True when text holds a control string ESC [ ... m with parameter among its parameters.
bool setsAttribute(const std::string& text, const std::string& parameter) {
  const size_t start = text.find("\x1b[");
  if (start == std::string::npos) return false;
  const size_t end = text.find('m', start);
  if (end == std::string::npos) return false;
  const std::string params = ";" + text.substr(start + 2, end - start - 2) + ";";
  return params.find(";" + parameter + ";") != std::string::npos;
}

/// Turns each attribute off on its own where the terminal's attributes are ECMA-48's: its sgr
/// sets bold, blink and reverse as 1, 5 and 7, and it ends underlining with 24, not with a reset
/// (which a terminal that knows only the reset, like the VT100, would have). Elsewhere the words
/// stay empty and a reset turns attributes off.
void takeAttributeOffWords(TerminalWords& w) {
  const std::string sgr = capability("sgr");
  if (sgr.empty() || capability("rmul") != "\x1b[24m") return;
  auto with = [&](int p3, int p4, int p6) {
    const char* s = tiparm(sgr.c_str(), 0, 0, p3, p4, 0, p6, 0, 0, 0);
    return s ? std::string(s) : std::string();
  };
  if (w.bold == "\x1b[1m" && setsAttribute(with(0, 0, 1), "1")) w.boldOff = "\x1b[22m";
  if (w.blink == "\x1b[5m" && setsAttribute(with(0, 1, 0), "5")) w.blinkOff = "\x1b[25m";
  if (w.reverse == "\x1b[7m" && setsAttribute(with(1, 0, 0), "7")) w.reverseOff = "\x1b[27m";
}

TerminalWords terminalWords() {
  TerminalWords w;
  w.reset = capability("sgr0");
  w.bold = capability("bold");
  w.blink = capability("blink");
  w.reverse = capability("rev");
  takeAttributeOffWords(w);
  const std::string setaf = capability("setaf");
  const std::string setab = capability("setab");
  const int colours = number("colors");
  for (int i = 0; i < 16 && i < colours; ++i) w.foreground[i] = withParameters(setaf, i);
  for (int i = 0; i < 8 && i < colours; ++i) w.background[i] = withParameters(setab, i);
  w.clear = capability("clear");
  w.left = capability("cub1");
  w.right = capability("cuf1");
  w.carriageReturn = capability("cr");
  w.hideCursor = capability("civis");
  w.showCursor = capability("cnorm");
  const std::string cup = capability("cup");
  w.moveTo = [cup](int row, int col) { return withParameters(cup, row, col); };
  if (const std::string hpa = capability("hpa"); !hpa.empty()) {
    w.moveToColumn = [hpa](int col) { return withParameters(hpa, col); };
  }
  if (const std::string vpa = capability("vpa"); !vpa.empty()) {
    w.moveToRow = [vpa](int row) { return withParameters(vpa, row); };
  }
  if (const std::string cub = capability("cub"); !cub.empty()) {
    w.leftBy = [cub](int n) { return withParameters(cub, n); };
  }
  if (const std::string cuf = capability("cuf"); !cuf.empty()) {
    w.rightBy = [cuf](int n) { return withParameters(cuf, n); };
  }
  if (const std::string ech = capability("ech"); !ech.empty()) {
    w.eraseChars = [ech](int n) { return withParameters(ech, n); };
  }
  w.backColourErase = flag("bce");
  return w;
}

/// True while the program's process group has the terminal in front, or where the terminal
/// has no job control (it is not the program's controlling terminal).
bool inForeground() {
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  return group < 0 || group == getpgrp();
}

/// The terminal opened again for the program's output alone: an open file of its own, whose
/// writes never wait (a stalled terminal must not hold the program) while the open file the
/// shell shares stays as the shell left it. A shell that read the shared file while it was
/// non-blocking would take the failed read for the end of its input. -1 when the terminal
/// cannot be opened again.
int openOutputAside() {
  const char* name = ttyname(STDOUT_FILENO);
  if (name == nullptr) return -1;
  int fd;
  do {
    fd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat aside {
  }, out{};
  if (fstat(fd, &aside) != 0 || fstat(STDOUT_FILENO, &out) != 0 || aside.st_rdev != out.st_rdev) {
    ::close(fd);  // not the terminal the program writes to
    return -1;
  }
  return fd;
}

/// True when standard input and standard output are different terminals.
bool outputOnAnotherTerminal() {
  struct stat in {
  }, out{};
  return fstat(STDIN_FILENO, &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
         in.st_rdev != out.st_rdev;
}

class TerminalScreen;

/// The program's one hold on its terminal: the terminal as the program found it (its modes, and
/// the text that puts back its attributes, cursor and main screen), the open file the output
/// goes through, and the console drawn on it. Everything a crash needs is in place before the
/// terminal is taken, in storage the crash handler reads as it stands.
struct TerminalHold {
  TerminalScreen* screen = nullptr;  // the console that holds the terminal
  /// The terminal's modes and what it shows are the program's: set when the terminal is taken,
  /// cleared once its modes are back as found (for a job stop, or for good).
  volatile sig_atomic_t taken = 0;
  char leaveText[512] = {};  // normal attributes, the cursor shown, the main screen back
  size_t leaveLength = 0;
  termios inputModes{};
  termios outputModes{};
  bool inputSaved = false;
  bool outputSaved = false;
  int stdoutFlags = 0;   // standard output's file flags as the shell shares them, blocking
  int outputAside = -1;  // the terminal's own open file for the output, or -1: standard output

  std::string_view leave() const { return {leaveText, leaveLength}; }
  /// The descriptor the output goes through.
  int outputDescriptor() const { return outputAside >= 0 ? outputAside : STDOUT_FILENO; }
  /// Writes what the terminal takes of bytes without waiting: the count taken, or -1 with the
  /// errno in error. Only write and fcntl: a crash handler calls it.
  ssize_t writeAtOnce(const char* bytes, size_t size, int& error) const;
  /// Puts the terminal's modes back as found; from then on a crash leaves the terminal alone.
  /// Only tcsetattr: a crash handler calls it.
  void putModesBack();
  /// Lets go of the output's own open file and forgets the terminal.
  void reset();
};

TerminalHold hold;

ssize_t TerminalHold::writeAtOnce(const char* bytes, size_t size, int& error) const {
  if (outputAside >= 0) {
    const ssize_t n = ::write(outputAside, bytes, size);
    error = errno;
    return n;
  }
  // Without a file of its own, standard output is non-blocking only for this write: the
  // terminal's file is shared with the shell.
  fcntl(STDOUT_FILENO, F_SETFL, stdoutFlags | O_NONBLOCK);
  const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
  error = errno;
  fcntl(STDOUT_FILENO, F_SETFL, stdoutFlags);
  return n;
}

void TerminalHold::putModesBack() {
  if (outputSaved) tcsetattr(STDOUT_FILENO, TCSANOW, &outputModes);
  if (inputSaved) tcsetattr(STDIN_FILENO, TCSANOW, &inputModes);
  taken = 0;
}

void TerminalHold::reset() {
  if (outputAside >= 0) ::close(outputAside);
  *this = TerminalHold{};
}

/// Notes in the hold the terminal as the program finds it: its modes, standard output's flags,
/// the text that puts it back (leave), and an open file of the terminal's own for the output.
void noteTerminalAsFound(const std::string& leave) {
  hold.leaveLength = std::min(leave.size(), sizeof hold.leaveText);
  std::memcpy(hold.leaveText, leave.data(), hold.leaveLength);
  hold.inputSaved = tcgetattr(STDIN_FILENO, &hold.inputModes) == 0;
  hold.outputSaved = tcgetattr(STDOUT_FILENO, &hold.outputModes) == 0;
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  hold.stdoutFlags = flags < 0 ? 0 : flags & ~O_NONBLOCK;
  hold.outputAside = openOutputAside();
}

/// The terminal given back from the crash handler: the leave text, as much as the terminal takes
/// at once (a stalled terminal is left behind), and the modes, from what the hold prepared.
void giveBackOnCrash() {
  if (!hold.taken) return;
  hold.taken = 0;
  int error = 0;
  const ssize_t n = hold.writeAtOnce(hold.leaveText, hold.leaveLength, error);
  (void)n;
  hold.putModesBack();
}

/// The terminal the program runs on. Everything it writes goes into output_ first and from
/// there to the terminal through non-blocking writes, so that a terminal that stops taking
/// output (a stalled link) never holds the program in a write it cannot leave.
class TerminalScreen final : public TerminalConsole {
 public:
  TerminalScreen(TerminalWords words, Palette palette, std::string homeText,
                 bool otherOutputTerminal)
      : painter_(std::move(words), palette, glyphBytes()),
        homeText_(std::move(homeText)),
        otherOutputTerminal_(otherOutputTerminal) {}
  ~TerminalScreen() override { letGo(false); }

  /// Takes the terminal the hold has noted: keys raw, the second screen where there is one.
  void start(const std::string& enterText);
  /// Gives the terminal back for good and lets go of the hold; what giveTerminalBack() does.
  /// Safe to call twice.
  void letGo(bool afterQuit);

 protected:
  std::string nextKey(bool wait) override;
  void ring() override;
  void present() override {
    // The stop's save comes before anything more is sent to the terminal.
    if (!stopping_) draw();
  }
  void pauseStarts(long polls) override { pacer_.startPause(polls); }
  void pauseEnds() override { pacer_.endPause(); }
  void touched() override { dirty_ = true; }

 private:
  void takeSignals();
  /// A job stop (SIGTSTP) gives the terminal back and stops the program; a continue takes the
  /// terminal again, once the program is in the foreground, and draws the whole screen again.
  void actOnJobControl();
  /// Stops again, the terminal given back, until the program is continued in the foreground or
  /// a stop is pending.
  void stayStoppedInTheBackground();
  /// The terminal as the program found it, for a job stop or for good: what it last showed, the
  /// cursor where the shell goes on, attributes, cursor and main screen back, and its modes.
  void giveBack(bool afterQuit);
  /// In front: the last screen drawn (a terminal without a second screen keeps showing it), the
  /// cursor where the shell goes on, and the leave text.
  void sendLastScreen(bool afterQuit);
  /// In the background: the leave text alone, at once.
  void sendLeaveTextAside();
  /// The terminal as start() set it, and every cell drawn again on the next draw: what it
  /// showed meanwhile is not known.
  void takeAgain();
  void takeTerminalSize();
  void draw();
  void showSizeNotice();
  void waitForInput(const SteadyClock::time_point* until);
  void readInput();
  std::string takeKey(bool wait);
  /// The next key the program takes from the input already read, ringing for those refused on
  /// the way; nothing when the input holds no whole key it takes.
  std::optional<std::string> keyFromInput();
  /// After a read that filled its buffer, reads what more of the same paste is waiting; true
  /// when there is input to decode before anything is drawn.
  bool takeRestOfPaste();
  /// Waits for input: the rest of a key that has begun, or the next key, until a pause's poll
  /// ends (until); false when that poll's time is up already.
  bool waitForKeys(const std::optional<SteadyClock::time_point>& until);
  void terminalGone();
  /// Sends the output waiting for the terminal, waiting for it until the deadline at most.
  void flushOutput(SteadyClock::time_point deadline);
  /// A second from now, or, once a stop is being acted on, the second that began then, so that
  /// a terminal that takes nothing holds the stop up no longer.
  SteadyClock::time_point flushDeadline() const {
    return stopping_ ? stopFlushUntil_ : SteadyClock::now() + 1s;
  }

  ScreenPainter painter_;
  PollPacer pacer_;
  std::string enterText_;  // the second screen, where there is one
  std::string homeText_;   // the cursor to the top left, where there is no second screen
  bool otherOutputTerminal_;
  termios keyModes_{};
  int rows_ = 24;
  int cols_ = 80;
  bool dirty_ = true;
  int keysSinceDraw_ = 0;  ///< keys the program has taken since the screen was last drawn
  bool tooSmall_ = false;
  bool noticeShown_ = false;
  bool gone_ = false;
  bool stopping_ = false;
  SteadyClock::time_point stopFlushUntil_{};
  std::string output_;       // for the terminal, not yet taken by it
  std::string input_;        // from the terminal, not yet made into keys
  bool readFilled_ = false;  // the last read filled its buffer: more input may be waiting
  SteadyClock::time_point lastInput_{};
  SteadyClock::time_point waitBegan_{};  // when the last wait for input began
};

void TerminalScreen::start(const std::string& enterText) {
  hold.taken = 1;
  if (hold.inputSaved) {
    // Keys are read raw, as they come, without echo; output is left as the terminal had it.
    keyModes_ = hold.inputModes;
    cfmakeraw(&keyModes_);
    keyModes_.c_oflag = hold.inputModes.c_oflag;
    tcsetattr(STDIN_FILENO, TCSANOW, &keyModes_);
  }
  enterText_ = enterText;
  output_ += enterText;
  takeTerminalSize();
}

void TerminalScreen::letGo(bool afterQuit) {
  if (hold.screen != this) return;
  hold.screen = nullptr;
  if (!gone_) {
    // However the program ends, the terminal gets a second to take the last of its output.
    stopping_ = true;
    stopFlushUntil_ = SteadyClock::now() + 1s;
  }
  giveBack(afterQuit);  // already done when the program ends while stopped as a job
  removeSignalHandlers();
  clearPendingStop();
  setTerminalGiveBack(nullptr);
  hold.reset();
}

void TerminalScreen::giveBack(bool afterQuit) {
  if (!hold.taken) return;
  // In the background (continued there after a stop it could not see) the program still puts
  // the terminal back, without being stopped for it.
  const TerminalWritesFromBackground allowed;
  const bool inFront = inForeground();
  if (!gone_ && inFront) {
    sendLastScreen(afterQuit);
  } else if (!gone_) {
    sendLeaveTextAside();
  }
  hold.putModesBack();
}

void TerminalScreen::sendLastScreen(bool afterQuit) {
  draw();
  if (afterQuit && !homeText_.empty()) {
    // Where there is no second screen, the blank screen after Quit is what stays: the shell
    // goes on at its top.
    output_ += painter_.moveHome(homeText_);
  } else {
    output_ += painter_.moveToLastRow(rows_);
  }
  output_ += hold.leave();
  flushOutput(flushDeadline());
}

void TerminalScreen::sendLeaveTextAside() {
  // The shell in front is reading the terminal: nothing is drawn over its screen, and the
  // reset goes at once, as much as the terminal takes, through an open file of the program's
  // own, never through the one the two share.
  output_.clear();
  const int aside = hold.outputAside >= 0 ? hold.outputAside : openOutputAside();
  if (aside < 0) return;
  const ssize_t n = ::write(aside, hold.leaveText, hold.leaveLength);
  (void)n;
  if (aside != hold.outputAside) ::close(aside);
}

void TerminalScreen::takeAgain() {
  if (hold.inputSaved) tcsetattr(STDIN_FILENO, TCSANOW, &keyModes_);
  hold.taken = 1;
  output_ = enterText_;  // what had not gone out before the stop is drawn afresh anyway
  painter_.forgetPen();
  takeTerminalSize();  // it may have changed meanwhile, unseen
}

void TerminalScreen::actOnJobControl() {
  const bool stopAsked = takeJobStop();
  const bool continued = takeContinue();
  if (!stopAsked && !continued) return;
  // A pause under way does not count the time the program is stopped. A stop it could not see
  // coming (SIGSTOP) is known only once the program goes on: it is taken to have begun with the
  // wait it came in, so the pause never ends early but may get that wait's time again.
  pacer_.hiddenFrom(stopAsked ? SteadyClock::now() : waitBegan_);
  if (stopAsked) {
    giveBack(false);
    stopThisProcess(SIGTSTP);
    takeContinue();  // the continue that ended the stop
  }
  stayStoppedInTheBackground();
  if (pendingStop()) return;  // the program ends, with the terminal wherever it is now
  takeAgain();
  pacer_.seenAgain();
}

void TerminalScreen::stayStoppedInTheBackground() {
  // Only the process group in front may take the terminal. Continued in the background (bg),
  // the program gives the terminal back and stops again until it is brought to the front, as a
  // program that reads the terminal from the background is stopped.
  while (!inForeground() && !pendingStop()) {
    giveBack(false);
    takeJobStop();  // stopping is what happens anyway
    stopThisProcess(SIGTTIN);
    if (!takeContinue()) {
      // The system dropped the stop (no shell can continue this process group): the program
      // looks again at the next signal, or after a second.
      waitForDescriptor(wakeDescriptor(), POLLIN, SteadyClock::now() + 1s);
      drainWakePipe();
    }
  }
}

void TerminalScreen::ring() {
  if (gone_ || !hold.taken) return;
  draw();  // the bell sounds over what was written before it
  output_ += '\a';
  flushOutput(flushDeadline());
}

void TerminalScreen::takeSignals() {
  if (!pendingStop() && !stopping_) actOnJobControl();
  if (pendingStop() && !stopping_) {
    const int signal = pendingStop();
    clearPendingStop();
    stopping_ = true;
    stopFlushUntil_ = SteadyClock::now() + 1s;
    stopRequested(signal);
  }
  if (takeResize()) takeTerminalSize();
}

void TerminalScreen::takeTerminalSize() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  }
  tooSmall_ = rows_ < kScreenRows || cols_ < kScreenCols;
  noticeShown_ = false;
  painter_.setTerminalSize(rows_, cols_);
  painter_.forgetScreen();
  dirty_ = true;
}

void TerminalScreen::showSizeNotice() {
  const std::string sizeNow = std::to_string(cols_) + "x" + std::to_string(rows_);
  std::string notice = "Trekwise Ledger needs a terminal of 80x25 (this one is " + sizeNow + ")";
  if (static_cast<int>(notice.size()) > cols_) notice = "Needs 80x25, now " + sizeNow;
  if (static_cast<int>(notice.size()) > cols_) notice = "80x25";
  notice.resize(std::min<size_t>(notice.size(), static_cast<size_t>(cols_)));
  painter_.paintNotice(notice, output_);
  flushOutput(flushDeadline());
  noticeShown_ = true;
}

void TerminalScreen::draw() {
  if (gone_ || !hold.taken) return;
  if (tooSmall_) {
    if (!noticeShown_) showSizeNotice();
    return;
  }
  if (!dirty_) return;
  // After keys that came together, the frame leaves the terminal where the program writes
  // next, in the colours it writes in, as a character would have them.
  const Cell typing{'A', static_cast<uint8_t>(foreground() & 15),
                    static_cast<uint8_t>(background() & 7), (foreground() & 16) != 0};
  painter_.paint(cells_, cursorRow(), cursorCol(), cursorVisible(), output_,
                 keysSinceDraw_ > 1 ? &typing : nullptr);
  keysSinceDraw_ = 0;
  dirty_ = false;
  flushOutput(flushDeadline());
}

void TerminalScreen::flushOutput(SteadyClock::time_point deadline) {
  if (gone_) output_.clear();
  while (!output_.empty()) {
    int error = 0;
    const ssize_t n = hold.writeAtOnce(output_.data(), output_.size(), error);
    if (n > 0) {
      output_.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && error == EINTR && !pendingStop()) continue;
    if (n < 0 && (error == EAGAIN || error == EINTR)) {
      if (SteadyClock::now() < deadline &&
          waitForDescriptor(hold.outputDescriptor(), POLLOUT, deadline) == WaitResult::kReady) {
        continue;
      }
      break;  // the rest goes at the next wait, or never
    }
    output_.clear();  // the terminal has gone: the key wait finds out
    break;
  }
  if (output_.size() > kMaxHeldOutput) {
    output_.clear();
    painter_.forgetPen();
    painter_.forgetScreen();
    dirty_ = true;
  }
}

void TerminalScreen::terminalGone() {
  gone_ = true;
  input_.clear();
  output_.clear();
  if (!stopping_) {
    stopping_ = true;
    stopRequested(SIGHUP);
  }
}

void TerminalScreen::waitForInput(const SteadyClock::time_point* until) {
  if (pendingStop() && !stopping_) return;
  const bool outputWaiting = !output_.empty();
  struct pollfd fds[3] = {
      {STDIN_FILENO, POLLIN, 0},
      {wakeDescriptor(), POLLIN, 0},
      {hold.outputDescriptor(), static_cast<short>(outputWaiting ? POLLOUT : 0), 0}};
  const nfds_t count = otherOutputTerminal_ || outputWaiting ? 3 : 2;
  struct timespec timeout {};
  if (until) {
    const auto left = std::max(SteadyClock::duration::zero(), *until - SteadyClock::now());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
    timeout.tv_nsec = static_cast<long>(ns % 1000000000);
  }
  waitBegan_ = SteadyClock::now();
  const int ready = ppoll(fds, count, until ? &timeout : nullptr, nullptr);
  if (ready <= 0) return;  // time is up, or a signal came
  if (fds[1].revents & POLLIN) drainWakePipe();
  readFilled_ = false;
  if (fds[0].revents & POLLIN) {
    readInput();
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    terminalGone();
  }
  if (otherOutputTerminal_ && (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL))) terminalGone();
  if (outputWaiting && (fds[2].revents & POLLOUT)) flushOutput(SteadyClock::now());
}

void TerminalScreen::readInput() {
  // Room for a whole paste: keys that come together are taken in one read.
  char buffer[4096];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    input_.append(buffer, static_cast<size_t>(n));
    lastInput_ = SteadyClock::now();
    readFilled_ = static_cast<size_t>(n) == sizeof buffer;
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    terminalGone();  // end of input or EIO: the terminal has hung up
  }
}

std::string TerminalScreen::takeKey(bool wait) {
  for (;;) {
    takeSignals();
    // Once the terminal has gone (only while the program stops) every wait ends at once, on Esc.
    if (gone_) return std::string(1, '\x1b');
    // A pause's screen is seen even when a key typed ahead ends it at once. Otherwise the screen
    // is drawn only when the program is about to wait for the terminal: keys that came
    // together (a paste, keys typed faster than the screen is drawn) cost one frame, not one
    // each.
    const bool inPause = !wait && pacer_.nextPollUntil().has_value();
    if (inPause) draw();
    if (std::optional<std::string> key = keyFromInput()) return *key;
    if (takeRestOfPaste()) continue;
    draw();
    // A poll in a pause waits for a key until the pause's end, looked up after every wake: a job
    // stop moves it. Outside a pause, polls are a wait for a key, and waiting for one takes no
    // time of the machine's.
    if (!waitForKeys(wait ? std::nullopt : pacer_.nextPollUntil())) return {};
  }
}

std::optional<std::string> TerminalScreen::keyFromInput() {
  while (!input_.empty()) {
    const bool complete = SteadyClock::now() - lastInput_ >= kKeyRestWait;
    const TerminalKey k = decodeTerminalKey(input_, complete);
    if (k.kind == TerminalKey::kIncomplete) break;
    input_.erase(0, k.used);
    // While the size notice shows, a key cannot be seen to do anything: it is refused.
    if (k.ringBell || (k.kind == TerminalKey::kKey && tooSmall_)) ring();
    if (k.kind == TerminalKey::kKey && !tooSmall_) {
      ++keysSinceDraw_;
      return k.key;
    }
  }
  return std::nullopt;
}

bool TerminalScreen::takeRestOfPaste() {
  if (!readFilled_) return false;
  const auto now = SteadyClock::now();
  waitForInput(&now);
  return readFilled_ || !input_.empty();
}

bool TerminalScreen::waitForKeys(const std::optional<SteadyClock::time_point>& until) {
  if (!input_.empty()) {
    const auto restDue = lastInput_ + kKeyRestWait;  // the rest of a key that has begun
    waitForInput(&restDue);
  } else if (tooSmall_) {
    // A pause stands still while its screen cannot be seen.
    const auto from = SteadyClock::now();
    waitForInput(nullptr);
    pacer_.stoodStill(SteadyClock::now() - from);
  } else if (until) {
    if (SteadyClock::now() >= *until) return false;
    waitForInput(&*until);
  } else {
    waitForInput(nullptr);
  }
  return true;
}

std::string TerminalScreen::nextKey(bool wait) { return takeKey(wait); }

/// What giveTerminalBack() does while a console holds the terminal.
void letGoOfTerminal(bool afterQuit) {
  if (hold.screen) hold.screen->letGo(afterQuit);
}

/// Why the program cannot draw on the terminal it was started on, before its type is looked up;
/// empty when it can.
std::string whyNotATerminal() {
  if (hold.screen) return "the terminal is already in use";
  if (!isatty(STDIN_FILENO)) return "standard input is not a terminal";
  if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal";
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return "TERM is not set, so the terminal type is unknown";
  return {};
}

/// Loads the terminfo entry of the terminal type; why it cannot be used, or empty when it can.
/// The entry stays loaded: the cursor moves are worked out from it as they come.
std::string loadTerminfo(const std::string& type) {
  int status = 0;
  if (setupterm(type.c_str(), STDOUT_FILENO, &status) != OK) {
    return status < 0 ? std::string("no terminfo database was found")
                      : "the terminal type \"" + type + "\" is not known to terminfo";
  }
  if (capability("cup").empty()) {
    del_curterm(cur_term);
    return "the terminal type \"" + type + "\" cannot place the cursor";
  }
  return {};
}

/// What takes the terminal and gives it back: entering, the second screen where there is one;
/// leaving, normal attributes, the cursor shown, the main screen back (a crash writes the same);
/// home, the cursor to the top left, where there is no second screen.
struct ScreenTexts {
  std::string enter;
  std::string leave;
  std::string home;
};

ScreenTexts screenTexts() {
  ScreenTexts texts;
  texts.enter = capability("smcup");
  texts.leave = capability("sgr0") + capability("cnorm") + capability("rmcup");
  if (capability("rmcup").empty()) {
    texts.home = capability("home");
    if (texts.home.empty()) texts.home = withParameters(capability("cup"), 0, 0);
  }
  return texts;
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::open(std::string& whyNot) {
  std::string why = whyNotATerminal();
  if (why.empty()) {
    chooseLocale();
    why = loadTerminfo(std::getenv("TERM"));
  }
  if (!why.empty()) {
    whyNot = why;
    return nullptr;
  }
  const ScreenTexts texts = screenTexts();
  auto console = std::make_unique<TerminalScreen>(terminalWords(), paletteOf(), texts.home,
                                                  outputOnAnotherTerminal());
  noteTerminalAsFound(texts.leave);
  installSignalHandlers(giveBackOnCrash);
  console->start(texts.enter);
  hold.screen = console.get();
  setTerminalGiveBack(letGoOfTerminal);
  // An exit from anywhere gives the terminal back too.
  static const bool atExitSet = std::atexit([] { giveTerminalBack(); }) == 0;
  (void)atExitSet;
  return console;
}

}  // namespace trek
