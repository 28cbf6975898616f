// Reading a log file read-only and listing what is wrong in it.
#include "export/exported_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "store/trip_table.h"

namespace trek {
namespace {

/// The whole file at path; false with why not when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes, ExportedLog& log) {
  // error 0: the file is not a regular one.
  const auto fail = [&](int error) {
    log.missing = error == ENOENT;
    log.whyNot = error != 0 ? std::strerror(error) : "not a regular file";
    return false;
  };
  // Only a regular file is opened at all: opening a FIFO or a device could
  // wait, or do something to it.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return fail(errno);
  if (!S_ISREG(st.st_mode)) return fail(0);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  // The name may have been given to something else since the stat.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(0);
  }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace

ExportedLog exportLog(const std::string& path) {
  ExportedLog log;
  std::string bytes;
  if (!readWholeFile(path, bytes, log)) return log;
  const std::string_view all(bytes);
  log.records.reserve(all.size() / kRecordBytes + 1);
  for (size_t at = 0; at < all.size(); at += kRecordBytes) {
    log.records.push_back(exportRecord(all.substr(at, kRecordBytes)));
  }
  return log;
}

int listProblems(const std::string& name, const ExportedLog& log, std::ostream& err) {
  if (!log.whyNot.empty()) {
    err << "trekwise: " << name << ": " << log.whyNot << '\n';
    return 2;
  }
  int status = 0;
  for (size_t i = 0; i < log.records.size(); ++i) {
    for (const std::string& what : log.records[i].problems) {
      err << name << ':' << i + 1 << ": " << what << '\n';
      status = 1;
    }
  }
  return status;
}

int finishOutput(const char* command, int status, std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return status;
  err << "trekwise: " << command << ": the output could not be written\n";
  return 2;
}

}  // namespace trek
