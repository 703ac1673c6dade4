#include <gtest/gtest.h>

#include <random>
#include <string>

#include "xhtml/internals.hpp"

namespace {

using xhtml::stringToHtmlString;

TEST(Escape, CharacterTable) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"<>&\"'", "&lt;&gt;&amp;&quot;'"},
      {"&lt;", "&amp;lt;"},                      // no protection against double escaping
      {"\x7f\t\n", "\x7f\t\n"},                  // DEL, TAB and LF pass
      {std::string("a\0b\x01\x0b\x0c\x1f", 7), "a&#65533;b&#65533;&#65533;&#65533;&#65533;"},  // not XML
      {"\xef\xbf\xbe\xef\xbf\xbf", "&#65533;&#65533;"},  // U+FFFE and U+FFFF are not XML either
      {"\xef\xbf\xbd\xef\xbf\xbc", "&#65533;&#65532;"},  // U+FFFD and U+FFFC are
      {"a\r\nb\r", "a&#13;\nb&#13;"},              // a parser would drop CR from text
      {"\xc2\x80", "&#128;"},                    // U+0080, the first escaped code point
      {"caf\xc3\xa9", "caf&#233;"},
      {"\xe2\x82\xac", "&#8364;"},
      {"\xf0\x9f\x98\x80", "&#128512;"},         // beyond 16 bits: the full code point
      {"a\xff" "b", "a&#65533;b"},               // an undecodable byte counts as U+FFFD
      {"\xe2\x82", "&#65533;&#65533;"},          // a cut sequence: one U+FFFD per byte
  };
  for (const Case& c : cases) EXPECT_EQ(stringToHtmlString(c.in), c.out) << c.in;
}

// The fast path works on 64-byte blocks while 128 bytes remain: escapes at every offset,
// across block edges and across the switch to the byte loop, must come out exactly as a
// byte-by-byte loop writes them.
std::string escapeByteByByte(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else if (c == '\xc3') out += "&#" + std::to_string(0xC0 + (s[++i] & 0x3F)) + ";";  // only U+00C0..U+00FF below
    else if (c == '\xef') out += (i += 2, "&#65533;");  // only U+FFFE and U+FFFF below
    else if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') out += "&#65533;";
    else out += c;
  }
  return out;
}

TEST(Escape, AgreesWithByteLoopAtEveryOffset) {
  for (std::size_t len = 0; len < 200; len += (len < 140 ? 1 : 7)) {
    for (std::size_t at = 0; at + 1 < len; ++at) {
      for (const char* special : {"<", ">", "&", "\"", "\xc3\xa9", "\x01", "\x1f", "\xef\xbf\xbf"}) {
        std::string s(len, 'x');
        s.replace(at, std::string_view(special).size(), special);
        EXPECT_EQ(stringToHtmlString(s), escapeByteByByte(s)) << len << " " << at;
      }
    }
  }
  std::mt19937 rng(7);
  std::string big;
  const char* alphabet[] = {"a", "b", " ", "<", ">", "&", "\"", "'", "\xc3\x80", "\xc3\xbf", "\x02", "\xef\xbf\xbe"};
  for (int i = 0; i < 100000; ++i) big += alphabet[rng() % 12];
  EXPECT_EQ(stringToHtmlString(big), escapeByteByByte(big));
}

TEST(Escape, AttributeValuesKeepTabsAndLineBreaks) {
  // A parser turns TAB, LF and CR in attribute values into spaces unless they are
  // character references; the other control characters are not XML at all.
  EXPECT_EQ(xhtml::strAttr("v", "a\tb\nc\rd\x01<\"").value, "a&#9;b&#10;c&#13;d&#65533;&lt;&quot;");
  // Through the 64-byte blocks as well as the byte loop.
  std::string longValue(300, 'x');
  for (std::size_t i = 0; i < longValue.size(); i += 37) longValue[i] = "\t\n\r"[i % 3];
  std::string expected;
  for (char c : longValue) expected += c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : c == '\r' ? "&#13;" : std::string(1, c);
  EXPECT_EQ(xhtml::strAttr("v", longValue).value, expected);
}

TEST(Escape, AppendKeepsWhatIsThere) {
  std::string out = "<b>";
  xhtml::appendHtmlString(out, "x&y");
  EXPECT_EQ(out, "<b>x&amp;y");
}

}  // namespace
