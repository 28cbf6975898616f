// The printer double.
#include "support/printer/recording_printer.h"

namespace trek {

bool RecordingPrinter::sendLine(const std::string& bytes) {
  ++offered_;
  // Counting starts at 1, so the initial abandonAt_ of 0 matches no line.
  if (offered_ == abandonAt_) abandoned_ = true;
  if (abandoned_ || failing_.count(offered_)) return false;
  sent_.push_back(bytes);
  return true;
}

bool RecordingPrinter::finish() {
  ++finishes_;
  // Lines are taken again from here, but offered_ keeps counting across reports.
  abandoned_ = false;
  return !finishFails_;
}

}  // namespace trek
