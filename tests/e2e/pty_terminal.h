// The built program in a pseudo-terminal, its screen read back through libvterm.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trek::e2e {

/// How long a wait gives what it waits for unless told otherwise: many times what a screen, a
/// file or the end of the program takes even on a busy machine. Waits return as soon as what
/// they wait for holds, so only a failure takes this long.
inline constexpr std::chrono::seconds kDeadline{30};

/// The program under test: the one beside the test binary when there is one, so that a copy of
/// the build taken elsewhere runs its own copy of the program; otherwise the one the build made.
const std::string& programUnderTest();

/// One cell of the emulated terminal, with colours as the console's numbers.
struct ScreenCell {
  char32_t ch = ' ';  ///< a never-written or erased cell reads as a blank
  int fg = -1;        ///< 0 to 15; -1 for the terminal's default colour
  int bg = -1;        ///< 0 to 15; -1 for the terminal's default colour
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

struct PtyOptions {
  int rows = 25;
  int cols = 80;
  std::string term = "xterm-256color";
  /// Extra environment settings (name, value); an empty value removes the variable.
  std::vector<std::pair<std::string, std::string>> env;
  /// Starts the program with SIGHUP ignored, as nohup does.
  bool ignoreHangup = false;
  /// The folder the program runs in, kept afterwards, so that two copies can share one. Empty:
  /// a fresh temporary folder, removed when the terminal goes.
  std::string folder;
  /// Called with the folder before the program starts, to put prepared files there.
  std::function<void(const std::string& folder)> prepare;
  /// Keeps every byte the program writes, for output().
  bool keepOutput = false;
  /// Runs in the child just before the program starts (limits, another user); only
  /// async-signal-safe calls.
  std::function<void()> inChild;
  /// The program to start; empty: programUnderTest().
  std::string program;
  /// What runs on the terminal instead of the program, with its arguments: a shell that starts
  /// the program itself, say. pid() is then its pid.
  std::vector<std::string> command;
};

/// Starts the program in a folder (a fresh temporary one unless told) on a pseudo-terminal and
/// keeps a libvterm screen of everything it writes. All waits poll the terminal until what they
/// wait for holds or their time is up; none sleeps for a fixed time.
class PtyTerminal {
 public:
  explicit PtyTerminal(PtyOptions options = {});
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  /// Writes bytes as the terminal sends them for keys ("\x1b[A" for Up, 127 for Backspace).
  void send(std::string_view bytes);
  /// Reads what the program wrote until pred holds; false when timeout passed first.
  bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = kDeadline);
  /// Reads what the program wrote for a while, so that a test can see nothing else came.
  void drainFor(std::chrono::milliseconds time);
  /// false: the terminal stops taking the program's output, as a stalled link does; waits
  /// still pass their time, and a send gives up after two seconds of keys not taken.
  void setReading(bool reading) { reading_ = reading; }

  /// Row and column count from 1.
  ScreenCell cell(int row, int col) const;
  /// The characters of a row from col, count of them, in UTF-8.
  std::string text(int row, int col, int count) const;
  /// The whole screen as lines of UTF-8, for failure messages.
  std::string dump() const;
  int cursorRow() const;
  int cursorCol() const;
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  int bells() const { return bells_; }
  /// True when the current pen is the terminal's default: default colours, no attributes.
  bool penIsReset() const;
  size_t bytesReceived() const { return bytesReceived_; }
  /// Every byte the program wrote, when the options asked to keep them.
  const std::string& output() const { return output_; }

  /// Puts bytes on the emulated screen as though something else had written them to the
  /// terminal while the program was stopped.
  void scribble(std::string_view bytes);

  /// Changes the terminal's size; the kernel sends the program SIGWINCH.
  void resize(int rows, int cols);
  /// Closes the terminal's side of the pseudo-terminal: the program's terminal has gone.
  void hangUp();

  pid_t pid() const { return pid_; }
  int masterForTest() const { return master_; }
  /// Waits for the program to end; its wait status, or -1 when it did not end in time.
  int waitForExit(std::chrono::milliseconds timeout = kDeadline);
  /// The terminal modes as they were before the program started.
  const struct termios& modesAtStart() const { return modesAtStart_; }
  /// The terminal modes now (the pseudo-terminal keeps them after the program has ended).
  struct termios modesNow() const;
  const std::string& folder() const { return folder_; }

 private:
  void pump(int timeoutMs);
  static int onSetTermProp(VTermProp prop, VTermValue* val, void* user);
  static int onBell(void* user);
  static void onOutput(const char* s, size_t len, void* user);

  PtyOptions options_;
  std::string folder_;
  bool ownsFolder_ = false;
  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  bool reaped_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  bool reading_ = true;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int bells_ = 0;
  size_t bytesReceived_ = 0;
  std::string output_;
  struct termios modesAtStart_ {};
};

/// UTF-8 of one character.
std::string utf8(char32_t ch);

}  // namespace trek::e2e
