/*
 * The tests check the Unicode character predicates and mappings against chosen code points,
 * including surrogates, private use and values past U+10FFFF.
 */
#include "platform/unicode.hpp"

#include <gtest/gtest.h>

using namespace platform;

// Both the noncharacter U+10FFFF and 0x110000, which lies outside the code space, are reported as
// NotAssigned instead of causing an error.
TEST(Unicode, GeneralCategoryOfSamples) {
  EXPECT_EQ(generalCategory(U'A'), GeneralCategory::UppercaseLetter);
  EXPECT_EQ(generalCategory(U'a'), GeneralCategory::LowercaseLetter);
  EXPECT_EQ(generalCategory(0x0301), GeneralCategory::NonSpacingMark);
  EXPECT_EQ(generalCategory(0x0903), GeneralCategory::SpacingCombiningMark);
  EXPECT_EQ(generalCategory(U'5'), GeneralCategory::DecimalNumber);
  EXPECT_EQ(generalCategory(U'_'), GeneralCategory::ConnectorPunctuation);
  EXPECT_EQ(generalCategory(U' '), GeneralCategory::Space);
  EXPECT_EQ(generalCategory(0x2028), GeneralCategory::LineSeparator);
  EXPECT_EQ(generalCategory(0x0007), GeneralCategory::Control);
  EXPECT_EQ(generalCategory(0x00AD), GeneralCategory::Format);
  EXPECT_EQ(generalCategory(0xD800), GeneralCategory::Surrogate);
  EXPECT_EQ(generalCategory(0xE000), GeneralCategory::PrivateUse);
  EXPECT_EQ(generalCategory(0x10FFFF), GeneralCategory::NotAssigned);
  EXPECT_EQ(generalCategory(0x110000), GeneralCategory::NotAssigned);
}

// Printability allows combining marks but rejects controls, private use and unassigned code
// points. isSpace accepts the five ASCII whitespace controls and Space category characters such as
// U+00A0 and U+3000, but rejects U+0085 and the line and paragraph separators.
TEST(Unicode, DesignPredicates) {
  EXPECT_TRUE(isPrintable(U' '));
  EXPECT_TRUE(isPrintable(0x0301));
  EXPECT_FALSE(isPrintable(0x7F));
  EXPECT_FALSE(isPrintable(0xE000));
  EXPECT_FALSE(isPrintable(0x10FFFE));

  for (char32_t c : {U'\t', U'\n', char32_t(0x0B), char32_t(0x0C), U'\r', U' ', char32_t(0xA0), char32_t(0x3000)})
    EXPECT_TRUE(isSpace(c)) << std::hex << unsigned(c);
  for (char32_t c : {char32_t(0x85), char32_t(0x2028), char32_t(0x2029), U'x'}) EXPECT_FALSE(isSpace(c));

  // Any letter or number category passes, letter numbers and other numbers included, while
  // connector punctuation and marks fail.
  EXPECT_TRUE(isAlphaNum(U'z'));
  EXPECT_TRUE(isAlphaNum(0x2167));  // roman numeral eight, a letter number
  EXPECT_TRUE(isAlphaNum(0x00B2));  // superscript two, another number
  EXPECT_FALSE(isAlphaNum(U'_'));
  EXPECT_FALSE(isAlphaNum(0x0301));

  EXPECT_TRUE(isNonSpacingMark(0x0301));
  EXPECT_FALSE(isNonSpacingMark(0x0903));
}

// Each mapping is one to one and leaves a character unchanged when it has no single counterpart. ß
// would uppercase to two letters, so it stays as it is. Title case differs from upper case for
// U+01C6, which maps to U+01C5 rather than U+01C4.
TEST(Unicode, SimpleCaseMapping) {
  EXPECT_EQ(toUpper(U'a'), U'A');
  EXPECT_EQ(toLower(U'Ä'), U'ä');
  EXPECT_EQ(toUpper(U'ß'), U'ß');  // no one-to-one mapping
  EXPECT_EQ(toTitle(0x01C6), char32_t(0x01C5));
  EXPECT_EQ(toLower(0xD800), char32_t(0xD800));
  EXPECT_EQ(toUpper(0x110000), char32_t(0x110000));
}
