// The -o FILE: the checks against the logs, the temporary file beside the target and the rename.
#include "export/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "app/log_guard.h"
#include "console/utf8.h"
#include "store/log_names.h"

namespace trek {
namespace {

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

/// Which log, if any, the file st describes is.
enum class LogMatch { None, OfFolder, Read };

/// The log in hand or a log of the current folder (OfFolder), or one of the
/// files reads names (Read, with its name in readName), by any name or link.
LogMatch logMatch(const struct stat& st, const std::vector<std::string>& reads,
                  std::string& readName) {
  if (leadsToLog(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), nullptr)) {
    return LogMatch::OfFolder;
  }
  for (const std::string& name : reads) {
    struct stat read {};
    if (::stat(name.c_str(), &read) == 0 && read.st_dev == st.st_dev && read.st_ino == st.st_ino) {
      readName = name;
      return LogMatch::Read;
    }
  }
  return LogMatch::None;
}

/// The permissions of the file replaced, or those a new file gets.
mode_t modeFor(bool exists, const struct stat& st) {
  if (exists) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

/// The file a name leads to, through every link; false, with errno set, when it leads nowhere.
bool followLinks(const std::string& name, std::string& path) {
  char* real = ::realpath(name.c_str(), nullptr);
  if (real == nullptr) return false;
  path = real;
  ::free(real);
  return true;
}

/// Puts a rename in the folder on the disk too, as the log's saves do.
void syncFolderOf(const std::string& path) {
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  ::fsync(folder);
  ::close(folder);
}

}  // namespace

int writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return written < 0 ? errno : ENOSPC;
    }
  }
  return 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  if (error_ != 0) return 0;
  error_ = writeAll(fd_, s, static_cast<size_t>(n));
  return error_ == 0 ? n : 0;
}

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::open(const std::string& name, const std::vector<std::string>& logsRead,
                      std::string& whyNot) {
  const auto refuse = [&](const std::string& why) {
    whyNot = shownName(name) + ": " + why;
    return false;
  };
  if (isLogName(baseName(name))) return refuse("a log's name; the output never goes into a log");
  struct stat st {};
  const bool exists = ::stat(name.c_str(), &st) == 0;
  std::string readName;
  if (exists && logMatch(st, logsRead, readName) != LogMatch::None) {
    return refuse("a log; the output never goes into a log");
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a FIFO takes the output as it comes; there is nothing to replace.
    do {
      fd_ = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return refuse(std::strerror(errno));
    buffer_.attach(fd_);
    return true;
  }
  // A link to a file replaces the file it leads to, not the link.
  std::string target = name;
  if (exists) followLinks(name, target);
  const int error = makeTemporary(target, modeFor(exists, st));
  return error == 0 || refuse(std::strerror(error));
}

bool OutputFile::create(const std::string& target, const std::vector<std::string>& reads,
                        std::string& whyNot) {
  const auto fail = [&](const std::string& why) {
    whyNot = why;
    return false;
  };
  struct stat st {};
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(std::strerror(errno));
  std::string replaced = target;
  if (exists && S_ISLNK(st.st_mode)) {
    // The link stays; the file it leads to is the one replaced.
    if (!followLinks(target, replaced)) {
      return fail(std::string("is a link that leads nowhere: ") + std::strerror(errno));
    }
    if (::stat(replaced.c_str(), &st) != 0) return fail(std::strerror(errno));
  }
  if (isLogName(baseName(replaced))) return fail("is a log's name; nothing was written");
  if (exists) {
    if (!S_ISREG(st.st_mode)) return fail("is not a regular file; nothing was written");
    std::string readName;
    switch (logMatch(st, reads, readName)) {
      case LogMatch::OfFolder:
        return fail("leads to a log; nothing was written");
      case LogMatch::Read:
        return fail("is " + readName + ", a log read; nothing was written");
      case LogMatch::None:
        break;
    }
  }
  const int error = makeTemporary(replaced, modeFor(exists, st));
  return error == 0 || fail(std::string("no file can be made beside it: ") + std::strerror(error));
}

int OutputFile::makeTemporary(const std::string& target, mode_t mode) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = folder + "." + baseName(target) + ".XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return errno;
  temporary_ = name;
  target_ = target;
  mode_ = mode;
  buffer_.attach(fd_);
  return 0;
}

bool OutputFile::commit(std::string& whyNot) {
  stream_.flush();
  int error = buffer_.error();
  const bool replacing = !temporary_.empty();
  // The permissions only now: a workbook is written by its name, which they could forbid.
  if (error == 0 && replacing && (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0)) error = errno;
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && replacing) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      error = errno;
    } else {
      temporary_.clear();
      syncFolderOf(target_);
    }
  }
  if (error != 0) {
    whyNot = std::strerror(error);
    abandon();
    return false;
  }
  return true;
}

void OutputFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace trek
