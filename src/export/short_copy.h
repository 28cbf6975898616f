// Copies of the short texts of a record in whole 16-byte steps, without a call for each.
#pragma once

#include <cstddef>
#include <cstring>

namespace trek {

/// The bytes both sides of a short copy must have to spare past the end.
constexpr size_t kCopySlack = 16;

/// Copies size bytes from in to out, 16 at a time: both may be read or
/// written up to kCopySlack - 1 bytes past size. Returns the end of the copy.
inline char* copyShort(char* out, const char* in, size_t size) {
  for (size_t i = 0; i < size; i += 16) std::memcpy(out + i, in + i, 16);
  return out + size;
}

}  // namespace trek
