/*
 * The tests check UTF-8 encoding, one-shot decoding and a streaming decoder that can hold a
 * partial sequence between pieces of input.
 */
#include "platform/utf8.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace {
constexpr char32_t R = kReplacementChar;
}

// All four encoded lengths are covered, one to four bytes. A surrogate, or a value past U+10FFFF,
// is encoded as the replacement character EF BF BD.
TEST(Utf8, EncodesEveryLength) {
  EXPECT_EQ(toUtf8(U"a\u00e9\u20ac\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(toUtf8(char32_t(0xD800)), "\xEF\xBF\xBD");
  EXPECT_EQ(toUtf8(char32_t(0x110000)), "\xEF\xBF\xBD");
}

// Every byte that is not part of a valid sequence becomes one replacement character. An overlong
// form, an encoded surrogate or a value past U+10FFFF therefore gives as many replacements as it
// has bytes, for example four for F4 90 80 80.
TEST(Utf8, DecodeGivesOneReplacementPerBadByte) {
  struct Case {
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"", U""},
      {"plain", U"plain"},
      {"\xC3\xA9", U"\u00e9"},
      {"\xFF", {R}},
      {"a\x80" "b", {U'a', R, U'b'}},
      {"\xE2\x82", {R, R}},              // truncated at the end
      {"\xE2\x82" "A", {R, R, U'A'}},    // truncated before another character
      {"\xC0\xAF", {R, R}},              // overlong
      {"\xED\xA0\x80", {R, R, R}},       // surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // above U+10FFFF
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.chars) << testing::PrintToString(c.bytes);
}

// Cutting at every offset from 0 to the full length splits each multibyte sequence at each of its
// inner points, and the result must always match decoding the whole string at once.
TEST(Utf8, StreamingDecoderJoinsSequencesSplitAcrossPieces) {
  std::string all = "x\xE2\x82\xAC\xF0\x9F\x98\x80y\xFFz";
  for (std::size_t cut = 0; cut <= all.size(); ++cut) {
    Utf8Decoder d;
    std::u32string out;
    d.feed(std::string_view(all).substr(0, cut), out);
    d.feed(std::string_view(all).substr(cut), out);
    d.finish(out);
    EXPECT_EQ(out, decodeUtf8(all)) << "cut at " << cut;
  }
}

// A lead byte alone is held back, not decoded. When a later piece breaks that sequence, the held
// bytes become replacements ahead of the new characters. finish turns a sequence still held at the
// end into one replacement per byte.
TEST(Utf8, StreamingDecoderRecoversFromABadHeldSequence) {
  Utf8Decoder d;
  std::u32string out;
  d.feed("\xE2", out);
  EXPECT_TRUE(d.hasPending());
  d.feed("\x82" "A", out);  // the held sequence breaks: two bad bytes, then 'A'
  EXPECT_EQ(out, (std::u32string{R, R, U'A'}));
  d.feed("\xF0\x9F", out);
  d.finish(out);
  EXPECT_EQ(out, (std::u32string{R, R, U'A', R, R}));
}
