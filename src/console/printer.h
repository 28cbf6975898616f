// The printer seam: where printed report lines go, and printLine on the program-wide printer.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace trek {

/// Takes the lines of one report after another.
class Printer {
 public:
  virtual ~Printer() = default;
  /// Sends one line, its line end included; false when it could not be sent.
  virtual bool sendLine(const std::string& bytes) = 0;
  /// Ends the report under way; false when the report failed as a whole (a
  /// print command that exited with a failure, or a report given up).
  virtual bool finish() = 0;
  /// True once the report under way has been given up: a printer that takes nothing would
  /// otherwise hold the program. Its remaining lines are not sent, until finish().
  virtual bool abandoned() const { return false; }
};

/// The real printer: a device or file opened for appending, or a command run
/// through /bin/sh with the report on its standard input. Codes 128 to 255
/// (code page 437) go to a device under /dev/ as they are, and to a file or a
/// command as the UTF-8 of their glyphs. It is opened at the
/// first line of a report and closed by finish(). Nothing it does waits for
/// ever: a report is given up when the printer takes no bytes for stallLimit,
/// when it never can (a FIFO nobody reads, a command that has closed its
/// input) or when a stop signal is pending.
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

  bool sendLine(const std::string& bytes) override;
  bool finish() override;
  bool abandoned() const override { return abandoned_; }

  /// Where lines go for this destination text (the setting's rule): a text that starts
  /// with "~/" is in the home folder, as a shell would have it.
  static std::string destinationFor(const char* setting);

 private:
  bool open();
  /// Gives up the report: the printer is closed and the command's process group ended.
  void abandon();

  std::string fixed_;
  std::chrono::milliseconds stallLimit_;
  std::chrono::milliseconds commandGrace_;
  int fd_ = -1;
  pid_t child_ = -1;  ///< the command, which leads its own process group
  bool abandoned_ = false;
  bool utf8_ = false;      ///< codes 128 to 255 go as UTF-8 (all but a device)
  std::string converted_;  ///< a line in UTF-8
};

/// The test double: keeps every line sent, and fails the lines it is told to.
class RecordingPrinter : public Printer {
 public:
  /// The nth line offered to this printer (counting from 1, failed ones too) fails.
  RecordingPrinter& failLine(int n) {
    failing_.insert(n);
    return *this;
  }
  /// The nth line offered fails and gives up the report, until finish().
  RecordingPrinter& abandonAt(int n) {
    abandonAt_ = n;
    return *this;
  }
  /// finish() reports a failure.
  RecordingPrinter& failFinish() {
    finishFails_ = true;
    return *this;
  }

  bool sendLine(const std::string& bytes) override;
  bool finish() override;
  bool abandoned() const override { return abandoned_; }

  /// The lines sent, each as sent (with its line end).
  const std::vector<std::string>& sent() const { return sent_; }
  /// Lines offered, sent or failed.
  int offered() const { return offered_; }
  int finishes() const { return finishes_; }

 private:
  std::set<int> failing_;
  int abandonAt_ = 0;
  bool abandoned_ = false;
  bool finishFails_ = false;
  std::vector<std::string> sent_;
  int offered_ = 0;
  int finishes_ = 0;
};

/// Installs the printer printLine uses (not owned); nullptr goes back to the
/// real printer.
void usePrinter(Printer* printer);
Printer& printer();

/// Sends text and a carriage return and line feed to the printer. A line
/// that cannot be sent is reported as a printer failure; the caller goes on.
/// Once the report has been given up, its lines go nowhere and are not
/// reported again.
void printLine(const std::string& text);
/// Ends a report: a print command that failed is reported once, unless the
/// report was given up and so reported already.
void finishPrinting();

}  // namespace trek
