// One log record as the export writes it, and the checks that find what is wrong with it. A
// record just as the entry writes it (MM-DD-YYYY, eight digits, a point and one, the miles of
// the readings) is read a quick way, sixteen and eight bytes at a time; any other takes the
// general way.
#include "export/exported_record.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "console/cp437.h"
#include "console/distance_reader.h"
#include "console/distance_writer.h"
#include "export/decimal.h"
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

/// Whether a text holds a code below 32 or 127.
bool holdsControlCode(std::string_view text) {
  const auto control = [](uint64_t w) {
    // Below 32 (as a whole: a borrow starts only at such a byte), or 127.
    const uint64_t del = w ^ (kOnes * 0x7F);
    return (((w - kOnes * 0x20) & ~w) | ((del - kOnes) & ~del)) & kHighBits;
  };
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    if (control(eightBytes(text.data() + i)) != 0) return true;
  }
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == 127) return true;
  }
  return false;
}

/// The length of text without its trailing blanks.
size_t withoutTrailingBlanks(std::string_view text) {
  size_t n = text.size();
  while (n >= 8 && eightBytes(text.data() + n - 8) == kBlanks) n -= 8;
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

/// The glyphs of a text that ends in none of blanks, control codes and 127, at out (room for
/// three bytes a byte of it): code-page-437 characters 128 to 255 as UTF-8, control codes as
/// blanks, when controls says it may have any. Returns the end.
char* putGlyphs(std::string_view text, bool controls, char* out) {
  char* const end = putCp437AsUtf8(text, out);
  if (!controls) return end;
  // The glyphs' UTF-8 bytes are all 128 and above: codes below 32 and 127 are the field's own.
  for (char* p = out; p != end; ++p) {
    const auto code = static_cast<unsigned char>(*p);
    if (code < 32 || code == 127) *p = ' ';
  }
  return end;
}

/// The exported text of a field at out, which has room for three bytes a
/// byte of it; returns its end.
char* putText(std::string_view field, char* out) {
  if (printable(field)) return copyShort(out, field.data(), withoutTrailingBlanks(field));
  // Blanks, control codes and 127 at the end would all be trailing blanks: they go first.
  const auto blankOrControl = [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return code <= ' ' || code == 127;
  };
  size_t n = withoutTrailingBlanks(field);
  while (n > 0 && blankOrControl(field[n - 1])) --n;
  field = field.substr(0, n);
  return putGlyphs(field, holdsControlCode(field), out);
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

/// Sixteen bytes at once, as the compiler's vector type: a comparison gives 0xFF in each byte
/// where it holds. Signed, as the processor compares them: codes 128 and above are below 0.
typedef signed char Sixteen __attribute__((vector_size(16)));

Sixteen sixteenAt(const char* p) {
  Sixteen v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

/// One bit for each byte of a comparison, the first byte's lowest.
uint32_t bitsOf(Sixteen m) {
#if defined(__SSE2__)
  return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(m)));
#else
  uint64_t halves[2];
  std::memcpy(halves, &m, sizeof halves);
  // The eight high bits of each half gathered into one byte: each lands on its own bit of the
  // product.
  const auto eight = [](uint64_t h) {
    return static_cast<uint32_t>((((h & kHighBits) >> 7) * 0x0102040810204080u) >> 56);
  };
  return eight(halves[0]) | eight(halves[1]) << 8;
#endif
}

/// Whether a comparison holds in any of its bytes.
bool anyOf(Sixteen m) {
#if defined(__SSE2__)
  return bitsOf(m) != 0;
#else
  uint64_t halves[2];
  std::memcpy(halves, &m, sizeof halves);
  return (halves[0] | halves[1]) != 0;
#endif
}

/// A record's destination as sixteen bytes at a time make it out.
struct DestinationScan {
  bool printable;  ///< all printable ASCII, codes 32 to 126
  bool controls;   ///< some codes below 32 or 127
  /// Without the blanks, control codes and 127 at its end, which would all be trailing blanks.
  size_t length;
};

/// Scans a record's destination, and puts its marks (a code-page-437 glyph is none of them)
/// straight where they go.
DestinationScan scanDestination(const char* record, ExportedRecord::TextMarks& marks) {
  static_assert(kDestinationField.offset == 0 && kDestinationField.width == 34);
  // Bytes 0 to 15, 16 to 31, and 18 to 33, whose last two are the destination's last.
  const Sixteen v[3] = {sixteenAt(record), sixteenAt(record + 16), sixteenAt(record + 18)};
  Sixteen unprintable = {}, comma = {}, quote = {}, backslash = {};
  for (const Sixteen& x : v) {
    unprintable |= (x < 32) | (x == 127);  // codes 128 and above are below 0
    comma |= x == ',';
    quote |= x == '"';
    backslash |= x == '\\';
  }
  DestinationScan d;
  marks.comma = anyOf(comma);
  marks.quote = anyOf(quote);
  marks.backslash = anyOf(backslash);
  d.printable = !anyOf(unprintable);
  // The characters of the text, one bit each: all but blanks, control codes and 127.
  const auto text = [&](Sixteen x) {
    return bitsOf(d.printable ? x != ' ' : ((x > 32) & (x != 127)) | (x < 0));
  };
  const uint64_t texts = text(v[0]) | uint64_t{text(v[1])} << 16 | uint64_t{text(v[2]) >> 14} << 32;
  d.length = texts == 0 ? 0 : static_cast<size_t>(64 - __builtin_clzll(texts));
  d.controls = false;
  if (!d.printable) {
    for (const Sixteen& x : v) d.controls = d.controls || anyOf(((x >= 0) & (x < 32)) | (x == 127));
  }
  return d;
}

/// The marks of a text, eight bytes at a time, the last eight overlapping the ones before.
ExportedRecord::TextMarks marksOf(std::string_view text) {
  const auto mark = [](uint64_t w, char c) {
    const uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
    return (x - kOnes) & ~x & kHighBits;
  };
  uint64_t comma = 0, quote = 0, backslash = 0;
  const auto each = [&](uint64_t w) {
    comma |= mark(w, ',');
    quote |= mark(w, '"');
    backslash |= mark(w, '\\');
  };
  const size_t n = text.size();
  if (n >= 8) {
    for (size_t i = 0; i + 8 <= n; i += 8) each(eightBytes(text.data() + i));
    each(eightBytes(text.data() + n - 8));
  } else {
    for (const char c : text) each(static_cast<unsigned char>(c));
  }
  return {comma != 0, quote != 0, backslash != 0};
}

/// Whether a record's date and readings have the shapes the entry writes: MM-DD-YYYY, and
/// eight digits, a point and one; sixteen bytes at a time, each held to its lowest and highest
/// character.
bool entryShapes(const char* record) {
  static_assert(kDateField.offset == 34 && kOdometer1Field.offset == 44 &&
                kOdometer2Field.offset == 54 && kMilesField.offset == 64);
  // Bytes 34 to 49: the date and the start's first six; 48 to 63: the rest of the readings.
  constexpr Sixteen kLowest[2] = {
      {'0', '0', '-', '0', '0', '-', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'},
      {'0', '0', '0', '0', '.', '0', '0', '0', '0', '0', '0', '0', '0', '0', '.', '0'}};
  constexpr Sixteen kHighest[2] = {
      {'9', '9', '-', '9', '9', '-', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9'},
      {'9', '9', '9', '9', '.', '9', '9', '9', '9', '9', '9', '9', '9', '9', '.', '9'}};
  const Sixteen first = sixteenAt(record + 34), second = sixteenAt(record + 48);
  const Sixteen outside =
      (first < kLowest[0]) | (first > kHighest[0]) | (second < kLowest[1]) | (second > kHighest[1]);
  return !anyOf(outside);
}

/// A date field of the shape MM-DD-YYYY that is a calendar date (years 0001 to 9999, Gregorian
/// leap years), as YYYY-MM-DD at iso, which has room for 16 bytes. False for any other date.
bool quickIsoDate(const char* field, char* iso) {
  const uint64_t w = eightBytes(field);  // M M - D D - Y Y, the first byte lowest
  const auto digit = [&](int i) { return static_cast<int>(field[i] - '0'); };
  const int month = digit(0) * 10 + digit(1);
  const int day = digit(3) * 10 + digit(4);
  uint32_t year;
  std::memcpy(&year, field + 6, sizeof year);
  constexpr uint32_t kYearZero = 0x30303030;  // "0000"
  if (month < 1 || month > 12 || day < 1 || year == kYearZero) return false;
  if (day > 28 &&
      day > daysInMonth(month, digit(6) * 1000 + digit(7) * 100 + digit(8) * 10 + digit(9))) {
    return false;
  }
  // YYYY-MM- and DD, as one store of sixteen bytes.
  uint16_t lastTwo;
  std::memcpy(&lastTwo, field + 8, sizeof lastTwo);
  typedef uint64_t TwoWords __attribute__((vector_size(16)));
  const TwoWords text = {(w >> 48) | uint64_t{lastTwo} << 16 | uint64_t{'-'} << 32 |
                             (w & 0xFFFF) << 40 | uint64_t{'-'} << 56,
                         (w >> 24) & 0xFFFF};
  std::memcpy(iso, &text, sizeof text);
  return true;
}

/// The nearest 32-bit value to whole x 10^-places, for whole below 2^30 and
/// places up to 8, as the number reader gives it.
///
/// The 64-bit quotient rounded to 32 bits is that value. When the exact value
/// is a 64-bit value too (a multiple of 5^places) the quotient is exact, and
/// rounds as the reader rounds, ties to even. Otherwise the exact value is no
/// binary fraction, and lies at least 10^-places x 2^-25 of its power of two
/// from any point halfway between two 32-bit values, much more than the
/// quotient's error of 2^-53 of it.
///
/// A division takes long, so the value is first made by a multiplication by
/// 10^-places, within two units of its last place of the exact value: unless it
/// lies within four units of a halfway point (whose last 28 of 52 bits are 0
/// and the one before is 1), it is on the same side of every one as the exact
/// value, and rounds to the same 32-bit value.
float smallDecimalValue(uint32_t whole, int places) {
  static constexpr double kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  static constexpr double kTenths[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
  const double product = static_cast<double>(whole) * kTenths[places];
  uint64_t bits;
  std::memcpy(&bits, &product, sizeof bits);
  constexpr uint64_t kHalfway = uint64_t{1} << 28;
  if ((bits & (2 * kHalfway - 1)) - (kHalfway - 4) <= 8) {
    return static_cast<float>(static_cast<double>(whole) / kTens[places]);
  }
  return static_cast<float>(product);
}

/// The whole number the first n of eight digit bytes make, first byte first.
uint32_t firstDigitsValue(uint64_t digits, int n) {
  const int shift = 8 * (8 - n);
  const uint64_t zeros = shift == 0 ? 0 : (kOnes * '0') & ((uint64_t{1} << shift) - 1);
  return digitsValue(shift == 0 ? digits : (digits << shift) | zeros);
}

/// A miles field as formatMiles writes plain notation, as the quick way reads it.
struct EntryMiles {
  uint32_t whole = 0;  ///< the digits, the point left out
  int places = 0;      ///< the digits behind the point
  int characters = 0;  ///< of the number, the point included, the sign left out
  bool negative = false;
  float value = 0.0f;  ///< the nearest 32-bit value, as the number reader gives it
  /// The seven digits formatMiles writes for value, but for the digits themselves: those are
  /// the first digitsUsed of the eight digit bytes, up to the last that is not 0.
  MilesDigits digits;
  uint64_t digitBytes = 0;
  int digitsUsed = 0;
  MilesDigits allDigits() const {
    MilesDigits d = digits;
    d.digits = firstDigitsValue(digitBytes, digitsUsed);
    return d;
  }
};

/// 10^k as a double for k from -14 to 7: exact from 0 up, the nearest double below 0.
constexpr double kDoubleTens[] = {1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7,
                                  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1, 1e0,  1e1,
                                  1e2,   1e3,   1e4,   1e5,   1e6,   1e7};
constexpr double doubleTenTo(int k) { return kDoubleTens[k + 14]; }

/// A miles field as formatMiles writes plain notation: one sign character (a
/// blank or "-"), at most seven significant digits and at most eight in all,
/// no zero before them, a point only with digits after it, the last of them
/// not 0, then blanks; whose value's seven digits, as formatMiles writes them,
/// are those of the text itself. False for any other field, for the general
/// way to decide. The field is read sixteen bytes on.
bool entryMiles(const char* field, EntryMiles& m) {
  static_assert(kMilesField.width == 10);
  if ((field[0] != ' ' && field[0] != '-') || field[1] == '0') return false;
  // The characters after the sign, one bit each: the number's, then blanks to the end.
  const Sixteen v = sixteenAt(field);
  constexpr uint32_t kAfterSign = 0x3FE;
  const uint32_t digit = bitsOf((v >= '0') & (v <= '9')) & kAfterSign;
  const uint32_t point = bitsOf(v == '.') & kAfterSign;
  const uint32_t blank = bitsOf(v == ' ') & kAfterSign;
  const uint32_t number = digit | point;
  if (number == 0 || ((number + 2) & (number + 1)) != 0 || blank != (kAfterSign & ~number) ||
      (point & (point - 1)) != 0) {
    return false;
  }
  const int last = 31 - __builtin_clz(number);  // the number's last character
  const int count = last - (point != 0 ? 1 : 0);
  int places = 0;
  uint64_t digits;  // the digits, first byte first, the point left out
  std::memcpy(&digits, field + 1, sizeof digits);
  if (point != 0) {
    // A point needs digits after it, the last of them not 0.
    const int at = __builtin_ctz(point);
    places = last - at;
    if (places == 0 || field[last] == '0') return false;
    const uint64_t before = (uint64_t{1} << (8 * (at - 1))) - 1;
    digits = (digits & before) | ((digits >> 8) & ~before) |
             uint64_t{static_cast<unsigned char>(field[9])} << 56;
  }
  if (count > 8) return false;
  // The digits that are not 0, one high bit each: the significant ones run from the first to
  // the last, after the zeros of a text that starts with its point and before those of a
  // whole number.
  const uint64_t inNumber = count == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
  const uint64_t nonZero = ((digits - kOnes * '0') + kOnes * 0x7F) & kHighBits & inNumber;
  if (nonZero == 0) return false;
  const int leading = __builtin_ctzll(nonZero) / 8;
  const int trailing = count - 1 - (63 - __builtin_clzll(nonZero)) / 8;
  const int significant = count - leading - trailing;
  // The text is 0.d1...dn x 10^power; plain notation puts its last digit at the seventh
  // decimal or above, below 10,000,000.
  const int power = significant + trailing - places;
  if (significant > 7 || power < -6 || power > 7 || power - significant < -7) return false;
  const uint32_t whole = firstDigitsValue(digits, count);
  const float magnitude = smallDecimalValue(whole, places);
  // The value has the text's power, and lies within half its own ulp of the text, the ulp
  // below 10^(power - 7) by a margin. Its exact value V at seven digits before the point is
  // then within 0.5 - 2 x 10^-9 of the digits: rounded half up at nine decimals and then to a
  // whole number, as formatMiles rounds, it gives them back.
  const double x = magnitude;
  if (!(x >= doubleTenTo(power - 1) && x < doubleTenTo(power))) return false;
  uint32_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const uint64_t ulpBits = static_cast<uint64_t>(static_cast<int>(bits >> 23) - 150 + 1023) << 52;
  double ulp;
  std::memcpy(&ulp, &ulpBits, sizeof ulp);
  if (!(ulp < doubleTenTo(power - 7) * (1 - 4e-9))) return false;
  m.whole = whole;
  m.places = places;
  m.characters = last;
  m.negative = field[0] == '-';
  m.value = m.negative ? -magnitude : magnitude;
  m.digitBytes = digits;
  m.digitsUsed = count - trailing;
  m.digits.count = significant;
  m.digits.power = power;
  m.digits.negative = m.negative;
  return true;
}

/// A reading of eight digits, a point and one, as the entry writes it, into reading.
[[gnu::always_inline]] inline void entryReading(const char* field,
                                                ExportedRecord::EntryReading& reading) {
  const uint64_t w = eightBytes(field);
  const uint32_t whole = digitsValue(w) * 10 + static_cast<uint32_t>(field[9] - '0');
  reading.firstEight = w;
  std::memcpy(&reading.lastTwo, field + 8, sizeof reading.lastTwo);
  reading.tenths = whole;
  reading.value = smallDecimalValue(whole, 1);
  // The leading zeros go, but one stays before the point.
  const uint64_t nonzero = ((w - kOnes * '0') + kOnes * 0x7F) & kHighBits;
  reading.zeros = nonzero == 0 ? 7 : __builtin_ctzll(nonzero) / 8;
}

/// A reading of that shape or of any other; false for any other.
bool quickEntryReading(const char* field, ExportedRecord::EntryReading& reading) {
  if (field[8] != '.' || !isDigit(field[9]) || !digitsWord(eightBytes(field))) return false;
  entryReading(field, reading);
  return true;
}

/// Whether a field holds the reading.
bool holdsReading(const char* field, const ExportedRecord::EntryReading& reading) {
  uint16_t lastTwo;
  std::memcpy(&lastTwo, field + 8, sizeof lastTwo);
  return eightBytes(field) == reading.firstEight && lastTwo == reading.lastTwo;
}

/// The exported text of a reading's field at out (room for 16 bytes; the
/// field is read up to 16 bytes on); returns its end.
char* putQuickReading(const char* field, const ExportedRecord::EntryReading& reading, char* out) {
  std::memcpy(out, field + reading.zeros, 16);
  return out + (10 - reading.zeros);
}

}  // namespace

/// Where the quick way puts each text: the destination's slot holds its UTF-8 and a copy's
/// slack, the others sixteen bytes and more.
constexpr size_t kDateSlot = 34 * 3 + kCopySlack;
constexpr size_t kStartSlot = kDateSlot + 16;
constexpr size_t kEndSlot = kStartSlot + 16;
constexpr size_t kMilesSlot = kEndSlot + 16;
static_assert(kMilesSlot + 2 + 16 <= ExportedRecord::kRoom + kCopySlack);

/// Writes an exported record's texts one after another, each marked where it ends.
class ExportedRecordWriter {
 public:
  explicit ExportedRecordWriter(ExportedRecord& r) : r_(r), at_(r.bytes_) { r_.quick_ = false; }

  /// A hole in the file, or the rest of a partial record: empty texts, no date, and the
  /// number reader's 0 for every figure, whose distance is 0 too.
  void hole() {
    r_.dated = r_.odometerStartIsNumber = r_.odometerEndIsNumber = false;
    r_.destinationMarks = {};
    for (const auto t : {ExportedRecord::kDestination, ExportedRecord::kDate,
                         ExportedRecord::kStart, ExportedRecord::kEnd}) {
      end(t);
    }
    r_.problems.push_back("date \"\" is not a calendar date");
    *at_++ = '0';
    end(ExportedRecord::kMiles);
  }

  /// A record just as the entry writes it, with nothing wrong: a calendar date, readings of eight
  /// digits, a point and one, and the miles formatMiles writes for the distance between them. Its
  /// texts come straight from its fields, with the checks the general way makes; false, for the
  /// general way to take it, when the record is of any other kind.
  [[gnu::always_inline]] bool entryRecord(const char* record) {
    // The miles first, so that their value is worked out while the other fields are.
    const char* const miles = record + kMilesField.offset;
    EntryMiles text;
    if (!entryMiles(miles, text)) return false;

    // Each text in a slot of its own, written by one store of sixteen bytes where it can be:
    // a writer that reads it soon after reads it whole from that store.
    char* const bytes = r_.bytes_;
    const auto slot = [&](ExportedRecord::Text t, size_t at, size_t size) {
      r_.at_[t] = static_cast<uint16_t>(at);
      r_.size_[t] = static_cast<uint16_t>(size);
    };
    const DestinationScan destination = scanDestination(record, r_.destinationMarks);
    size_t length = destination.length;
    if (destination.printable) {
      std::memcpy(bytes, record, 48);  // the 34 bytes of the destination and room to spare
    } else {
      length = static_cast<size_t>(
          putGlyphs(std::string_view(record, length), destination.controls, bytes) - bytes);
    }
    slot(ExportedRecord::kDestination, 0, length);
    if (!entryShapes(record) || !quickIsoDate(record + kDateField.offset, bytes + kDateSlot)) {
      return false;
    }
    slot(ExportedRecord::kDate, kDateSlot, 10);
    // The start, most often the end of the trip before, and the end.
    const char* const startField = record + kOdometer1Field.offset;
    const char* const endField = record + kOdometer2Field.offset;
    ExportedRecord::EntryReading start = r_.lastEnd_;
    if (!holdsReading(startField, start)) entryReading(startField, start);
    entryReading(endField, r_.lastEnd_);
    const ExportedRecord::EntryReading& end = r_.lastEnd_;
    slot(ExportedRecord::kStart, kStartSlot,
         static_cast<size_t>(putQuickReading(startField, start, bytes + kStartSlot) -
                             (bytes + kStartSlot)));
    slot(
        ExportedRecord::kEnd, kEndSlot,
        static_cast<size_t>(putQuickReading(endField, end, bytes + kEndSlot) - (bytes + kEndSlot)));
    const float readings[2] = {start.value, end.value};

    // The field is what formatMiles writes for the distance when it holds the distance's own
    // value or, most often, its digits.
    const float distance = distanceBetween(readings[0], readings[1]);
    if (std::memcmp(&distance, &text.value, sizeof distance) != 0) {
      MilesDigits own;
      const MilesDigits digits = text.allDigits();
      if (!quickMilesDigits(distance, own) || own.digits != digits.digits ||
          own.count != digits.count || own.power != digits.power ||
          own.negative != digits.negative) {
        return false;
      }
    }
    // The export writes the miles' own digits, with a zero before a leading point.
    char* at = bytes + kMilesSlot;
    *at = '-';
    at += text.negative ? 1 : 0;
    *at = '0';
    at += miles[1] == '.' ? 1 : 0;
    std::memcpy(at, miles + 1, 16);
    at += text.characters;
    slot(ExportedRecord::kMiles, kMilesSlot, static_cast<size_t>(at - (bytes + kMilesSlot)));
    r_.dated = r_.odometerStartIsNumber = r_.odometerEndIsNumber = true;
    r_.quick_ = true;
    r_.tenths_[0] = start.tenths;
    r_.tenths_[1] = end.tenths;
    r_.milesWhole_ = text.whole;
    r_.milesPlaces_ = text.places;
    r_.milesNegative_ = text.negative;
    return true;
  }

  /// The destination, and the date as YYYY-MM-DD or, when it is none, as its text.
  void destinationAndDate(const RecordFields& fields) {
    char* const start = at_;
    at_ = putText(fields.destination, at_);
    r_.destinationMarks = marksOf({start, static_cast<size_t>(at_ - start)});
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
      ExportedRecord::EntryReading reading;
      if (texts[i].size() == 10 && quickEntryReading(texts[i].data(), reading)) {
        at_ = putQuickReading(texts[i].data(), reading, at_);
        values[i] = reading.value;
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
  void end(ExportedRecord::Text t) {
    const auto at = static_cast<uint16_t>(at_ - r_.bytes_);
    r_.at_[t] = textStart_;
    r_.size_[t] = static_cast<uint16_t>(at - textStart_);
    textStart_ = at;
  }

  ExportedRecord& r_;
  char* at_;
  uint16_t textStart_ = 0;  ///< where the text being written starts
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

/// A record of any kind, its problems included.
void generalRecord(const char* record, ExportedRecordWriter& out, ExportedRecord& r) {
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

}  // namespace

void exportRecord(const char* record, int present, ExportedRecord& r) {
  r.problems.clear();
  if (present == kRecordBytes && ExportedRecordWriter(r).entryRecord(record)) return;
  if (present < kRecordBytes) {
    r.problems.push_back("partial record: " + std::to_string(present) + " of " +
                         std::to_string(kRecordBytes) + " bytes");
  }
  ExportedRecordWriter out(r);
  generalRecord(record, out, r);
}

ExportedRecord::Units ExportedRecord::textUnits(Text t) const {
  Units u;
  const bool number = t == kStart ? odometerStartIsNumber : t == kEnd ? odometerEndIsNumber : true;
  u.known = number && !text(t).empty() && decimalUnits(text(t), u.units);
  return u;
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
