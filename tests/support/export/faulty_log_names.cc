// The log-names double that fails chosen calls.
#include "support/export/faulty_log_names.h"

namespace trek {

FaultyLogNames& FaultyLogNames::fail(Call call, int nth, int error) {
  faults_.push_back({call, nth, error});
  return *this;
}

int FaultyLogNames::before(Call call, const std::string& name, const std::string& to) {
  // The count rises before the hook runs and before a fault is looked up, so failed calls use up
  // numbers too.
  const int n = ++calls_[static_cast<size_t>(call)];
  // As the hook runs ahead of the search, a fault it adds can still hit this very call.
  if (beforeCall) beforeCall(call, name, to);
  for (const Fault& f : faults_) {
    if (f.call == call && f.nth == n) return f.error;
  }
  return 0;
}

int FaultyLogNames::link(const std::string& from, const std::string& to) {
  if (int error = before(Call::Link, from, to)) return error;
  return inner_.link(from, to);
}

int FaultyLogNames::replace(const std::string& from, const std::string& to) {
  if (int error = before(Call::Replace, from, to)) return error;
  return inner_.replace(from, to);
}

int FaultyLogNames::lookUp(const std::string& name, NameKind& kind) {
  // On a chosen failure kind is left as the caller had it.
  if (int error = before(Call::LookUp, name, "")) return error;
  return inner_.lookUp(name, kind);
}

}  // namespace trek
