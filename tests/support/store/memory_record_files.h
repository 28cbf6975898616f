// An in-memory disk for tests and fuzzing: files as bytes, writes and new names kept apart until
// synced.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/record_files.h"

namespace trek {

/// Record files held in memory, in one folder (a name holding "/" is a file
/// of some other folder, synced with the others). Writes reach a file's
/// durable bytes only at sync(), and names made by an open or a rename reach
/// the folder on the disk only at syncFolder(). crash() drops, as a power cut
/// would, every write not yet synced, optionally keeping some of them (a disk
/// may have written any of them), and every name made or renamed since the
/// last folder sync: the folder is as it was synced last.
class MemoryRecordFiles : public RecordFiles {
 public:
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

  /// The bytes of the file the name leads to, as the program sees them
  /// (synced or not).
  std::string contents(const std::string& name) const;
  /// The bytes that would survive a crash now under the name: those synced
  /// into the file the name led to at the last folder sync.
  std::string durable(const std::string& name) const;
  /// True when the name leads to a file, as the program sees the folder.
  bool exists(const std::string& name) const { return names_.count(name) != 0; }
  /// A file already on the disk, its name and bytes durable.
  void setFile(const std::string& name, const std::string& bytes);
  /// Makes the name lead to something that is not a regular file.
  void setNotRegular(const std::string& name) { files_[fileNamed(name)].regular = false; }
  /// Another copy of the program holds the file's lock (or lets it go).
  void lockElsewhere(const std::string& name, bool held = true) {
    files_[fileNamed(name)].lockedElsewhere = held;
  }
  /// From now on no file grows past limit bytes: a write that would store
  /// bytes past it stores those before it and fails with error, as a full
  /// disk (ENOSPC), a file-size limit (EFBIG) or a failing disk (EIO) cut a
  /// write short. A negative limit lifts it.
  void failWritesPast(int64_t limit, int error) {
    writeLimit_ = limit;
    limitError_ = error;
  }
  /// Files open now.
  size_t openFiles() const { return open_.size(); }
  /// A power cut: unsynced writes are lost, except those whose index (in the
  /// order they were made, each record of a run one write) keep() says the
  /// disk had already stored; the folder goes back to its last sync.
  template <typename Keep>
  void crash(Keep keep) {
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (keep(i)) apply(files_[pending_[i].file].durable, pending_[i]);
    }
    pending_.clear();
    for (auto& [id, file] : files_) file.live = file.durable;
    names_ = syncedNames_;
    open_.clear();
  }
  /// Calls made so far (every operation counts).
  long calls() const { return calls_; }

 private:
  struct File {
    std::string durable;
    std::string live;
    bool regular = true;
    bool lockedElsewhere = false;
  };
  struct Open {
    uint64_t file;
    Access access;
  };
  /// A write of bytes at offset, or, when cut, the file shortened to offset.
  struct Write {
    uint64_t file;
    int64_t offset;
    std::string bytes;
    bool cut = false;
  };
  static void apply(std::string& bytes, const Write& w);
  /// The file the name leads to; a new one, durably named, when none does.
  uint64_t fileNamed(const std::string& name);
  /// The open file of a handle, or nullptr.
  const Open* opened(FileHandle file) const;

  std::map<uint64_t, File> files_;               // by number, as inodes
  std::map<std::string, uint64_t> names_;        // the folder as the program sees it
  std::map<std::string, uint64_t> syncedNames_;  // the folder as a power cut leaves it
  std::map<FileHandle, Open> open_;
  std::vector<Write> pending_;
  FileHandle lastHandle_ = 2;
  int64_t writeLimit_ = -1;
  int limitError_ = 0;
  long calls_ = 0;
  uint64_t lastId_ = 0;
};

}  // namespace trek
