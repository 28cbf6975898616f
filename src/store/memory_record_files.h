// An in-memory disk for tests and fuzzing: files as bytes, writes kept apart until synced.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "store/record_files.h"

namespace trek {

/// Record files held in memory. Writes reach a file's durable bytes only at
/// sync(); crash() drops every write not yet synced, as a power cut would,
/// optionally keeping some of them (a disk may have written any of them).
class MemoryRecordFiles : public RecordFiles {
 public:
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

  /// The bytes a file holds as the program sees them (synced or not).
  std::string contents(const std::string& name) const;
  /// The bytes that would survive a crash now.
  std::string durable(const std::string& name) const;
  bool exists(const std::string& name) const { return files_.count(name) != 0; }
  void setFile(const std::string& name, const std::string& bytes);
  /// Makes the name lead to something that is not a regular file.
  void setNotRegular(const std::string& name) { files_[name].regular = false; }
  /// Another copy of the program holds the file's lock (or lets it go).
  void lockElsewhere(const std::string& name, bool held = true) {
    files_[name].lockedElsewhere = held;
  }
  /// A power cut: unsynced writes are lost, except those whose index (in the
  /// order they were made) keep() says the disk had already stored.
  template <typename Keep>
  void crash(Keep keep) {
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (keep(i)) apply(files_[pending_[i].name].durable, pending_[i]);
    }
    pending_.clear();
    for (auto& [name, file] : files_) file.live = file.durable;
    open_.clear();
  }
  /// Calls made so far (every operation counts).
  long calls() const { return calls_; }

 private:
  struct File {
    std::string durable;
    std::string live;
    uint64_t id = 0;
    bool regular = true;
    bool lockedElsewhere = false;
  };
  File& fileNamed(const std::string& name);
  struct Write {
    std::string name;
    int64_t offset;
    std::string bytes;
  };
  static void apply(std::string& bytes, const Write& w);

  std::map<std::string, File> files_;
  std::vector<Write> pending_;
  std::string open_;
  Access access_ = Access::ReadWrite;
  long calls_ = 0;
  uint64_t lastId_ = 0;
};

}  // namespace trek
