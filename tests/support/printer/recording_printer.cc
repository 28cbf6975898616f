// The printer doubles.
#include "support/printer/recording_printer.h"

namespace trek {

void LineByLinePrinter::send(std::string_view lines, Outcome& outcome) {
  while (!lines.empty() && !abandoned()) {
    const size_t end = lines.find('\n');
    // A last line without a line end is still taken: "a\nb" gives sizes 2, then 1.
    const size_t size = end == std::string_view::npos ? lines.size() : end + 1;
    if (takeLine(lines.substr(0, size))) {
      outcome.linesSent();
    } else {
      outcome.lineFailed();
    }
    lines.remove_prefix(size);
  }
}

void RecordingPrinter::send(std::string_view lines, Outcome& outcome) {
  sends_.push_back(lines.size());
  LineByLinePrinter::send(lines, outcome);
}

bool RecordingPrinter::takeLine(std::string_view line) {
  ++offered_;
  // The count is at least 1 here, so the default abandonAt_ of 0 never matches.
  if (offered_ == abandonAt_) abandoned_ = true;
  if (abandoned_ || failing_.count(offered_)) return false;
  sent_.emplace_back(line);
  return true;
}

bool RecordingPrinter::finish() {
  ++finishes_;
  // Later sends are taken again; offered_ keeps counting, so the same abandonAt_ cannot match
  // twice.
  abandoned_ = false;
  return !finishFails_;
}

}  // namespace trek
