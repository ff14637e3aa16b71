/*
 * Checks how text from data files is cut and escaped for messages, and how the JSON reader turns
 * syntax errors, numbers out of range and deep nesting into a line, a column and a message.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/data/reading.h"

using namespace gc;

TEST(Reading, QuotesAreShortWholeCharactersAndPrintable) {
  const std::string e = "\xC3\xA9";  // é: two bytes
  struct Case {
    std::string text, quoted;
  } cases[] = {
      {"Brush", "\"Brush\""},
      {std::string(48, 'a'), "\"" + std::string(48, 'a') + "\""},
      {std::string(49, 'a'), "\"" + std::string(48, 'a') + "...\" (49 bytes)"},
      // The cut would split the last é: it goes before it.
      {std::string(47, 'a') + e + "b", "\"" + std::string(47, 'a') + "...\" (50 bytes)"},
      {"tab\there\x1B[31m", "\"tab\\x09here\\x1B[31m\""},
  };
  // The limit is 48 bytes, not characters. Text of exactly 48 stays whole, and the count in
  // brackets is the length before the cut: 47 + 2 + 1 = 50 for the case with é.
  for (const Case& c : cases) EXPECT_EQ(shortQuote(c.text), c.quoted) << c.text;
  EXPECT_EQ(shortened(std::string(100, 'z')), std::string(48, 'z') + "... (100 bytes)");
}

TEST(Reading, JsonFaultsSayWhereAndNeverThrow) {
  struct Case {
    std::string text;
    size_t line, column;
    std::string message;  // its start
  } cases[] = {
      {"{\"a\": 1,\n \"b\": }", 2, 7, "syntax error: unexpected '}'"},
      {"[1, 2e400]", 1, 5, "number out of range: \"2e400\""},
      {"[[[[1]]]]", 1, 4, "nested more than 3 levels deep"},
      {"\"unclosed", 1, 10, "syntax error: "},
  };
  for (const Case& c : cases) {
    nlohmann::json out;
    JsonError e;
    // The last argument is the nesting limit, so "[[[[1]]]]" fails at its fourth bracket, column
    // 4.
    EXPECT_FALSE(parseJson(c.text, out, e, 3)) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_EQ(e.column, c.column) << c.text;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(e.message.rfind(c.message, 0), 0u) << c.text << ": " << e.message;
  }
  nlohmann::json out;
  JsonError e;
  EXPECT_TRUE(parseJson("{\"a\": [[\"]]]\"]]}", out, e, 3));  // brackets in a string do not count
  EXPECT_EQ(out["a"][0][0], "]]]");
}
