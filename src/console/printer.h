// The printer seam: where printed report lines go, and printLine on the program-wide printer.
#pragma once

#include <sys/types.h>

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
  /// print command that exited with a failure).
  virtual bool finish() = 0;
};

/// The real printer: a device or file opened for appending, or a command run
/// through /bin/sh with the report on its standard input. It is opened at the
/// first line of a report and closed by finish().
class SystemPrinter : public Printer {
 public:
  /// destination: a path, or "|" followed by a command. Empty: the setting
  /// TREKWISE_PRINTER, read when each report starts; PRINTER.TXT in the
  /// current folder when that is unset or empty.
  explicit SystemPrinter(std::string destination = {});
  ~SystemPrinter() override;
  SystemPrinter(const SystemPrinter&) = delete;
  SystemPrinter& operator=(const SystemPrinter&) = delete;

  bool sendLine(const std::string& bytes) override;
  bool finish() override;

  /// Where lines go for this destination text (the setting's rule).
  static std::string destinationFor(const char* setting);

 private:
  bool open();

  std::string fixed_;
  int fd_ = -1;
  pid_t child_ = -1;
};

/// The test double: keeps every line sent, and fails the lines it is told to.
class RecordingPrinter : public Printer {
 public:
  /// The nth line offered to this printer (counting from 1, failed ones too) fails.
  RecordingPrinter& failLine(int n) {
    failing_.insert(n);
    return *this;
  }
  /// finish() reports a failure.
  RecordingPrinter& failFinish() {
    finishFails_ = true;
    return *this;
  }

  bool sendLine(const std::string& bytes) override;
  bool finish() override;

  /// The lines sent, each as sent (with its line end).
  const std::vector<std::string>& sent() const { return sent_; }
  /// Lines offered, sent or failed.
  int offered() const { return offered_; }
  int finishes() const { return finishes_; }

 private:
  std::set<int> failing_;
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
void printLine(const std::string& text);
/// Ends a report: a print command that failed is reported once.
void finishPrinting();

}  // namespace trek
