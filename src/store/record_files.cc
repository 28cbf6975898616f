// The real record files, the open with its fallbacks, and what their failures are reported as.
#include "store/record_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/cp437.h"
#include "store/trip_table.h"

namespace trek {

namespace {

PosixRecordFiles posixFiles;
RecordFiles* currentFiles = &posixFiles;

bool accessRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

PosixRecordFiles::~PosixRecordFiles() {
  if (fd_ >= 0) ::close(fd_);
}

int PosixRecordFiles::open(const std::string& name, Access access) {
  if (fd_ >= 0) close();
  int flags = O_CREAT | O_CLOEXEC;
  switch (access) {
    case Access::ReadWrite:
      flags |= O_RDWR;
      break;
    case Access::WriteOnly:
      flags |= O_WRONLY;
      break;
    case Access::ReadOnly:
      flags |= O_RDONLY;
      break;
  }
  // A file made now exists on the disk only once its folder is synced too.
  struct stat before {};
  created_ = ::lstat(name.c_str(), &before) != 0 && errno == ENOENT;
  int fd;
  do {
    fd = ::open(name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  fd_ = fd;
  return 0;
}

int PosixRecordFiles::length(int64_t& bytes) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return errno;
  bytes = st.st_size;
  return 0;
}

int PosixRecordFiles::readRecord(int64_t n, char* record) {
  const off_t start = static_cast<off_t>(n - 1) * kRecordBytes;
  size_t done = 0;
  while (done < kRecordBytes) {
    ssize_t got = ::pread(fd_, record + done, kRecordBytes - done, start + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  std::memset(record + done, 0, kRecordBytes - done);
  return 0;
}

int PosixRecordFiles::writeRecord(int64_t n, const char* record) {
  const off_t start = static_cast<off_t>(n - 1) * kRecordBytes;
  size_t done = 0;
  while (done < kRecordBytes) {
    ssize_t put = ::pwrite(fd_, record + done, kRecordBytes - done, start + done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;  // stored fewer bytes than asked
    done += static_cast<size_t>(put);
  }
  return 0;
}

namespace {

/// Puts the current folder's names on the disk: a new or renamed file.
void syncFolder() {
  int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  ::fsync(folder);
  ::close(folder);
}

}  // namespace

int PosixRecordFiles::sync() {
  if (!syncWrites_) return 0;
  // EINVAL: a file that cannot be synced, such as a device; nothing is lost.
  if (::fsync(fd_) != 0 && errno != EINVAL) return errno;
  if (created_) syncFolder();
  created_ = false;
  return 0;
}

int PosixRecordFiles::close() {
  int fd = fd_;
  fd_ = -1;
  // Linux releases the descriptor even when close fails; EINTR is no failure.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

int PosixRecordFiles::rename(const std::string& from, const std::string& to) {
  int error = 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
    if (error == EINVAL || error == ENOSYS) error = renameByLink(from, to);
  }
  // A close-out that returned stays done after a power cut.
  if (error == 0 && syncWrites_) syncFolder();
  return error;
}

int PosixRecordFiles::renameByLink(const std::string& from, const std::string& to) {
  // A new link fails when the name exists, and the old name goes only once
  // the new one is there.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    int error = errno;
    ::unlink(to.c_str());  // leave one name, never two for one file
    return error;
  }
  return 0;
}

void useRecordFiles(RecordFiles* files) { currentFiles = files ? files : &posixFiles; }
RecordFiles& recordFiles() { return *currentFiles; }

int openRecordFile(const std::string& name) {
  const int error = currentFiles->open(name, Access::ReadWrite);
  if (!accessRefused(error)) return error;
  const int writeOnly = currentFiles->open(name, Access::WriteOnly);
  if (!accessRefused(writeOnly)) return writeOnly;
  return currentFiles->open(name, Access::ReadOnly) == 0 ? 0 : error;
}

FileErrorKind failureKind(FileOp op, int error) {
  if (op == FileOp::Rename) {
    if (error == ENOENT) return FileErrorKind::FileNotFound;
    if (error == EEXIST || error == EACCES || error == EPERM) {
      return FileErrorKind::FileAlreadyExists;
    }
  }
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return FileErrorKind::DiskFull;
  if (op == FileOp::Open || op == FileOp::Write) {
    if (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY || error == EBUSY) {
      return FileErrorKind::PermissionDenied;
    }
  }
  if (error == ENOMEDIUM) return FileErrorKind::DiskNotReady;
  if (error == EMEDIUMTYPE) return FileErrorKind::DiskMediaError;
  return FileErrorKind::OtherFailure;
}

OtherCause failureCause(FileOp op) {
  switch (op) {
    case FileOp::Length:
    case FileOp::Read:
      return OtherCause::DiskRead;
    case FileOp::Write:
    case FileOp::Sync:
      return OtherCause::DiskWrite;
    case FileOp::Open:
    case FileOp::Close:
    case FileOp::Rename:
      break;
  }
  return OtherCause::General;
}

void reportFileFailure(FileOp op, int error) {
  reportFileError(failureKind(op, error), failureCause(op));
}

bool diskFileName(const std::string& name, std::string& onDisk) {
  if (name.empty()) return false;
  for (char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '/' || code < 32 || code == 127) return false;
  }
  std::string kept = name;
  const size_t dot = name.find('.');
  if (dot != std::string::npos && name.size() - dot - 1 > 3) kept.resize(dot + 4);
  onDisk.clear();
  for (char c : kept) onDisk += toUtf8(cp437ToUnicode(static_cast<unsigned char>(c)));
  return true;
}

}  // namespace trek
