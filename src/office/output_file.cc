// The file named by -o: checked, written under a temporary name in its folder, renamed into place.
#include "office/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "app/log_guard.h"

namespace trek {
namespace {

// Replaces a file in two steps, so that readers of the target see the old file or the whole new
// one. create settles the real target, refuses logs and input files, and opens a temporary file
// beside it; the caller writes to that, and commit renames it. The destructor clears up whatever
// commit did not finish, so each early return may simply leave.
bool isDigits(const std::string& text, size_t from, size_t count) {
  if (text.size() != from + count) return false;
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool fail(std::string& whyNot, const std::string& why) {
  whyNot = why;
  return false;
}

}  // namespace

bool isLogName(const std::string& name) {
  if (name.rfind("MILEAGE.", 0) != 0) return false;
  if (name == "MILEAGE.TRK" || name == "MILEAGE.SAV") return true;
  // The number is checked as a month: MILEAGE.012 passes, MILEAGE.013 does not.
  if (isDigits(name, 8, 3)) {
    const int month = std::atoi(name.c_str() + 8);
    return month >= 1 && month <= 12;
  }
  return name.size() == 11 && name[8] == 'S' && isDigits(name, 9, 2) && name.substr(9) != "00";
}

DocumentFile::~DocumentFile() {
  if (fd_ >= 0) ::close(fd_);
  // After a successful commit the name is empty, so the finished file stays.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool DocumentFile::create(const std::string& target, const std::vector<std::string>& reads,
                          std::string& whyNot) {
  final_ = target;
  struct stat st;
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(whyNot, std::strerror(errno));
  if (exists && S_ISLNK(st.st_mode)) {
    // The link stays; the file it leads to is the one replaced.
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved) == nullptr) {
      return fail(whyNot, std::string("is a link that leads nowhere: ") + std::strerror(errno));
    }
    final_ = resolved;
    if (::stat(final_.c_str(), &st) != 0) return fail(whyNot, std::strerror(errno));
  }
  // Checked after links are resolved and whether or not the file exists, so a log's name not yet
  // in use is refused too.
  if (isLogName(baseName(final_))) return fail(whyNot, "is a log's name; nothing was written");
  if (exists) {
    if (!S_ISREG(st.st_mode)) return fail(whyNot, "is not a regular file; nothing was written");
    if (leadsToLog(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino))) {
      return fail(whyNot, "leads to a log; nothing was written");
    }
    for (const std::string& name : reads) {
      struct stat read;
      // Device and inode identify the file under any name or hard link.
      if (::stat(name.c_str(), &read) == 0 && read.st_dev == st.st_dev &&
          read.st_ino == st.st_ino) {
        return fail(whyNot, "is " + name + ", a log read; nothing was written");
      }
    }
    mode_ = st.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once; 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
  }

  // In the target's own folder, because rename cannot cross file systems.
  std::string name = folderOf(final_) + "/." + baseName(final_) + ".XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0)
    return fail(whyNot, std::string("no file can be made beside it: ") + std::strerror(errno));
  temporary_ = name;
  return true;
}

bool DocumentFile::commit(std::string& whyNot) {
  // mkostemp creates the file with 0600, hence fchmod; fsync goes before the rename, so the old
  // file is not given up for data still unwritten.
  if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) return fail(whyNot, std::strerror(errno));
  const int closed = ::close(fd_);
  // Cleared before the check, so the destructor does not close the descriptor again.
  fd_ = -1;
  if (closed != 0) return fail(whyNot, std::strerror(errno));
  if (::rename(temporary_.c_str(), final_.c_str()) != 0) return fail(whyNot, std::strerror(errno));
  temporary_.clear();
  // The new name on the disk too, as the log's saves do.
  const int folder = ::open(folderOf(final_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The file is already in place, so a folder that cannot be opened is no failure.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace trek
