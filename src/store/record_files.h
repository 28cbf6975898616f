// The record-file seam: files of 74-byte records in the current folder, one at a time.
#pragma once

#include <cstdint>
#include <string>

#include "console/file_errors.h"

namespace trek {

/// The operations of the seam, to tell failures apart.
enum class FileOp { Open, Length, Read, Write, Sync, Close, Rename, Lock, Identify };
constexpr int kFileOps = 9;

/// What the seam returns, in place of an errno, for a name that leads to
/// something other than a regular file: a FIFO, a device, a folder, a socket.
constexpr int kNotRegularFile = 0x10000;

/// The file a name leads to, whatever links lead there.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

/// The access an open asks for.
enum class Access { ReadWrite, WriteOnly, ReadOnly };

/// Files of 74-byte records, one open at a time. Every call returns 0 or an
/// errno value.
class RecordFiles {
 public:
  virtual ~RecordFiles() = default;
  /// Opens the named file with the access asked for, creating it empty when
  /// it is missing. A file still open is closed first. Anything but a regular
  /// file (after links are followed) is refused with kNotRegularFile, and the
  /// open never waits on it.
  virtual int open(const std::string& name, Access access) = 0;
  /// The open file's length in bytes.
  virtual int length(int64_t& bytes) = 0;
  /// Reads record n (from 1) into 74 bytes; bytes past the end read as code 0.
  virtual int readRecord(int64_t n, char* record) = 0;
  /// Writes 74 bytes as record n (from 1). A write that stores fewer bytes
  /// than asked without saying why gives ENOSPC.
  virtual int writeRecord(int64_t n, const char* record) = 0;
  /// Puts what was written on the disk.
  virtual int sync() = 0;
  /// Closes the open file; it is closed afterwards even when this fails.
  virtual int close() = 0;
  /// Renames a file, failing with EEXIST rather than replacing one.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  /// Takes the open file's lock for as long as it stays open, without
  /// waiting: EWOULDBLOCK while another copy of the program holds it.
  virtual int lock() = 0;
  /// The file a name leads to: ENOENT when none, kNotRegularFile when it is
  /// not a regular file.
  virtual int identify(const std::string& name, FileId& id) = 0;
  /// The open file.
  virtual int identifyOpen(FileId& id) = 0;
};

/// The real files, through POSIX calls.
class PosixRecordFiles : public RecordFiles {
 public:
  /// syncWrites false makes sync() do nothing (for measuring).
  explicit PosixRecordFiles(bool syncWrites = true) : syncWrites_(syncWrites) {}
  ~PosixRecordFiles() override;
  int open(const std::string& name, Access access) override;
  int length(int64_t& bytes) override;
  int readRecord(int64_t n, char* record) override;
  int writeRecord(int64_t n, const char* record) override;
  int sync() override;
  int close() override;
  int rename(const std::string& from, const std::string& to) override;
  int lock() override;
  int identify(const std::string& name, FileId& id) override;
  int identifyOpen(FileId& id) override;
  /// The rename where the file system has no no-replace flag: a new link,
  /// then the old name removed.
  static int renameByLink(const std::string& from, const std::string& to);

 private:
  int fd_ = -1;
  bool syncWrites_;
  bool created_ = false;  // the open made the file: its name needs syncing too
};

/// Installs the record files every load, save and close-out uses (not owned);
/// nullptr puts the real ones back.
void useRecordFiles(RecordFiles* files);
RecordFiles& recordFiles();

/// Opens the named file for reading and writing; when that is refused for
/// lack of access, for writing only and then for reading only. Returns 0 or
/// the errno of the read-write open.
int openRecordFile(const std::string& name);

/// The kind of failure an errno from the given operation is reported as.
FileErrorKind failureKind(FileOp op, int error);
/// The message an OtherFailure of the given operation is shown with.
OtherCause failureCause(FileOp op);
/// Reports a failed call of the seam once through reportFileError.
void reportFileFailure(FileOp op, int error);

/// The name a log file name has on the disk: in the current folder, its
/// extension cut to three characters, codes 128 to 255 as UTF-8. False when
/// the name holds "/" or a control character (codes 0 to 31 and 127).
bool diskFileName(const std::string& name, std::string& onDisk);

}  // namespace trek
