// CSV fields and JSON strings: quoting, escapes and bytes that are not UTF-8; column widths.
#include "export/text_formats.h"

#include <gtest/gtest.h>

namespace trek {
namespace {

using namespace std::string_literals;

TEST(TextFormats, CsvQuotesOnlyWhatNeedsIt) {
  const struct {
    std::string text;
    const char* field;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"Caf\u00e9 'x'", "Caf\u00e9 'x'"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"line\r\nend", "\"line\r\nend\""},
      {"lf\n", "\"lf\n\""},
  };
  for (const auto& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

TEST(TextFormats, JsonEscapesAndKeepsUtf8) {
  const struct {
    std::string text;
    const char* json;
  } cases[] = {
      {"", "\"\""},
      {"Bob's \"Diner\" \\ /", "\"Bob's \\\"Diner\\\" \\\\ /\""},
      {"tab\tnl\n\x01\x7f"s, "\"tab\\u0009nl\\u000a\\u0001\x7f\""},
      {"\0"s, "\"\\u0000\""},
      {"\u00e9\u2554\U0001F697", "\"\u00e9\u2554\U0001F697\""},
      // Not UTF-8: a lone continuation byte, a cut sequence, an overlong form,
      // a surrogate, a code past U+10FFFF.
      {"a\x80z", "\"a\uFFFDz\""},
      {"\xE2\x95", "\"\uFFFD\uFFFD\""},
      {"\xC0\xAF", "\"\uFFFD\uFFFD\""},
      {"\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
      {"\xF4\x90\x80\x80", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonString(c.text), c.json) << c.text;
}

// Texts are looked at eight bytes at a time: each character that needs quotes or an escape
// is found wherever it stands in a text of any length, and only there.
TEST(TextFormats, QuotesAndEscapesWhereverTheCharacterStands) {
  const struct {
    char c;
    bool csvQuotes;
    const char* json;  // the character in a JSON string
  } cases[] = {
      {',', true, ","},           {'"', true, "\\\""},     {'\r', true, "\\u000d"},
      {'\n', true, "\\u000a"},    {'\\', false, "\\\\"},   {'\t', false, "\\u0009"},
      {'\x01', false, "\\u0001"}, {'\x7f', false, "\x7f"}, {'\'', false, "'"},
  };
  for (const auto& c : cases) {
    for (size_t size = 1; size <= 24; ++size) {
      for (size_t at = 0; at < size; ++at) {
        std::string text(size, 'x');
        text[at] = c.c;
        std::string doubled = text;
        if (c.c == '"') doubled.insert(at, 1, '"');
        EXPECT_EQ(csvField(text), c.csvQuotes ? "\"" + doubled + "\"" : text)
            << int(c.c) << " at " << at << " of " << size;
        EXPECT_EQ(jsonString(text),
                  "\"" + std::string(at, 'x') + c.json + std::string(size - at - 1, 'x') + "\"")
            << int(c.c) << " at " << at << " of " << size;
      }
      const std::string plain(size, 'x');
      EXPECT_EQ(csvField(plain), plain);
      EXPECT_EQ(jsonString(plain), "\"" + plain + "\"");
    }
  }
}

TEST(TextFormats, CharactersOfUtf8TextForColumnWidths) {
  EXPECT_EQ(characterCount(""), 0u);
  EXPECT_EQ(characterCount("Caf\xC3\xA9 M\xC3\xBCnchen"), 12u);
  EXPECT_EQ(characterCount("\xE2\x95\x94\xF0\x9F\x9A\x97"), 2u);
}

}  // namespace
}  // namespace trek
