// An in-memory disk for tests and fuzzing.
#include "store/memory_record_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/trip_table.h"

namespace trek {

void MemoryRecordFiles::apply(std::string& bytes, const Write& w) {
  const size_t end = static_cast<size_t>(w.offset) + w.bytes.size();
  if (bytes.size() < end) bytes.resize(end, '\0');
  bytes.replace(static_cast<size_t>(w.offset), w.bytes.size(), w.bytes);
}

uint64_t MemoryRecordFiles::fileNamed(const std::string& name) {
  auto it = names_.find(name);
  if (it != names_.end()) return it->second;
  const uint64_t id = ++lastId_;
  files_[id];
  names_[name] = id;
  syncedNames_[name] = id;
  return id;
}

int MemoryRecordFiles::open(const std::string& name, Access access, bool& created) {
  ++calls_;
  open_ = 0;
  created = false;
  auto it = names_.find(name);
  uint64_t id;
  if (it == names_.end()) {
    // A new file: its name reaches the disk at the next folder sync.
    id = ++lastId_;
    files_[id];
    names_[name] = id;
    created = true;
  } else {
    id = it->second;
  }
  if (!files_[id].regular) return kNotRegularFile;
  open_ = id;
  access_ = access;
  return 0;
}

int MemoryRecordFiles::length(int64_t& bytes) {
  ++calls_;
  if (open_ == 0) return EBADF;
  bytes = static_cast<int64_t>(files_[open_].live.size());
  return 0;
}

int MemoryRecordFiles::readRecords(int64_t first, int count, char* records, int& done) {
  ++calls_;
  done = 0;
  if (open_ == 0 || access_ == Access::WriteOnly) return EBADF;
  const std::string& bytes = files_[open_].live;
  const size_t start = static_cast<size_t>(first - 1) * kRecordBytes;
  const size_t wanted = static_cast<size_t>(count) * kRecordBytes;
  std::memset(records, 0, wanted);
  if (start < bytes.size()) {
    std::memcpy(records, bytes.data() + start, std::min(wanted, bytes.size() - start));
  }
  done = count;
  return 0;
}

int MemoryRecordFiles::writeRecords(int64_t first, int count, const char* records, int& done) {
  ++calls_;
  done = 0;
  if (open_ == 0 || access_ == Access::ReadOnly) return EBADF;
  // Each record is a write of its own, which a crash may keep or drop.
  for (int k = 0; k < count; ++k) {
    Write w{open_, (first - 1 + k) * kRecordBytes,
            std::string(records + static_cast<size_t>(k) * kRecordBytes, kRecordBytes)};
    apply(files_[open_].live, w);
    pending_.push_back(std::move(w));
  }
  done = count;
  return 0;
}

int MemoryRecordFiles::sync() {
  ++calls_;
  if (open_ == 0) return EBADF;
  std::vector<Write> still;
  for (const Write& w : pending_) {
    if (w.file == open_) {
      apply(files_[open_].durable, w);
    } else {
      still.push_back(w);
    }
  }
  pending_.swap(still);
  return 0;
}

int MemoryRecordFiles::syncFolder() {
  ++calls_;
  syncedNames_ = names_;
  return 0;
}

int MemoryRecordFiles::close() {
  ++calls_;
  open_ = 0;
  return 0;
}

int MemoryRecordFiles::rename(const std::string& from, const std::string& to) {
  ++calls_;
  auto it = names_.find(from);
  if (it == names_.end()) return ENOENT;
  if (names_.count(to)) return EEXIST;
  // The open file keeps its number, and so goes with its name.
  const uint64_t id = it->second;
  names_.erase(it);
  names_[to] = id;
  return 0;
}

int MemoryRecordFiles::lock() {
  ++calls_;
  if (open_ == 0) return EBADF;
  return files_[open_].lockedElsewhere ? EWOULDBLOCK : 0;
}

int MemoryRecordFiles::identify(const std::string& name, FileId& id) {
  ++calls_;
  auto it = names_.find(name);
  if (it == names_.end()) return ENOENT;
  if (!files_[it->second].regular) return kNotRegularFile;
  id = {1, it->second};
  return 0;
}

int MemoryRecordFiles::identifyOpen(FileId& id) {
  ++calls_;
  if (open_ == 0) return EBADF;
  id = {1, open_};
  return 0;
}

std::string MemoryRecordFiles::contents(const std::string& name) const {
  auto it = names_.find(name);
  return it == names_.end() ? std::string() : files_.at(it->second).live;
}

std::string MemoryRecordFiles::durable(const std::string& name) const {
  auto it = syncedNames_.find(name);
  return it == syncedNames_.end() ? std::string() : files_.at(it->second).durable;
}

void MemoryRecordFiles::setFile(const std::string& name, const std::string& bytes) {
  const uint64_t id = fileNamed(name);
  syncedNames_[name] = id;
  File& file = files_[id];
  file.durable = bytes;
  file.live = bytes;
}

}  // namespace trek
