// One log record as the export writes it, and the checks that find what is wrong with it. The
// shapes the entry itself writes (printable text, MM-DD-YYYY, eight digits, a point and one)
// are read eight bytes at a time; any other bytes take the general way.
#include "export/exported_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "console/cp437.h"
#include "console/distance_reader.h"
#include "console/distance_writer.h"
#include "export/quick_miles.h"
#include "export/short_copy.h"
#include "store/log_record.h"

namespace trek {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;
constexpr uint64_t kBlanks = kOnes * ' ';

uint64_t eightBytes(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

/// Whether eight bytes are all printable ASCII, codes 32 to 126.
bool printableWord(uint64_t w) {
  const uint64_t del = w ^ (kOnes * 0x7F);
  return ((w | ((w - kOnes * 0x20) & ~w) | ((del - kOnes) & ~del)) & kHighBits) == 0;
}

bool printable(std::string_view text) {
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    if (!printableWord(eightBytes(text.data() + i))) return false;
  }
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c > 126) return false;
  }
  return true;
}

/// Whether eight bytes are all the digits 0 to 9.
bool digitsWord(uint64_t w) {
  return ((w & (kOnes * 0xF0)) | (((w + kOnes * 0x06) & (kOnes * 0xF0)) >> 4)) == kOnes * 0x33;
}

/// The whole number eight digit bytes make, first byte first.
uint32_t digitsValue(uint64_t w) {
  w -= kOnes * '0';
  w = (w * 10) + (w >> 8);
  w = (((w & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
       (((w >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
      32;
  return static_cast<uint32_t>(w);
}

/// Whether all 74 bytes of a record are code 0.
bool allCodeZero(const char* record) {
  uint64_t any = 0;
  for (int i = 0; i + 8 <= kRecordBytes; i += 8) any |= eightBytes(record + i);
  any |= eightBytes(record + kRecordBytes - 8);
  return any == 0;
}

/// The length of text without its trailing blanks.
size_t withoutTrailingBlanks(std::string_view text) {
  size_t n = text.size();
  while (n >= 8 && eightBytes(text.data() + n - 8) == kBlanks) n -= 8;
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

/// The exported text of a field at out, which has room for three bytes a
/// byte of it; returns its end.
char* putText(std::string_view field, char* out) {
  if (printable(field)) return copyShort(out, field.data(), withoutTrailingBlanks(field));
  char* end = putCp437AsUtf8(field, out);
  // The glyphs' UTF-8 bytes are all 128 and above: codes below 32 and 127 are the field's own.
  for (char* p = out; p != end; ++p) {
    const auto code = static_cast<unsigned char>(*p);
    if (code < 32 || code == 127) *p = ' ';
  }
  while (end != out && end[-1] == ' ') --end;
  return end;
}

/// The exported reading of a field at out (room as putText); number says
/// whether it is digits and a point.
char* putReading(std::string_view field, char* out, bool& number) {
  char* const start = out;
  char* const end = putText(field, out);
  std::string_view text(start, static_cast<size_t>(end - start));
  const size_t first = std::min(text.find_first_not_of(' '), text.size());
  text.remove_prefix(first);
  const size_t point = text.find('.');
  const size_t wholeEnd = point == std::string_view::npos ? text.size() : point;
  const auto digitsOnly = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), isDigit);
  };
  number = !text.empty() && text != "." && digitsOnly(text.substr(0, wholeEnd)) &&
           (point == std::string_view::npos || digitsOnly(text.substr(point + 1)));
  if (!number) {
    std::memmove(start, text.data(), text.size());
    return start + text.size();
  }
  // Leading zeros go, but one stays before the point; a point with nothing after it goes.
  size_t zeros = 0;
  while (zeros < wholeEnd && text[zeros] == '0') ++zeros;
  std::string plain = zeros == wholeEnd ? "0" : std::string(text.substr(zeros, wholeEnd - zeros));
  if (point != std::string_view::npos && point + 1 < text.size()) {
    plain += text.substr(point);
  }
  std::memcpy(start, plain.data(), plain.size());
  return start + plain.size();
}

/// A reading of the shape the entry writes, eight digits, a point and one:
/// its exported text at out and its value. False for any other field.
bool putEntryReading(std::string_view field, char*& out, float& value) {
  if (field.size() != 10 || field[8] != '.' || !isDigit(field[9])) return false;
  const uint64_t w = eightBytes(field.data());
  if (!digitsWord(w)) return false;
  // The leading zeros: the digits that are 0, from the first byte on.
  const uint64_t nonzero = ((w - kOnes * '0') + kOnes * 0x7F) & kHighBits;
  const int zeros = nonzero == 0 ? 8 : __builtin_ctzll(nonzero) / 8;
  if (zeros == 8) {
    *out++ = '0';
  } else {
    std::memcpy(out, field.data() + zeros, 8);  // the eight bytes and the point are there
    out += 8 - zeros;
  }
  *out++ = '.';
  *out++ = field[9];
  const uint64_t whole = uint64_t{digitsValue(w)} * 10 + static_cast<uint64_t>(field[9] - '0');
  return quickValue(whole, 1, false, value);
}

int daysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

/// Whether a date field is a calendar date MM-DD-YYYY; if so its YYYY-MM-DD at iso.
bool isoDate(std::string_view field, char* iso) {
  if (field.size() != 10 || field[2] != '-' || field[5] != '-') return false;
  const auto digit = [&](size_t i) { return static_cast<unsigned>(field[i] - '0'); };
  for (const size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (digit(i) > 9) return false;
  }
  const int month = static_cast<int>(digit(0) * 10 + digit(1));
  const int day = static_cast<int>(digit(3) * 10 + digit(4));
  const int year = static_cast<int>(digit(6) * 1000 + digit(7) * 100 + digit(8) * 10 + digit(9));
  if (month < 1 || month > 12 || year < 1 || day < 1 || day > daysInMonth(month, year)) {
    return false;
  }
  const char text[10] = {field[6], field[7], field[8], field[9], '-',
                         field[0], field[1], '-',      field[3], field[4]};
  std::memcpy(iso, text, sizeof text);
  return true;
}

/// The number reader on a field: the quick way for the plain shapes, the
/// reader itself for the rest.
bool readField(std::string_view field, float& value) {
  if (quickNumber(field, value)) return true;
  return readNumber(std::string(field), value);
}

/// A reading's value as the entry takes it: one the number reader cannot
/// take counts as 0.
float readingValue(std::string_view field) {
  float value = 0.0f;
  return readField(field, value) ? value : 0.0f;
}

/// The export's plain decimal of a value at out; returns its end.
char* putPlainMiles(float value, char* out) {
  MilesDigits digits;
  if (quickMilesDigits(value, digits)) return out + plainMilesDigits(digits, out);
  std::string miles = formatMilesPlain(value);
  if (miles[0] == ' ') miles.erase(0, 1);
  const size_t sign = miles[0] == '-' ? 1 : 0;
  if (miles[sign] == '.') miles.insert(sign, "0");
  std::memcpy(out, miles.data(), miles.size());
  return out + miles.size();
}

/// The distance the entry works out from two readings, as tripDistance does:
/// a difference below the smallest normal 32-bit value, or beyond the 32-bit
/// range, is none.
float distanceBetween(float start, float end) {
  const float difference = end - start;
  if (std::fabs(difference) < std::numeric_limits<float>::min() || !std::isfinite(difference)) {
    return 0.0f;
  }
  return difference;
}

/// The miles text the entry gives a distance, in the form the log file keeps
/// it, as formatMiles and milesForLogFile make it: at out, returning its length.
size_t loggedMiles(float distance, const MilesDigits* digits, char (&out)[kMilesTextRoom]) {
  MilesDigits own;
  size_t size;
  if (digits != nullptr || quickMilesDigits(distance, own)) {
    size = formatMilesDigits(digits != nullptr ? *digits : own, out);
  } else {
    const std::string text = formatMiles(distance);
    size = std::min(text.size(), sizeof out);
    std::memcpy(out, text.data(), size);
  }
  if (size <= static_cast<size_t>(kMilesField.width)) return size;
  const std::string logged = milesForLogFile(std::string(out, size));
  std::memcpy(out, logged.data(), logged.size());
  return logged.size();
}

/// Whether a 10-byte field holds text padded with blanks, as the log file keeps it. Byte by
/// byte: the text has just been written a byte at a time, and a wider read of it would wait.
bool fieldHolds(std::string_view field, std::string_view text) {
  if (text.size() > 10 || field.size() != 10) return false;
  for (size_t i = 0; i < 10; ++i) {
    if (field[i] != (i < text.size() ? text[i] : ' ')) return false;
  }
  return true;
}

}  // namespace

/// Writes an exported record's texts one after another, each marked where it ends.
class ExportedRecordWriter {
 public:
  explicit ExportedRecordWriter(ExportedRecord& r) : r_(r), at_(r.bytes_) { r_.at_[0] = 0; }

  /// A hole in the file, or the rest of a partial record: empty texts, no date, and the
  /// number reader's 0 for every figure, whose distance is 0 too.
  void hole() {
    r_.dated = r_.odometerStartIsNumber = r_.odometerEndIsNumber = false;
    for (const auto t : {ExportedRecord::kDestination, ExportedRecord::kDate,
                         ExportedRecord::kStart, ExportedRecord::kEnd}) {
      end(t);
    }
    r_.problems.push_back("date \"\" is not a calendar date");
    *at_++ = '0';
    end(ExportedRecord::kMiles);
  }

  /// The destination, and the date as YYYY-MM-DD or, when it is none, as its text.
  void destinationAndDate(const RecordFields& fields) {
    at_ = putText(fields.destination, at_);
    end(ExportedRecord::kDestination);
    r_.dated = isoDate(fields.date, at_);
    if (r_.dated) {
      at_ += 10;
      end(ExportedRecord::kDate);
      return;
    }
    at_ = putText(fields.date, at_);
    end(ExportedRecord::kDate);
    r_.problems.push_back("date " + quoted(r_.date()) + " is not a calendar date");
  }

  /// The two readings, and their values as the entry takes them.
  void readings(const RecordFields& fields, float (&values)[2]) {
    const std::string_view texts[2] = {fields.odometer1, fields.odometer2};
    bool* const numbers[2] = {&r_.odometerStartIsNumber, &r_.odometerEndIsNumber};
    for (int i = 0; i < 2; ++i) {
      char* const start = at_;
      if (putEntryReading(texts[i], at_, values[i])) {
        *numbers[i] = true;
      } else {
        at_ = putReading(texts[i], start, *numbers[i]);
        values[i] = readingValue(texts[i]);
      }
      end(i == 0 ? ExportedRecord::kStart : ExportedRecord::kEnd);
    }
  }

  /// The miles as a plain decimal: from their digits when those are known.
  void miles(const MilesDigits* digits, float value) {
    at_ = digits != nullptr ? at_ + plainMilesDigits(*digits, at_) : putPlainMiles(value, at_);
    end(ExportedRecord::kMiles);
  }

  /// Miles the number reader cannot take: an empty text, and the problem.
  void unreadableMiles(std::string_view field) {
    end(ExportedRecord::kMiles);
    r_.problems.push_back("miles " + quoted(exportedText(field)) + " cannot be read as a number");
  }

 private:
  void end(ExportedRecord::Text t) { r_.at_[t + 1] = static_cast<uint16_t>(at_ - r_.bytes_); }

  ExportedRecord& r_;
  char* at_;
};

namespace {

/// A miles field as the number reader takes it, and its seven digits: most often those of
/// the text itself.
struct MilesReading {
  float value = 0.0f;
  PlainNumber text;
  bool fromText = false;  ///< the digits are the text's own
  bool quick = false;     ///< the digits are known
  MilesDigits digits;
};

/// Reads a miles field; false when the number reader cannot take it.
bool readMiles(std::string_view field, MilesReading& m) {
  const bool plain = plainNumber(field, m.text) &&
                     quickValue(m.text.whole, m.text.places, m.text.negative, m.value);
  if (!plain && !readNumber(std::string(field), m.value)) return false;
  m.fromText = plain && textMilesDigits(m.text, m.value, m.digits);
  m.quick = m.fromText || quickMilesDigits(m.value, m.digits);
  return true;
}

/// Whether the miles field is what the entry writes for the distance between the readings,
/// as the log file holds it; a field that holds just that text reads as the same miles. If
/// not, the exported miles and the distance's are compared.
bool milesMatchReadings(std::string_view field, const MilesReading& m, const float (&readings)[2],
                        std::string_view exported, std::string& expected) {
  const float distance = distanceBetween(readings[0], readings[1]);
  const bool same = m.quick && std::memcmp(&distance, &m.value, sizeof distance) == 0;
  // A field that formatMiles wrote, in plain notation, for the very value the readings give: its
  // digits are those of the value, and it writes them as the field holds them.
  if (same && m.fromText && m.text.formatted && m.digits.power - m.digits.count >= -7 &&
      m.digits.power <= 7) {
    return true;
  }
  char logged[kMilesTextRoom];
  const std::string_view expectedText(logged,
                                      loggedMiles(distance, same ? &m.digits : nullptr, logged));
  if (fieldHolds(field, expectedText)) return true;
  exportedMiles(expectedText, expected);
  return expected == exported;
}

}  // namespace

void exportRecord(const char* record, int present, ExportedRecord& r) {
  r.problems.clear();
  if (present < kRecordBytes) {
    r.problems.push_back("partial record: " + std::to_string(present) + " of " +
                         std::to_string(kRecordBytes) + " bytes");
  }
  ExportedRecordWriter out(r);
  if (allCodeZero(record)) return out.hole();
  const RecordFields fields = decodeRecord(record);
  out.destinationAndDate(fields);
  float readings[2];
  out.readings(fields, readings);
  MilesReading miles;
  if (!readMiles(fields.miles, miles)) return out.unreadableMiles(fields.miles);
  out.miles(miles.quick ? &miles.digits : nullptr, miles.value);
  std::string expected;
  if (!milesMatchReadings(fields.miles, miles, readings, r.miles(), expected)) {
    r.problems.push_back("miles " + std::string(r.miles()) + " differ from " + expected +
                         ", the distance between the odometer readings");
  }
}

ExportedRecord exportRecord(std::string_view bytes) {
  char record[kRecordBytes + kCopySlack] = {};
  const int present = static_cast<int>(std::min<size_t>(bytes.size(), kRecordBytes));
  std::memcpy(record, bytes.data(), static_cast<size_t>(present));
  completeRecord(record, present);
  ExportedRecord r;
  exportRecord(record, present, r);
  return r;
}

std::string exportedText(std::string_view field) {
  std::string text(3 * field.size(), '\0');
  text.resize(static_cast<size_t>(putText(field, text.data()) - text.data()));
  return text;
}

bool calendarDate(std::string_view field, std::string& iso) {
  char text[10];
  if (!isoDate(field, text)) return false;
  iso.assign(text, sizeof text);
  return true;
}

std::string exportedReading(std::string_view field, bool& number) {
  std::string text(3 * field.size(), '\0');
  text.resize(static_cast<size_t>(putReading(field, text.data(), number) - text.data()));
  return text;
}

bool exportedMiles(std::string_view field, std::string& miles) {
  float value = 0.0f;
  if (!readField(field, value)) return false;
  char text[kMilesTextRoom];
  miles.assign(text, static_cast<size_t>(putPlainMiles(value, text) - text));
  return true;
}

}  // namespace trek
