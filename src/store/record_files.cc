// The real record files, the open with its fallbacks, and the names logs have on the disk.
#include "store/record_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/cp437.h"
#include "store/log_record.h"
#include "system/wait.h"

namespace trek {

namespace {

PosixRecordFiles posixFiles;
RecordFiles* currentFiles = &posixFiles;
unsigned installs = 0;

bool accessRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

/// A call cut short by a signal is made again, unless the program has been asked to stop.
bool again(int error) { return error == EINTR && !pendingStop(); }

FileId idOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

/// A file opened without waiting whose read or write would wait (EAGAIN) waits from now on;
/// true when the call is to be made again.
bool waitsFromNowOn(FileHandle file, int error) {
  if (error != EAGAIN) return false;
  const int flags = ::fcntl(file, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) && ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

int PosixRecordFiles::open(const std::string& name, Access access, bool& created,
                           FileHandle& file) {
  created = false;
  file = kNoFile;
  int flags = access == Access::ReadExisting ? O_CLOEXEC : O_CREAT | O_CLOEXEC;
  switch (access) {
    case Access::ReadWrite:
      flags |= O_RDWR;
      break;
    case Access::WriteOnly:
      flags |= O_WRONLY;
      break;
    case Access::ReadOnly:
    case Access::ReadExisting:
      flags |= O_RDONLY;
      break;
    case Access::NewFile:
      // O_EXCL refuses any name that exists, a link whether dangling or not.
      flags |= O_RDWR | O_EXCL;
      break;
  }
  // Only a regular file is a log. Opening a FIFO would wait for a writer and
  // opening a device can have effects of its own, so the name is looked at
  // first, the open does not wait, and what was opened is looked at again.
  // A file made now exists on the disk only once its folder is synced too: it is missing when
  // not even a link of that name is there.
  struct stat before {};
  bool missing = access == Access::NewFile;
  if (access == Access::NewFile) {
    // Nothing to look at: the open makes the file or fails.
  } else if (::stat(name.c_str(), &before) == 0) {
    if (!S_ISREG(before.st_mode)) return kNotRegularFile;
  } else if (errno == ENOENT && access != Access::ReadExisting) {
    missing = ::lstat(name.c_str(), &before) != 0 && errno == ENOENT;
  } else {
    return errno;
  }
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
  } while (fd < 0 && again(errno));
  if (fd < 0) return errno == ENXIO || errno == EISDIR ? kNotRegularFile : errno;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return kNotRegularFile;
  }
  // O_NONBLOCK stays: reads and writes of a regular file never wait on it (and where a file
  // system would have them, the flag goes at the first that does). The file a descriptor is
  // never changes: what the open saw answers identifyOpen.
  openedIds_[fd] = idOf(opened);
  file = fd;
  created = missing;
  return 0;
}

int PosixRecordFiles::lock(FileHandle file) {
  if (::flock(file, LOCK_EX | LOCK_NB) != 0) return errno;
  return 0;
}

int PosixRecordFiles::identify(const std::string& name, FileId& id) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return kNotRegularFile;
  id = idOf(st);
  return 0;
}

int PosixRecordFiles::identifyOpen(FileHandle file, FileId& id) {
  if (const auto known = openedIds_.find(file); known != openedIds_.end()) {
    id = known->second;
    return 0;
  }
  struct stat st {};
  if (::fstat(file, &st) != 0) return errno;
  id = idOf(st);
  return 0;
}

int PosixRecordFiles::length(FileHandle file, int64_t& bytes) {
  struct stat st {};
  if (::fstat(file, &st) != 0) return errno;
  bytes = st.st_size;
  return 0;
}

namespace {

/// Moves count records from record first on through transfer (a pread or a pwrite of so many
/// bytes at so many bytes into the records and into the file) until all have gone, transfer
/// moves nothing (the end of the file, or a write that stores nothing), or it fails: its
/// errno, with moved the bytes that went.
template <typename Transfer>
int moveRecords(FileHandle file, int64_t first, int count, size_t& moved, Transfer transfer) {
  const off_t start = static_cast<off_t>(first - 1) * kRecordBytes;
  const size_t wanted = static_cast<size_t>(count) * kRecordBytes;
  moved = 0;
  while (moved < wanted) {
    const ssize_t n = transfer(moved, wanted - moved, start + static_cast<off_t>(moved));
    if (n < 0 && (again(errno) || waitsFromNowOn(file, errno))) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    moved += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

int PosixRecordFiles::readRecords(FileHandle file, int64_t first, int count, char* records,
                                  int& done) {
  size_t got = 0;
  const int error = moveRecords(file, first, count, got, [&](size_t at, size_t size, off_t to) {
    return ::pread(file, records + at, size, to);
  });
  if (error != 0) {
    done = static_cast<int>(got / kRecordBytes);
    return error;
  }
  // Past the end of the file the records are holes.
  std::memset(records + got, 0, static_cast<size_t>(count) * kRecordBytes - got);
  done = count;
  return 0;
}

int PosixRecordFiles::writeRecords(FileHandle file, int64_t first, int count, const char* records,
                                   int& done) {
  size_t put = 0;
  int error = moveRecords(file, first, count, put, [&](size_t at, size_t size, off_t to) {
    return ::pwrite(file, records + at, size, to);
  });
  if (error == 0 && put < static_cast<size_t>(count) * kRecordBytes) error = ENOSPC;
  done = error == 0 ? count : static_cast<int>(put / kRecordBytes);
  return error;
}

int PosixRecordFiles::cutTo(FileHandle file, int64_t bytes) {
  struct stat st {};
  if (::fstat(file, &st) != 0) return errno;
  if (st.st_size <= bytes) return 0;
  int result;
  do {
    result = ::ftruncate(file, static_cast<off_t>(bytes));
  } while (result != 0 && again(errno));
  return result == 0 ? 0 : errno;
}

int PosixRecordFiles::sync(FileHandle file) {
  if (!syncWrites_) return 0;
  // EINVAL: a file that cannot be synced, such as a device; nothing is lost.
  if (::fsync(file) != 0 && errno != EINVAL) return errno;
  return 0;
}

int PosixRecordFiles::syncFolder(const std::string& folder) {
  if (!syncWrites_) return 0;
  int fd;
  do {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && again(errno));
  if (fd < 0) return errno;
  const int error = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
  ::close(fd);
  return error;
}

int PosixRecordFiles::close(FileHandle file) {
  if (file < 0) return 0;
  openedIds_.erase(file);
  // Linux releases the descriptor even when close fails; EINTR is no failure.
  if (::close(file) != 0 && errno != EINTR) return errno;
  return 0;
}

int PosixRecordFiles::rename(const std::string& from, const std::string& to) {
  int error = 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
    if (error == EINVAL || error == ENOSYS) error = renameByLink(from, to);
  }
  return error;
}

int PosixRecordFiles::remove(const std::string& name) {
  return ::unlink(name.c_str()) == 0 ? 0 : errno;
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

void useRecordFiles(RecordFiles* files) {
  currentFiles = files ? files : &posixFiles;
  ++installs;
}
RecordFiles& recordFiles() { return *currentFiles; }
unsigned recordFilesInstalled() { return installs; }

int openRecordFile(const std::string& name, bool& created, FileHandle& file) {
  const int error = currentFiles->open(name, Access::ReadWrite, created, file);
  if (!accessRefused(error)) return error;
  const int writeOnly = currentFiles->open(name, Access::WriteOnly, created, file);
  if (!accessRefused(writeOnly)) return writeOnly;
  return currentFiles->open(name, Access::ReadOnly, created, file) == 0 ? 0 : error;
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
  appendCp437AsUtf8(kept, onDisk);
  return true;
}

}  // namespace trek
