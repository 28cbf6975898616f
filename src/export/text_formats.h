// Fields of CSV and strings of JSON, for what the export and the summary write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trek {

/// A CSV field: quoted, with its quotes doubled, when it holds a comma, a
/// quote, a CR or an LF; otherwise as it is.
std::string csvField(std::string_view text);

/// Whether a spreadsheet would take a text cell for a formula or a command:
/// it starts with =, +, -, @, a tab or a carriage return.
bool startsLikeFormula(std::string_view text);

/// A CSV field for a text cell that a spreadsheet cannot run: a text that
/// starts like a formula gets a leading apostrophe and is quoted. With raw
/// true, the exact text, as csvField writes it.
std::string csvTextField(std::string_view text, bool raw);

/// The characters of UTF-8 text, for the widths of columns.
size_t characterCount(std::string_view text);

/// A JSON string of UTF-8 text, quotes included: quotes, backslashes and
/// control characters escaped; bytes that are not UTF-8 as U+FFFD.
std::string jsonString(std::string_view text);

/// Whether csvTextField gives a text a leading apostrophe (and quotes it).
bool csvTextGetsApostrophe(std::string_view text, bool raw);

/// The same, written at out, which has room for csvRoom or jsonRoom bytes;
/// each returns the end of what it wrote.
constexpr size_t csvRoom(size_t textSize) { return 2 * textSize + 3; }
constexpr size_t jsonRoom(size_t textSize) { return 6 * textSize + 2; }
char* putCsvField(char* out, std::string_view text);
/// A CSV text field between quotes, as csvTextField writes a text that needs
/// them: apostrophe before it when csvTextGetsApostrophe, its quotes doubled
/// when it has any.
char* putCsvQuoted(char* out, std::string_view text, bool apostrophe, bool hasQuotes);
char* putCsvTextField(char* out, std::string_view text, bool raw);
char* putJsonString(char* out, std::string_view text);
/// The inside of the JSON string of UTF-8 text without control codes: its
/// quotes and backslashes escaped, all else as it is; room as jsonRoom.
char* putJsonEscapedQuotes(char* out, std::string_view text);

}  // namespace trek
