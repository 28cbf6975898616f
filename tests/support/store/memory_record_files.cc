// An in-memory disk for tests and fuzzing.
#include "support/store/memory_record_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/trip_table.h"

namespace trek {

// Changes one image of a file, live or durable. A cut only shortens. A write beyond the end fills
// the gap with zeros: 74 bytes at offset 148 of a 74-byte file make it 222 long, with zeros from
// 74 to 147.
void MemoryRecordFiles::apply(std::string& bytes, const Write& w) {
  if (w.cut) {
    if (bytes.size() > static_cast<size_t>(w.offset)) bytes.resize(static_cast<size_t>(w.offset));
    return;
  }
  const size_t end = static_cast<size_t>(w.offset) + w.bytes.size();
  if (bytes.size() < end) bytes.resize(end, '\0');
  bytes.replace(static_cast<size_t>(w.offset), w.bytes.size(), w.bytes);
}

// Unlike open(), this enters a new name in syncedNames_ as well, so the file counts as already on
// the disk without a folder sync.
uint64_t MemoryRecordFiles::fileNamed(const std::string& name) {
  auto it = names_.find(name);
  if (it != names_.end()) return it->second;
  const uint64_t id = ++lastId_;
  files_[id];
  names_[name] = id;
  syncedNames_[name] = id;
  return id;
}

const MemoryRecordFiles::Open* MemoryRecordFiles::opened(FileHandle file) const {
  auto it = open_.find(file);
  return it == open_.end() ? nullptr : &it->second;
}

int MemoryRecordFiles::open(const std::string& name, Access access, bool& created,
                            FileHandle& file) {
  ++calls_;
  created = false;
  file = kNoFile;
  auto it = names_.find(name);
  uint64_t id;
  if (it == names_.end() && access == Access::ReadExisting) {
    return ENOENT;
  } else if (it == names_.end()) {
    // A new file: its name reaches the disk at the next folder sync.
    id = ++lastId_;
    files_[id];
    names_[name] = id;
    created = true;
  } else if (access == Access::NewFile) {
    return EEXIST;
  } else {
    id = it->second;
  }
  if (!files_[id].regular) return kNotRegularFile;
  // Handles count upwards and are not reused, so a closed one stays unknown to opened() and gives
  // EBADF where that is checked.
  file = ++lastHandle_;
  open_[file] = {id, access};
  return 0;
}

int MemoryRecordFiles::length(FileHandle file, int64_t& bytes) {
  ++calls_;
  const Open* o = opened(file);
  if (!o) return EBADF;
  bytes = static_cast<int64_t>(files_[o->file].live.size());
  return 0;
}

int MemoryRecordFiles::readRecords(FileHandle file, int64_t first, int count, char* records,
                                   int& done) {
  ++calls_;
  done = 0;
  const Open* o = opened(file);
  if (!o || o->access == Access::WriteOnly) return EBADF;
  const std::string& bytes = files_[o->file].live;
  // Records count from 1: first = 3 skips two records.
  const size_t start = static_cast<size_t>(first - 1) * kRecordBytes;
  const size_t wanted = static_cast<size_t>(count) * kRecordBytes;
  // Whatever lies past the end of the file reads as zeros, and the run still counts as fully done,
  // so a caller must use length() to find the end.
  std::memset(records, 0, wanted);
  if (start < bytes.size()) {
    std::memcpy(records, bytes.data() + start, std::min(wanted, bytes.size() - start));
  }
  done = count;
  return 0;
}

int MemoryRecordFiles::writeRecords(FileHandle file, int64_t first, int count, const char* records,
                                    int& done) {
  ++calls_;
  done = 0;
  const Open* o = opened(file);
  if (!o || o->access == Access::ReadOnly || o->access == Access::ReadExisting) return EBADF;
  // Each record is a write of its own, which a crash may keep or drop.
  for (int k = 0; k < count; ++k) {
    const int64_t offset = (first - 1 + k) * kRecordBytes;
    std::string bytes(records + static_cast<size_t>(k) * kRecordBytes, kRecordBytes);
    // A negative limit means none. With a limit of 100 and 74-byte records, record 2 would end at
    // 148, so only its first 26 bytes are kept; a record starting at or past the limit leaves
    // nothing. Either way the run stops with limitError_ and done leaves that record out.
    const bool cutShort = writeLimit_ >= 0 && offset + kRecordBytes > writeLimit_;
    if (cutShort) bytes.resize(static_cast<size_t>(std::max<int64_t>(writeLimit_ - offset, 0)));
    if (!bytes.empty()) {
      Write w{o->file, offset, std::move(bytes)};
      // The live bytes change at once, while the durable ones wait in pending_ for sync(). This
      // must come before the move, which empties w.
      apply(files_[o->file].live, w);
      pending_.push_back(std::move(w));
    }
    if (cutShort) return limitError_;
    ++done;
  }
  return 0;
}

int MemoryRecordFiles::cutTo(FileHandle file, int64_t bytes) {
  ++calls_;
  const Open* o = opened(file);
  if (!o || o->access == Access::ReadOnly || o->access == Access::ReadExisting) return EBADF;
  Write w{o->file, bytes, {}, true};
  apply(files_[o->file].live, w);
  // The cut queues among the writes, so that sync() replays both in the order they were made.
  pending_.push_back(std::move(w));
  return 0;
}

// Replays this file's pending changes, oldest first, onto its durable bytes; those of other files
// stay queued in their order. Changes are matched by file number, so ones made through another
// handle to the same file are included. The name is not made durable here: that takes
// syncFolder().
int MemoryRecordFiles::sync(FileHandle file) {
  ++calls_;
  const Open* o = opened(file);
  if (!o) return EBADF;
  std::vector<Write> still;
  for (const Write& w : pending_) {
    if (w.file == o->file) {
      apply(files_[o->file].durable, w);
    } else {
      still.push_back(w);
    }
  }
  pending_.swap(still);
  return 0;
}

int MemoryRecordFiles::syncFolder(const std::string&) {
  ++calls_;
  // The whole name table is copied whichever folder is given, so new names, renames and removals
  // all become durable together.
  syncedNames_ = names_;
  return 0;
}

int MemoryRecordFiles::close(FileHandle file) {
  ++calls_;
  // Closing does not sync: pending changes stay queued under the file's number, and a later handle
  // to that file can still sync them.
  open_.erase(file);
  return 0;
}

int MemoryRecordFiles::rename(const std::string& from, const std::string& to) {
  ++calls_;
  auto it = names_.find(from);
  if (it == names_.end()) return ENOENT;
  // An existing target is refused rather than replaced, even when it is the same name as from.
  if (names_.count(to)) return EEXIST;
  // The open file keeps its number, and so goes with its name.
  const uint64_t id = it->second;
  names_.erase(it);
  names_[to] = id;
  return 0;
}

int MemoryRecordFiles::remove(const std::string& name) {
  ++calls_;
  // Only the name goes. The bytes stay in files_, so open handles keep working, and durable()
  // still finds the file by its old name until the next folder sync.
  return names_.erase(name) != 0 ? 0 : ENOENT;
}

int MemoryRecordFiles::lock(FileHandle file) {
  ++calls_;
  const Open* o = opened(file);
  if (!o) return EBADF;
  return files_[o->file].lockedElsewhere ? EWOULDBLOCK : 0;
}

int MemoryRecordFiles::identify(const std::string& name, FileId& id) {
  ++calls_;
  auto it = names_.find(name);
  if (it == names_.end()) return ENOENT;
  if (!files_[it->second].regular) return kNotRegularFile;
  // The identity rests on the file number, so it survives a rename and equals what identifyOpen()
  // gives for a handle to the same file.
  id = {1, it->second};
  return 0;
}

int MemoryRecordFiles::identifyOpen(FileHandle file, FileId& id) {
  ++calls_;
  const Open* o = opened(file);
  if (!o) return EBADF;
  id = {1, o->file};
  return 0;
}

std::string MemoryRecordFiles::contents(const std::string& name) const {
  auto it = names_.find(name);
  return it == names_.end() ? std::string() : files_.at(it->second).live;
}

// Needs both syncs: a new file synced without its folder still comes back empty here, and after an
// unsynced rename the bytes are found under the old name.
std::string MemoryRecordFiles::durable(const std::string& name) const {
  auto it = syncedNames_.find(name);
  return it == syncedNames_.end() ? std::string() : files_.at(it->second).durable;
}

void MemoryRecordFiles::setFile(const std::string& name, const std::string& bytes) {
  const uint64_t id = fileNamed(name);
  // Needed when open() made the file earlier: fileNamed() then finds the name and returns without
  // marking it durable.
  syncedNames_[name] = id;
  File& file = files_[id];
  file.durable = bytes;
  file.live = bytes;
}

}  // namespace trek
