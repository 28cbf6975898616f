// The CSV reader: fields, quotes, line ends and line numbers, and the rows that break the rules.
#include "export/csv_reader.h"

#include <gtest/gtest.h>

namespace trek {
namespace {

using Fields = std::vector<std::string>;

TEST(CsvReader, FieldsQuotesAndLineEnds) {
  const struct {
    const char* what;
    std::string text;
    std::vector<Fields> rows;
    std::vector<size_t> lines;
  } cases[] = {
      {"CR LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"LF, no end on the last line", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "date,x\n",
       {{"date", "x"}},
       {1}},
      {"a mark later is text", "a\n\xEF\xBB\xBF\n", {{"a"}, {"\xEF\xBB\xBF"}}, {1, 2}},
      {"empty fields", ",a,,\n", {{"", "a", "", ""}}, {1}},
      {"quoted comma and doubled quotes",
       "\"Acme, Inc.\",\"Bob's \"\"Diner\"\"\"\r\n",
       {{"Acme, Inc.", "Bob's \"Diner\""}},
       {1}},
      {"an empty quoted field", "\"\",x\n", {{"", "x"}}, {1}},
      {"line ends inside quotes count as lines",
       "\"two\r\nlines\",x\r\nnext,y\r\n",
       {{"two\r\nlines", "x"}, {"next", "y"}},
       {1, 3}},
      {"empty lines are left out", "\r\na\n\n\r\nb\n\n", {{"a"}, {"b"}}, {2, 5}},
      {"blanks are text", " a , b \n", {{" a ", " b "}}, {1}},
      {"bytes beyond ASCII as they are", "Caf\xC3\xA9,\xFF\n", {{"Caf\xC3\xA9", "\xFF"}}, {1}},
      {"nothing", "", {}, {}},
      {"only a mark", "\xEF\xBB\xBF", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CsvRow> rows = readCsvRows(c.text);
    // A wrong row count has to end the test here, since the loop below uses the index of a row
    // read to look into the expected rows and lines.
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].fields, c.rows[i]);
      EXPECT_EQ(rows[i].line, c.lines[i]);
      EXPECT_EQ(rows[i].error, "");
    }
  }
}

// Each text starts with one broken row. Where a second row is expected, it is a plain "ok", which
// shows that reading found its way back to a row start.
TEST(CsvReader, RowsThatBreakTheRulesKeepTheirErrorAndTheNextLineIsRead) {
  const struct {
    const char* what;
    std::string text;
    const char* error;  // of the first row
    size_t nextLine;    // the line of the row after it, 0 for none
  } cases[] = {
      {"quote inside", "ab\"c,d\nok\n", "a quote inside a field that does not start with one", 2},
      {"text after the closing quote", "\"ab\"c,d\nok\n", "text after the closing quote of a field",
       2},
      {"blank after the closing quote", "\"ab\" ,d\r\nok\r\n",
       "text after the closing quote of a field", 2},
      {"a lone CR", "a\rb\nok\n", "a CR that is not followed by an LF", 2},
      {"a lone CR after a quoted field", "\"a\"\rb\nok\n", "a CR that is not followed by an LF", 2},
      {"never closed", "x,\"open\nand on\n",
       "a quoted field that is not closed before the end of "
       "the file",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CsvRow> rows = readCsvRows(c.text);
    // Stops before rows[0] is read from an empty result.
    ASSERT_GE(rows.size(), 1u);
    EXPECT_EQ(rows[0].error, c.error);
    // The line is noted before the fields are read, so it stays 1 even for the unclosed quote,
    // which runs over two line ends.
    EXPECT_EQ(rows[0].line, 1u);
    if (c.nextLine == 0) {
      EXPECT_EQ(rows.size(), 1u);
    } else {
      // Exactly two rows: the rest of the broken line, such as c,d after the stray quote, must be
      // dropped and not come back as a row of its own.
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(rows[1].line, c.nextLine);
      EXPECT_EQ(rows[1].fields, Fields{"ok"});
      EXPECT_EQ(rows[1].error, "");
    }
  }
}

}  // namespace
}  // namespace trek
