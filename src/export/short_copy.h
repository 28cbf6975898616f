// Copies and comparisons of the short texts of a record, a word at a time, without a call for
// each.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace trek {

/// The bytes both sides of a short copy must have to spare past the end.
constexpr size_t kCopySlack = 16;

/// Copies size bytes from in to out, 16 at a time: both may be read or
/// written up to kCopySlack - 1 bytes past size. Returns the end of the copy.
inline char* copyShort(char* out, const char* in, size_t size) {
  for (size_t i = 0; i < size; i += 16) std::memcpy(out + i, in + i, 16);
  return out + size;
}

/// Copies text to out eight bytes at a time, the last eight overlapping the
/// ones before, reading and writing nothing past either end. Returns the end
/// of the copy.
inline char* copyText(char* out, std::string_view text) {
  const size_t n = text.size();
  const char* in = text.data();
  if (n >= 8) {
    for (size_t i = 0; i + 8 <= n; i += 8) std::memcpy(out + i, in + i, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else {
    for (size_t i = 0; i < n; ++i) out[i] = in[i];
  }
  return out + n;
}

/// Whether two texts are the same, compared as copyText copies.
inline bool sameText(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const auto differ = [&](size_t at, size_t size) {
    return std::memcmp(a.data() + at, b.data() + at, size) != 0;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
      if (differ(i, 8)) return false;
    }
    return !differ(n - 8, 8);
  }
  if (n >= 4) return !differ(0, 4) && !differ(n - 4, 4);
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace trek
