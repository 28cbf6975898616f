// The name changes an import makes beyond the record files: a second name for a log, a rename
// that replaces one, and a look at a name itself rather than where it leads.
#pragma once

#include <string>

namespace trek {

/// What a name is, without following it.
enum class NameKind { Missing, SymbolicLink, Other };

/// The calls that put a new log in place of an old one. Every call returns 0
/// or an errno value. The record files rename only where no name is replaced,
/// as a close-out needs; an import needs a rename that replaces the log in one
/// step, and a link that keeps the old log under a name of its own.
class LogNames {
 public:
  virtual ~LogNames() = default;
  /// Gives the file that from names a second name, to; never replaces a
  /// name that exists (EEXIST), a link that leads nowhere included.
  virtual int link(const std::string& from, const std::string& to) = 0;
  /// Renames from to to in one step, replacing what to named: at every
  /// moment to names the old file or the new one. The new file takes the
  /// permissions of the one it replaces.
  virtual int replace(const std::string& from, const std::string& to) = 0;
  /// What the name is itself: missing, a symbolic link, or something else.
  virtual int lookUp(const std::string& name, NameKind& kind) = 0;
};

/// The real names, through POSIX calls.
class PosixLogNames : public LogNames {
 public:
  int link(const std::string& from, const std::string& to) override;
  int replace(const std::string& from, const std::string& to) override;
  int lookUp(const std::string& name, NameKind& kind) override;
};

/// Installs the log names an import uses (not owned); nullptr puts the real ones back.
void useLogNames(LogNames* names);
LogNames& logNames();

}  // namespace trek
