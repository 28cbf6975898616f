// The printer doubles: a base that takes a send line by line, and a list of the lines sent that
// fails the lines it is told to.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "printer/printer.h"

namespace trek {

/// Takes the lines of each send one at a time, and tells the outcome of each; stops at the
/// line that gives up the report.
class LineByLinePrinter : public Printer {
 public:
  void send(std::string_view lines, Outcome& outcome) override;

 protected:
  /// Takes one line, its line end included; false when it could not be sent.
  virtual bool takeLine(std::string_view line) = 0;
};

/// Keeps every line sent and the size of each send, and fails the lines it is told to.
class RecordingPrinter : public LineByLinePrinter {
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

  void send(std::string_view lines, Outcome& outcome) override;
  bool finish() override;
  bool abandoned() const override { return abandoned_; }

  /// The size of each send, in bytes.
  const std::vector<size_t>& sends() const { return sends_; }
  /// The lines sent, each as sent (with its line end).
  const std::vector<std::string>& sent() const { return sent_; }
  /// Lines offered, sent or failed.
  int offered() const { return offered_; }
  int finishes() const { return finishes_; }

 protected:
  bool takeLine(std::string_view line) override;

 private:
  std::set<int> failing_;
  int abandonAt_ = 0;
  bool abandoned_ = false;
  bool finishFails_ = false;
  std::vector<size_t> sends_;
  std::vector<std::string> sent_;
  int offered_ = 0;
  int finishes_ = 0;
};

}  // namespace trek
