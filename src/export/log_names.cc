// The real log names: link(2), rename(2) and lstat(2).
#include "export/log_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace trek {
namespace {

PosixLogNames posixNames;
LogNames* currentNames = &posixNames;

}  // namespace

int PosixLogNames::link(const std::string& from, const std::string& to) {
  // A link is made of the name itself, never of where a symbolic link leads.
  return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixLogNames::replace(const std::string& from, const std::string& to) {
  // A log kept private stays so: the new file takes the old one's permissions first.
  struct stat old {};
  if (::stat(to.c_str(), &old) == 0 && ::chmod(from.c_str(), old.st_mode & 07777) != 0) {
    return errno;
  }
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixLogNames::lookUp(const std::string& name, NameKind& kind) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) {
    if (errno != ENOENT) return errno;
    kind = NameKind::Missing;
    return 0;
  }
  kind = S_ISLNK(st.st_mode) ? NameKind::SymbolicLink : NameKind::Other;
  return 0;
}

void useLogNames(LogNames* names) { currentNames = names ? names : &posixNames; }
LogNames& logNames() { return *currentNames; }

}  // namespace trek
