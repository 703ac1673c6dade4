/*
 * Each test checks the quoted source text that the show functions give for a character or a
 * string, including the escapes they choose.
 */
#include "platform/show.hpp"

#include <gtest/gtest.h>

using namespace platform;

// Control characters are shown by their names, and other characters outside printable ASCII by
// their decimal code point, so 0xE9 is shown as \233 and 0xE000 as \57344.
TEST(Show, CharacterLiterals) {
  struct Case {
    char32_t c;
    const char* shown;
  } cases[] = {
      {U'a', "'a'"},     {U'\'', "'\\''"},   {U'"', "'\"'"},        {U'\\', "'\\\\'"},
      {0x7F, "'\\DEL'"}, {0x1F, "'\\US'"},   {0x00, "'\\NUL'"},     {U'\n', "'\\n'"},
      {0xE9, "'\\233'"}, {0xE000, "'\\57344'"}, {U' ', "' '"},
  };
  for (const auto& c : cases) EXPECT_EQ(showCharLiteral(c.c), c.shown);
}

// The \& separator is put in only where the next character would change how the escape reads: "1"
// after \233 would add a digit, and "H" after \SO would give \SOH. "I" after \SO needs none.
TEST(Show, StringLiteralsSeparateAmbiguousEscapes) {
  EXPECT_EQ(showStringLiteral(U"say \"hi\"\n"), "\"say \\\"hi\\\"\\n\"");
  EXPECT_EQ(showStringLiteral(U"'"), "\"'\"");
  EXPECT_EQ(showStringLiteral(U"\u00e91"), "\"\\233\\&1\"");
  EXPECT_EQ(showStringLiteral(U"\u000eH"), "\"\\SO\\&H\"");
  EXPECT_EQ(showStringLiteral(U"\u000eI"), "\"\\SOI\"");
  // UTF-8 bytes are decoded first, so the two bytes C3 A9 become the single character U+00E9 and
  // are shown as \233.
  EXPECT_EQ(showStringLiteral(std::string_view("caf\xC3\xA9")), "\"caf\\233\"");
}
