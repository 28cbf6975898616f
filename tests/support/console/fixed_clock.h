// The date seam's double: a clock that always gives the same date.
#pragma once

#include <string>
#include <utility>

#include "console/console.h"

namespace trek {

class FixedClock : public Clock {
 public:
  explicit FixedClock(std::string date) : date_(std::move(date)) {}
  std::string systemDate() override { return date_; }

 private:
  std::string date_;
};

}  // namespace trek
