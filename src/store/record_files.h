// The record-file seam: files of 74-byte records, each open one named by a handle.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace trek {

/// The operations of the seam, to tell failures apart.
enum class FileOp {
  Open,
  Length,
  Read,
  Write,
  Cut,
  Sync,
  SyncFolder,
  Close,
  Rename,
  Remove,
  Lock,
  Identify
};
constexpr int kFileOps = 12;

/// What the seam returns, in place of an errno, for a name that leads to
/// something other than a regular file: a FIFO, a device, a folder, a socket.
constexpr int kNotRegularFile = 0x10000;

/// An open file of the seam; kNoFile when none is open.
using FileHandle = int;
constexpr FileHandle kNoFile = -1;

/// The file a name leads to, whatever links lead there.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

/// The access an open asks for. The first three create a missing file.
/// ReadExisting reads a file that exists and never makes one (ENOENT). NewFile
/// reads and writes a file that the open itself makes: a name that exists (a
/// dangling link included) is refused with EEXIST, so that nothing is ever
/// written over.
enum class Access { ReadWrite, WriteOnly, ReadOnly, ReadExisting, NewFile };

/// Files of 74-byte records. Names are in the current folder, or paths. Every
/// call returns 0 or an errno value.
class RecordFiles {
 public:
  virtual ~RecordFiles() = default;
  /// Opens the named file with the access asked for, creating it empty when
  /// it is missing; created says whether this open made it (its name is then
  /// on the disk only once the folder is synced). Anything but a regular file
  /// (after links are followed) is refused with kNotRegularFile, and the open
  /// never waits on it. file is the open file, or kNoFile.
  virtual int open(const std::string& name, Access access, bool& created, FileHandle& file) = 0;
  /// The open file's length in bytes.
  virtual int length(FileHandle file, int64_t& bytes) = 0;
  /// Reads the run of count records from record first (from 1) into
  /// count x 74 bytes; bytes past the end read as code 0. On a failure, done
  /// is the number of records read whole before it: the record after them is
  /// the one that failed, and the bytes from it on are unknown.
  virtual int readRecords(FileHandle file, int64_t first, int count, char* records, int& done) = 0;
  /// Writes count x 74 bytes as the run of count records from record first.
  /// On a failure, done is the number of records stored whole before it: the
  /// record after them is the one that failed (part of it may be stored), and
  /// those after it were not written. A write that stores fewer bytes than
  /// asked without saying why gives ENOSPC.
  virtual int writeRecords(FileHandle file, int64_t first, int count, const char* records,
                           int& done) = 0;
  /// Shortens the open file to bytes when it is longer; never lengthens it.
  virtual int cutTo(FileHandle file, int64_t bytes) = 0;
  /// Puts what was written to the open file on the disk.
  virtual int sync(FileHandle file) = 0;
  /// Puts the names of a folder ("." for the current one) on the disk: a file
  /// made by an open or a name given by a rename survives a power cut only
  /// from then on.
  virtual int syncFolder(const std::string& folder) = 0;
  /// Closes the open file, letting its lock go; it is closed afterwards even
  /// when this fails.
  virtual int close(FileHandle file) = 0;
  /// Renames a file, failing with EEXIST rather than replacing one.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  /// Removes a name.
  virtual int remove(const std::string& name) = 0;
  /// Takes the open file's lock for as long as it stays open, without
  /// waiting: EWOULDBLOCK while another copy of the program holds it.
  virtual int lock(FileHandle file) = 0;
  /// The file a name leads to: ENOENT when none (a dangling link included),
  /// kNotRegularFile when it is not a regular file.
  virtual int identify(const std::string& name, FileId& id) = 0;
  /// The open file.
  virtual int identifyOpen(FileHandle file, FileId& id) = 0;
};

/// The real files, through POSIX calls: a run is one pread or pwrite (more
/// only when the system takes part of it at a time).
class PosixRecordFiles : public RecordFiles {
 public:
  /// syncWrites false makes sync() and syncFolder() do nothing (for measuring).
  explicit PosixRecordFiles(bool syncWrites = true) : syncWrites_(syncWrites) {}
  int open(const std::string& name, Access access, bool& created, FileHandle& file) override;
  int length(FileHandle file, int64_t& bytes) override;
  int readRecords(FileHandle file, int64_t first, int count, char* records, int& done) override;
  int writeRecords(FileHandle file, int64_t first, int count, const char* records,
                   int& done) override;
  int cutTo(FileHandle file, int64_t bytes) override;
  int sync(FileHandle file) override;
  int syncFolder(const std::string& folder) override;
  int close(FileHandle file) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& name) override;
  int lock(FileHandle file) override;
  int identify(const std::string& name, FileId& id) override;
  int identifyOpen(FileHandle file, FileId& id) override;
  /// The rename where the file system has no no-replace flag: a new link,
  /// then the old name removed.
  static int renameByLink(const std::string& from, const std::string& to);

 private:
  bool syncWrites_;
  std::map<FileHandle, FileId> openedIds_;  ///< the file each descriptor this opened is
};

/// Installs the record files every load, save and close-out uses (not owned);
/// nullptr puts the real ones back.
void useRecordFiles(RecordFiles* files);
RecordFiles& recordFiles();
/// Goes up by one at each useRecordFiles(): a file opened before belongs to
/// record files that may be gone.
unsigned recordFilesInstalled();

/// Opens the named file for reading and writing; when that is refused for
/// lack of access, for writing only and then for reading only. Returns 0 or
/// the errno of the read-write open; created and file as the seam's open()
/// gives them.
int openRecordFile(const std::string& name, bool& created, FileHandle& file);

/// The name a log file name has on the disk: in the current folder, its
/// extension cut to three characters, codes 128 to 255 as UTF-8. False when
/// the name holds "/" or a control character (codes 0 to 31 and 127).
bool diskFileName(const std::string& name, std::string& onDisk);

}  // namespace trek
