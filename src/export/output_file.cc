// The -o FILE of the subcommands: the checks against the logs, the temporary file and the rename.
#include "export/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/log_guard.h"
#include "console/utf8.h"
#include "store/log_names.h"

namespace trek {

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n && error_ == 0) {
    const ssize_t written = ::write(fd_, s + done, static_cast<size_t>(n - done));
    if (written > 0) {
      done += written;
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      error_ = written < 0 ? errno : ENOSPC;
    }
  }
  return done;
}

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::open(const std::string& name, const std::vector<std::string>& logsRead,
                      std::string& whyNot) {
  const std::string shown = shownName(name);
  const auto refuse = [&](const std::string& why) {
    whyNot = shown + ": " + why;
    return false;
  };
  const size_t slash = name.find_last_of('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (isLogName(base)) return refuse("a log's name; the output never goes into a log");

  struct stat st {};
  const bool exists = ::stat(name.c_str(), &st) == 0;
  if (exists) {
    bool isLog = leadsToLog(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
    for (const std::string& log : logsRead) {
      struct stat read {};
      if (::stat(log.c_str(), &read) == 0 && read.st_dev == st.st_dev && read.st_ino == st.st_ino) {
        isLog = true;
      }
    }
    if (isLog) return refuse("a log; the output never goes into a log");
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
  target_ = name;
  if (exists) {
    if (char* real = ::realpath(name.c_str(), nullptr)) {
      target_ = real;
      ::free(real);
    }
  }
  const size_t targetSlash = target_.find_last_of('/');
  const std::string folder =
      targetSlash == std::string::npos ? "" : target_.substr(0, targetSlash + 1);
  const std::string file =
      targetSlash == std::string::npos ? target_ : target_.substr(targetSlash + 1);
  std::string pattern = folder + "." + file + ".XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return refuse(std::strerror(errno));
  temporary_ = pattern;
  // The replaced file's permissions, or those a new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, exists ? (st.st_mode & 07777) : (0666 & ~mask));
  buffer_.attach(fd_);
  return true;
}

bool OutputFile::commit(std::string& whyNot) {
  stream_.flush();
  int error = buffer_.error();
  if (error == 0 && !temporary_.empty() && ::fsync(fd_) != 0 && errno != EINVAL) error = errno;
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && !temporary_.empty()) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      error = errno;
    } else {
      temporary_.clear();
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
