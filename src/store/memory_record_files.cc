// An in-memory disk for tests and fuzzing.
#include "store/memory_record_files.h"

#include <cerrno>
#include <cstring>

#include "store/trip_table.h"

namespace trek {

// Keeps two byte strings for a file, live and durable. writeRecord changes the live bytes at once
// and queues the write; sync applies the open file's queued writes to its durable bytes, and crash
// falls back to those. One file is open at a time, named by open_; while that is empty, calls that
// need an open file return EBADF. Operations count themselves before they check anything, so
// failed ones count too.
void MemoryRecordFiles::apply(std::string& bytes, const Write& w) {
  const size_t end = static_cast<size_t>(w.offset) + w.bytes.size();
  // A write past the end fills the gap with code 0: record 3 of an empty file starts at 148 and
  // makes it 222 bytes long.
  if (bytes.size() < end) bytes.resize(end, '\0');
  bytes.replace(static_cast<size_t>(w.offset), w.bytes.size(), w.bytes);
}

MemoryRecordFiles::File& MemoryRecordFiles::fileNamed(const std::string& name) {
  File& file = files_[name];
  // Numbers start at 1, so 0 marks a file that has none yet, such as one first named by
  // setNotRegular or lockElsewhere.
  if (file.id == 0) file.id = ++lastId_;
  return file;
}

int MemoryRecordFiles::open(const std::string& name, Access access) {
  ++calls_;
  // The earlier file is let go first, so a failed open leaves no file open.
  open_.clear();
  // A new file is created durably at once, as the real open does before any
  // write is made.
  if (!fileNamed(name).regular) return kNotRegularFile;
  open_ = name;
  access_ = access;
  return 0;
}

int MemoryRecordFiles::length(int64_t& bytes) {
  ++calls_;
  if (open_.empty()) return EBADF;
  bytes = static_cast<int64_t>(files_[open_].live.size());
  return 0;
}

int MemoryRecordFiles::readRecord(int64_t n, char* record) {
  ++calls_;
  if (open_.empty() || access_ == Access::WriteOnly) return EBADF;
  const std::string& bytes = files_[open_].live;
  const size_t start = static_cast<size_t>(n - 1) * kRecordBytes;
  // Zeros go in before the copy, so a partial record ends in code 0 and one past the end reads as
  // all zeros, still returning 0. Of 75 bytes, record 2 gets one.
  std::memset(record, 0, kRecordBytes);
  if (start < bytes.size()) {
    std::memcpy(record, bytes.data() + start, std::min<size_t>(kRecordBytes, bytes.size() - start));
  }
  return 0;
}

int MemoryRecordFiles::writeRecord(int64_t n, const char* record) {
  ++calls_;
  if (open_.empty() || access_ == Access::ReadOnly) return EBADF;
  Write w{open_, (n - 1) * kRecordBytes, std::string(record, kRecordBytes)};
  // This comes before the move below, after which w must not be read.
  apply(files_[open_].live, w);
  pending_.push_back(std::move(w));
  return 0;
}

int MemoryRecordFiles::sync() {
  ++calls_;
  if (open_.empty()) return EBADF;
  std::vector<Write> still;
  // Writes are applied in the order they were made, so the last one to a record wins. Those of
  // other files stay queued in that order.
  for (const Write& w : pending_) {
    if (w.name == open_) {
      apply(files_[open_].durable, w);
    } else {
      still.push_back(w);
    }
  }
  pending_.swap(still);
  return 0;
}

int MemoryRecordFiles::close() {
  ++calls_;
  open_.clear();
  return 0;
}

int MemoryRecordFiles::rename(const std::string& from, const std::string& to) {
  ++calls_;
  if (!files_.count(from)) return ENOENT;
  // A taken name is refused, not replaced; renaming a file to its own name is refused too.
  if (files_.count(to)) return EEXIST;
  files_[to] = files_[from];
  files_.erase(from);
  // Queued writes follow the file; under the old name, crash could bring that name back as a new
  // entry.
  for (Write& w : pending_) {
    if (w.name == from) w.name = to;
  }
  if (open_ == from) open_ = to;  // the open file goes with its name
  return 0;
}

int MemoryRecordFiles::lock() {
  ++calls_;
  if (open_.empty()) return EBADF;
  return files_[open_].lockedElsewhere ? EWOULDBLOCK : 0;
}

int MemoryRecordFiles::identify(const std::string& name, FileId& id) {
  ++calls_;
  // Looked up with find, because fileNamed would create the missing file.
  auto it = files_.find(name);
  if (it == files_.end()) return ENOENT;
  if (!it->second.regular) return kNotRegularFile;
  id = {1, fileNamed(name).id};
  return 0;
}

int MemoryRecordFiles::identifyOpen(FileId& id) {
  ++calls_;
  if (open_.empty()) return EBADF;
  id = {1, fileNamed(open_).id};
  return 0;
}

std::string MemoryRecordFiles::contents(const std::string& name) const {
  auto it = files_.find(name);
  return it == files_.end() ? std::string() : it->second.live;
}

std::string MemoryRecordFiles::durable(const std::string& name) const {
  auto it = files_.find(name);
  return it == files_.end() ? std::string() : it->second.durable;
}

void MemoryRecordFiles::setFile(const std::string& name, const std::string& bytes) {
  File& file = fileNamed(name);
  // Both copies are set, so these bytes need no sync to survive a crash.
  file.durable = bytes;
  file.live = bytes;
}

}  // namespace trek
