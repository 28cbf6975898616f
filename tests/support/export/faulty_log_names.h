// A log-names double for tests: passes calls on to other log names, fails chosen ones, and lets a
// test act just before each call.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "export/log_names.h"

namespace trek {

class FaultyLogNames : public LogNames {
 public:
  enum class Call { Link, Replace, LookUp };

  explicit FaultyLogNames(LogNames& inner) : inner_(inner) {}

  /// The nth call of that kind (counting from 1 over the double's life) fails with error.
  FaultyLogNames& fail(Call call, int nth, int error);
  int calls(Call call) const { return calls_[static_cast<size_t>(call)]; }
  /// Called with each call and its names before it goes on (or fails).
  std::function<void(Call, const std::string& name, const std::string& to)> beforeCall;

  int link(const std::string& from, const std::string& to) override;
  int replace(const std::string& from, const std::string& to) override;
  int lookUp(const std::string& name, NameKind& kind) override;

 private:
  int before(Call call, const std::string& name, const std::string& to);

  struct Fault {
    Call call;
    int nth;
    int error;
  };
  LogNames& inner_;
  std::vector<Fault> faults_;
  std::array<int, 3> calls_{};
};

}  // namespace trek
