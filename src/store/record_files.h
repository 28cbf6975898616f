// The record-file seam: files of 74-byte records in the current folder, one at a time.
#pragma once

#include <cstdint>
#include <string>

#include "console/file_errors.h"

namespace trek {

/// The operations of the seam, to tell failures apart.
enum class FileOp { Open, Length, Read, Write, Sync, SyncFolder, Close, Rename, Lock, Identify };
constexpr int kFileOps = 10;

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

/// Files of 74-byte records, one open at a time, in the current folder.
/// Every call returns 0 or an errno value.
class RecordFiles {
 public:
  virtual ~RecordFiles() = default;
  /// Opens the named file with the access asked for, creating it empty when
  /// it is missing; created says whether this open made it (its name is then
  /// on the disk only once the folder is synced). A file still open is closed
  /// first. Anything but a regular file (after links are followed) is refused
  /// with kNotRegularFile, and the open never waits on it.
  virtual int open(const std::string& name, Access access, bool& created) = 0;
  /// The open file's length in bytes.
  virtual int length(int64_t& bytes) = 0;
  /// Reads the run of count records from record first (from 1) into
  /// count x 74 bytes; bytes past the end read as code 0. On a failure, done
  /// is the number of records read whole before it: the record after them is
  /// the one that failed, and the bytes from it on are unknown.
  virtual int readRecords(int64_t first, int count, char* records, int& done) = 0;
  /// Writes count x 74 bytes as the run of count records from record first.
  /// On a failure, done is the number of records stored whole before it: the
  /// record after them is the one that failed, and those after it were not
  /// written. A write that stores fewer bytes than asked without saying why
  /// gives ENOSPC.
  virtual int writeRecords(int64_t first, int count, const char* records, int& done) = 0;
  /// Puts what was written to the open file on the disk.
  virtual int sync() = 0;
  /// Puts the names of the folder on the disk: a file made by an open or a
  /// name given by a rename survives a power cut only from then on.
  virtual int syncFolder() = 0;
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

/// The real files, through POSIX calls: a run is one pread or pwrite (more
/// only when the system takes part of it at a time).
class PosixRecordFiles : public RecordFiles {
 public:
  /// syncWrites false makes sync() and syncFolder() do nothing (for measuring).
  explicit PosixRecordFiles(bool syncWrites = true) : syncWrites_(syncWrites) {}
  ~PosixRecordFiles() override;
  int open(const std::string& name, Access access, bool& created) override;
  int length(int64_t& bytes) override;
  int readRecords(int64_t first, int count, char* records, int& done) override;
  int writeRecords(int64_t first, int count, const char* records, int& done) override;
  int sync() override;
  int syncFolder() override;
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
};

/// Installs the record files every load, save and close-out uses (not owned);
/// nullptr puts the real ones back.
void useRecordFiles(RecordFiles* files);
RecordFiles& recordFiles();

/// Opens the named file for reading and writing; when that is refused for
/// lack of access, for writing only and then for reading only. Returns 0 or
/// the errno of the read-write open; created as the seam's open() gives it.
int openRecordFile(const std::string& name, bool& created);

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
