// The printer seam: where printed report lines go, and printLine on the program-wide printer.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

namespace trek {

/// Takes the lines of one report after another.
class Printer {
 public:
  /// Told, in order, how the lines of one send fared.
  class Outcome {
   public:
    virtual ~Outcome() = default;
    /// One or more lines went, after the failure told last (or from the start of the send).
    virtual void linesSent() = 0;
    /// The next line could not be sent.
    virtual void lineFailed() = 0;
  };

  virtual ~Printer() = default;
  /// Sends lines one after another, each ended by CR LF and holding no other line feed, and
  /// tells outcome how they fared. Once the report has been given up, the rest go nowhere and
  /// are not told.
  virtual void send(std::string_view lines, Outcome& outcome) = 0;
  /// Ends the report under way; false when the report failed as a whole (a
  /// print command that exited with a failure or without having read all of
  /// the report, or a report given up).
  virtual bool finish() = 0;
  /// True once the report under way has been given up: a printer that takes nothing would
  /// otherwise hold the program. Its remaining lines are not sent, until finish().
  virtual bool abandoned() const { return false; }
};

/// The real printer: a device or file opened for appending, or a command run
/// through /bin/sh with the report on its standard input, in a session of its
/// own without the terminal. Codes 128 to 255 (code page 437) go to a device
/// under /dev/ as they are, and to a file or a command as the UTF-8 of their
/// glyphs. It is opened at the first line of a report and closed by finish();
/// SIGPIPE is ignored for as long as a command, a pipe or a device is open, so
/// that a print command that has gone away fails the write instead of ending
/// the program. The lines of a send go to a regular file in one write, and to
/// a pipe or a device 64 KiB at a time, as much as a pipe holds; after a write
/// that fails, the line it failed in is told and the next one is tried, and no
/// byte is sent twice. Nothing it does waits for ever: a report is given up
/// when the printer takes no bytes for stallLimit, when it never can (a FIFO
/// nobody reads, a command that has closed its input), when its path leads to
/// a log (see setPrinterLogGuard) or when a stop signal is pending.
class SystemPrinter : public Printer {
 public:
  /// destination: a path, or "|" followed by a command. Empty: the setting
  /// TREKWISE_PRINTER, read when each report starts; PRINTER.TXT in the
  /// current folder when that is unset or empty. A command still running
  /// commandGrace after the end of its report is ended.
  explicit SystemPrinter(std::string destination = {},
                         std::chrono::milliseconds stallLimit = std::chrono::seconds(30),
                         std::chrono::milliseconds commandGrace = std::chrono::seconds(10));
  ~SystemPrinter() override;
  SystemPrinter(const SystemPrinter&) = delete;
  SystemPrinter& operator=(const SystemPrinter&) = delete;

  void send(std::string_view lines, Outcome& outcome) override;
  bool finish() override;
  bool abandoned() const override { return abandoned_; }

  /// Where lines go for this destination text (the setting's rule): a text that starts
  /// with "~/" is in the home folder, as a shell would have it.
  static std::string destinationFor(const char* setting);

 private:
  class Progress;

  /// Opens the printer of the report under way; false, the report given up or not, when it
  /// cannot be had.
  bool open();
  bool openCommand();
  bool openFile();
  /// Opens the destination to append to, never waiting; false when it cannot be, and the
  /// report given up for a FIFO that nobody reads or a stop. nothingThere: no name of it was
  /// found a moment ago, so that it is first made afresh, and made sets made when it was.
  bool openForAppending(bool nothingThere, bool& made);
  /// Reads the destination of the report under way, once it starts.
  void startReport();
  /// One step of a send: a write, or what its failure calls for; false once the report has
  /// been given up. deadline: when a printer that takes nothing is given up.
  bool writeMore(Progress& progress, std::chrono::steady_clock::time_point& deadline);
  bool writeFailed(int error, Progress& progress, std::chrono::steady_clock::time_point& deadline);
  /// Gives up the report in the middle of a send: the line under way fails.
  bool giveUp(Progress& progress);
  /// Closes the printer, and gives SIGPIPE back its action.
  void closePrinter();
  /// Gives up the report: the printer is closed and the command's process group ended.
  void abandon();

  std::string fixed_;
  std::chrono::milliseconds stallLimit_;
  std::chrono::milliseconds commandGrace_;
  std::string where_;      ///< the destination of the report under way, once it has started
  bool utf8_ = false;      ///< codes 128 to 255 go as UTF-8 (all but a device)
  std::string converted_;  ///< the lines of a send in UTF-8
  int fd_ = -1;
  bool regularFile_ = false;  ///< the printer open is a regular file, which takes a send whole
  pid_t child_ = -1;          ///< the command, which leads its own session and process group
  bool abandoned_ = false;
  bool pipeIgnored_ = false;
  struct sigaction pipeAction_ {};  ///< SIGPIPE's action before the printer was opened
};

/// Says whether the file of this device and inode number is one of the logs. onlyLink is the
/// name the printer was given when that name is known to be the file's one and only link (no
/// symbolic link or mount in the way, a link count of one), and nullptr otherwise.
using LogGuard = bool (*)(uint64_t device, uint64_t inode, const char* onlyLink);
/// The check the real printer makes of a device or file before it writes there: a
/// destination that leads to a log, by whatever name or link, is refused as a printer failure
/// and the rest of that report is not sent, so that a report can never be written into a log.
/// nullptr: no check.
void setPrinterLogGuard(LogGuard guard);

/// Installs the printer printLine uses (not owned); nullptr goes back to the
/// real printer. Lines of a report not yet sent are dropped.
void usePrinter(Printer* printer);
Printer& printer();

/// Puts text and a carriage return and line feed after the lines of the report under way.
/// They go to the printer together, at finishPrinting(). text holds no line feed.
void printLine(std::string_view text);
/// printLine for a line set out in place: room for a line of up to most characters after
/// the report's lines. The caller writes the line there and hands endPrintedLine() the end
/// of what it wrote, which puts the line end after it.
char* printedLineRoom(size_t most);
void endPrintedLine(char* end);
/// Ends a report: its lines are sent, and the user is told of each line that could not be
/// (as a printer failure, under the rule on repeated failures of the run under way), and of
/// a print command that failed, once, unless the report was given up and so told of already.
/// Once a report has been given up, its remaining lines go nowhere and are not told of.
void finishPrinting();

}  // namespace trek
