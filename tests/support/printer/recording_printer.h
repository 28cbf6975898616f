// The printer double: a list of the lines sent, failing the lines it is told to.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "printer/printer.h"

namespace trek {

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

}  // namespace trek
