// Fields of CSV and strings of JSON.
#include "export/text_formats.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/utf8.h"
#include "export/short_copy.h"

namespace trek {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

/// The high bit of each of eight bytes that is c (and perhaps of bytes after one that is):
/// nonzero when any is.
uint64_t bytesOf(uint64_t w, char c) {
  const uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
  return (x - kOnes) & ~x & kHighBits;
}

/// Calls each with every eight bytes of text. The last eight bytes of a
/// longer text come again as one word; a text of fewer is made a word with
/// the letter a after it.
template <typename Each>
void eachWord(std::string_view text, Each each) {
  const size_t n = text.size();
  uint64_t w;
  if (n < 8) {
    w = kOnes * 'a';
    for (size_t i = 0; i < n; ++i) {
      w ^= (uint64_t{static_cast<unsigned char>(text[i])} ^ 'a') << (8 * i);
    }
    each(w);
    return;
  }
  for (size_t i = 0; i + 8 <= n; i += 8) {
    std::memcpy(&w, text.data() + i, sizeof w);
    each(w);
  }
  std::memcpy(&w, text.data() + n - 8, sizeof w);
  each(w);
}

/// What the CSV field of a text needs: quotes around it, for a comma, a
/// quote, a CR or an LF in it, and its quotes doubled.
struct CsvNeeds {
  bool quotes;
  bool doubledQuotes;
};
CsvNeeds csvNeeds(std::string_view text) {
  uint64_t quote = 0, other = 0;
  eachWord(text, [&](uint64_t w) {
    quote |= bytesOf(w, '"');
    other |= bytesOf(w, ',') | bytesOf(w, '\r') | bytesOf(w, '\n');
  });
  return {(quote | other) != 0, quote != 0};
}

/// text between quotes, after prefix, its quotes doubled when it has any.
char* putQuoted(char* out, std::string_view prefix, std::string_view text, bool doubledQuotes) {
  *out++ = '"';
  out = copyText(out, prefix);
  if (!doubledQuotes) {
    out = copyText(out, text);
  } else {
    for (const char c : text) {
      if (c == '"') *out++ = '"';
      *out++ = c;
    }
  }
  *out++ = '"';
  return out;
}

/// Whether text is only bytes a JSON string holds as they are: printable
/// ASCII and code 127, but for the quote and the backslash.
bool plainJson(std::string_view text) {
  uint64_t other = 0;
  eachWord(text, [&](uint64_t w) {
    // A byte of 128 or more, or below 32 (as a whole: a borrow starts only at such a byte).
    other |= ((w | ((w - kOnes * 0x20) & ~w)) & kHighBits) | bytesOf(w, '"') | bytesOf(w, '\\');
  });
  return other == 0;
}

template <typename Put>
std::string made(size_t room, Put put) {
  std::string text(room, '\0');
  text.resize(static_cast<size_t>(put(text.data()) - text.data()));
  return text;
}

}  // namespace

char* putCsvField(char* out, std::string_view text) {
  const CsvNeeds needs = csvNeeds(text);
  return needs.quotes ? putQuoted(out, "", text, needs.doubledQuotes) : copyText(out, text);
}

char* putCsvQuoted(char* out, std::string_view text, bool apostrophe, bool hasQuotes) {
  return putQuoted(out, apostrophe ? "'" : "", text, hasQuotes);
}

bool startsLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  // =, +, -, a tab and a CR are all below 64.
  constexpr uint64_t kBelow64 = uint64_t{1} << '=' | uint64_t{1} << '+' | uint64_t{1} << '-' |
                                uint64_t{1} << '\t' | uint64_t{1} << '\r';
  const auto c = static_cast<unsigned char>(text[0]);
  return c < 64 ? (kBelow64 >> c & 1) != 0 : c == '@';
}

bool csvTextGetsApostrophe(std::string_view text, bool raw) {
  // A text that starts with an apostrophe before such a character gets one more, so that the
  // apostrophe typed survives a spreadsheet and an import, which take the first one away.
  const bool typedApostrophe =
      text.size() > 1 && text[0] == '\'' && startsLikeFormula(text.substr(1));
  return !raw && (startsLikeFormula(text) || typedApostrophe);
}

char* putCsvTextField(char* out, std::string_view text, bool raw) {
  if (csvTextGetsApostrophe(text, raw))
    return putQuoted(out, "'", text, csvNeeds(text).doubledQuotes);
  return putCsvField(out, text);
}

char* putJsonEscapedQuotes(char* out, std::string_view text) {
  for (const char c : text) {
    if (c == '"' || c == '\\') *out++ = '\\';
    *out++ = c;
  }
  return out;
}

char* putJsonString(char* out, std::string_view text) {
  *out++ = '"';
  if (plainJson(text)) {
    out = copyText(out, text);
    *out++ = '"';
    return out;
  }
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *out++ = '\\';
      *out++ = c;
    } else if (code < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escape[] = {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 15]};
      std::memcpy(out, escape, sizeof escape);
      out += sizeof escape;
    } else if (code >= 0x80) {
      const size_t length = utf8Length(text.substr(i));
      if (length == 0) {
        std::memcpy(out, "\xEF\xBF\xBD", 3);  // U+FFFD in place of a byte that is not UTF-8
        out += 3;
        ++i;
      } else {
        std::memcpy(out, text.data() + i, length);
        out += length;
        i += length;
      }
      continue;
    } else {
      *out++ = c;
    }
    ++i;
  }
  *out++ = '"';
  return out;
}

size_t characterCount(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string csvField(std::string_view text) {
  return made(csvRoom(text.size()), [&](char* out) { return putCsvField(out, text); });
}

std::string csvTextField(std::string_view text, bool raw) {
  return made(csvRoom(text.size()), [&](char* out) { return putCsvTextField(out, text, raw); });
}

std::string jsonString(std::string_view text) {
  return made(jsonRoom(text.size()), [&](char* out) { return putJsonString(out, text); });
}

}  // namespace trek
