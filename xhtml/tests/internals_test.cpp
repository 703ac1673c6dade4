/*
 * Tests the core Html model. It covers conversion of strings, characters, lists, optionals and
 * caller-defined types into Html, and concatenation with | and nesting with <<. It also covers
 * repetition with stimes, the attribute constructors and their escaping, adding and changing
 * attributes on top-level tags, the field accessors of an element, and the text forms from show
 * and operator<<. Results are read through showHtmlFragment, through the top-level element count
 * from getHtmlElements, or through the raw text of a text element via textOf.
 */
#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "xhtml/internals.hpp"

namespace {

using namespace xhtml;

// Only top-level elements are counted, not nested ones.
std::size_t countElements(const Html& h) { return getHtmlElements(h).size(); }

// std::get throws bad_variant_access if the element is a tag, so this is used only where text is
// expected.
const std::string& textOf(const HtmlElement& e) { return std::get<HtmlString>(e).text; }

TEST(Conversion, StringsAndCharacters) {
  // A string is one escaped text element, or nothing when empty.
  EXPECT_EQ(countElements(toHtml("a<b")), 1u);
  // A std::string converts exactly as a literal does.
  EXPECT_EQ(textOf(getHtmlElements(toHtml(std::string("a<b")))[0]), "a&lt;b");
  EXPECT_TRUE(isNoHtml(toHtml("")));
  EXPECT_TRUE(isNoHtml(toHtml(std::u32string())));
  // A single character outside ASCII becomes a decimal character reference.
  EXPECT_EQ(textOf(getHtmlElements(toHtml(U'\u00e9'))[0]), "&#233;");
  EXPECT_EQ(textOf(getHtmlElements(toHtml(std::u32string(U"x\U0001F600")))[0]), "x&#128512;");
  // Code points XML cannot carry, surrogates and values beyond Unicode become U+FFFD.
  EXPECT_EQ(textOf(getHtmlElements(toHtml(std::u32string{0, 0x1F, 0xD800, 0xFFFF, 0x110000, U'\t', 0xFFFD}))[0]),
            "&#65533;&#65533;&#65533;&#65533;&#65533;\t&#65533;");
  // A list of characters is one text element, also when not stored contiguously.
  EXPECT_EQ(countElements(toHtml(std::vector<char32_t>{U'a', U'&'})), 1u);
  // A std::list of chars is not contiguous and still gives one escaped element.
  EXPECT_EQ(textOf(getHtmlElements(toHtml(std::list<char>{'a', '&'}))[0]), "a&amp;");
  EXPECT_FALSE(isNoHtml(toHtml("x")));
  // primHtml of an empty string is also no HTML, while non-empty primHtml text is kept unescaped.
  EXPECT_TRUE(isNoHtml(primHtml("")));
  EXPECT_EQ(textOf(getHtmlElements(primHtml("<raw>"))[0]), "<raw>");
}

TEST(Conversion, ListsAndOptionals) {
  // Lists of strings concatenate their elements; empty strings add nothing.
  std::vector<std::string> words = {"a", "", "b"};
  // The result is 2 elements, "a" and "b", because the empty string contributes nothing.
  EXPECT_EQ(countElements(toHtml(words)), 2u);
  std::vector<std::vector<std::string>> nested = {{"a", "b"}, {}, {"c"}};
  // Nested lists flatten in order, and the empty inner list adds nothing.
  EXPECT_EQ(showHtmlFragment(nested), "abc");
  EXPECT_EQ(showHtmlFragment(std::vector<Html>{itag("br"), toHtml("x")}), "<br />x");
  EXPECT_TRUE(isNoHtml(toHtml(std::optional<std::string>())));
  // A present optional converts its value, escaped.
  EXPECT_EQ(showHtmlFragment(std::optional<std::string>("&")), "&amp;");
  EXPECT_EQ(showHtmlFragment(concatHtml(std::vector<std::string>{"1", "2"})), "12");
}

// A plain struct with no HTML conversion until ToHtml is specialised for it below.
struct Point {
  int x, y;
};

}  // namespace

// A type of the caller's own joins the conversion interface by specialisation.
template <>
struct xhtml::ToHtml<Point> {
  // primHtml is used, so the text is written unescaped; digits, commas and parentheses need no
  // escaping.
  static Html toHtml(const Point& p) { return primHtml("(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"); }
};

namespace {

TEST(Conversion, CustomisationPoint) {
  // The HTML concept holds once ToHtml is specialised, and fails for int, which has no
  // specialisation.
  static_assert(HTML<Point>);
  static_assert(!HTML<int>);
  // A vector of Point converts element by element through the specialisation.
  EXPECT_EQ(showHtmlFragment(std::vector<Point>{{1, 2}, {3, 4}}), "(1,2)(3,4)");
  EXPECT_EQ(showHtmlFragment(tag("p") << Point{5, 6}), "<p>(5,6)</p>");
}

TEST(Concatenation, OrderAndEmptiness) {
  // The plain "b" on the right of | is converted to text.
  Html h = toHtml("a") | itag("hr") | "b";
  EXPECT_EQ(showHtmlFragment(h), "a<hr />b");
  // Concatenation stays flat, giving three top-level elements.
  EXPECT_EQ(countElements(h), 3u);
  // Concatenating nothing with nothing stays empty.
  EXPECT_TRUE(isNoHtml(noHtml | noHtml));
  EXPECT_EQ(showHtmlFragment(std::string("x") | noHtml), "x");
}

// Whether `a << b << c` compiles: C++ would group it as `(a << b) << c`.
template <class A, class B, class C>
concept NestsLeftToRight = requires(const A& a, const B& b, const C& c) { a << b << c; };

TEST(Concatenation, GroupsLooserThanNesting) {
  // The br goes beside the li, not into it.
  EXPECT_EQ(showHtmlFragment(tag("ul") << (tag("li") << "a" | itag("br"))), "<ul><li>a</li><br /></ul>");
  // C++ gives << higher precedence than |, so this parses as (p << x) | y | (b << z).
  EXPECT_EQ(showHtmlFragment(tag("p") << "x" | "y" | tag("b") << "z"), "<p>x</p>y<b>z</b>");
  // Chained nesting such as a << b << c is rejected at compile time, because (a << b) yields a
  // value that cannot take further content.
  static_assert(!NestsLeftToRight<HtmlBuilder, HtmlBuilder, std::string>);
  static_assert(!NestsLeftToRight<Element, Html, const char*>);
  static_assert(!NestsLeftToRight<HtmlBuilder, std::string, std::string>);
}

TEST(Concatenation, Stimes) {
  EXPECT_EQ(showHtmlFragment(stimes(3, toHtml("ab"))), "ababab");
  // The multiplier may be any integer type.
  EXPECT_EQ(countElements(stimes(std::uint8_t{7}, itag("br"))), 7u);
  // A count of 100003 yields that many top-level elements.
  EXPECT_EQ(countElements(stimes(100003LL, toHtml("x"))), 100003u);
  // Zero and negative counts both throw invalid_argument with the same message.
  for (int n : {0, -1}) {
    try {
      (void)stimes(n, toHtml("x"));
      // Reached only if stimes returned instead of throwing.
      FAIL() << n;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "stimes: positive multiplier expected");
    }
  }
}

TEST(Attributes, Constructors) {
  // An empty attribute repeats its name as its value, as in checked="checked".
  EXPECT_EQ(emptyAttr("checked"), (HtmlAttr{"checked", "checked"}));
  EXPECT_EQ(intAttr("n", -5).value, "-5");
  // The most negative 64-bit value is written in full.
  EXPECT_EQ(intAttr("n", INT64_MIN).value, "-9223372036854775808");
  // strAttr escapes its value, including é to &#233;.
  EXPECT_EQ(strAttr("t", "a\"b<\xc3\xa9").value, "a&quot;b&lt;&#233;");
  EXPECT_EQ(htmlAttrPair(strAttr("k", "v")), std::make_pair(std::string("k"), std::string("v")));
}

TEST(Attributes, HtmlAttrEscapesTheMarkup) {
  // The rendered markup holds quotes, which would end the attribute early, and line
  // breaks, which a parser would read back as spaces.
  HtmlAttr a = htmlAttr("title", tag("b")[{strAttr("class", "x")}] << "&");
  // The b tag is rendered in the indenting form, so its breaks become &#10;. The & already written
  // as &amp; is escaped again to &amp;amp;.
  EXPECT_EQ(a.value, "&lt;b class=&quot;x&quot;&#10;&gt;&amp;amp;&lt;/b&#10;&gt;");
  // rfind with start 0 tests for a prefix.
  EXPECT_EQ(showHtmlFragment(itag("img")[{a}]).rfind("<img title=\"&lt;b class=&quot;x&quot;&#10;&gt;", 0), 0u);
}

TEST(Attributes, AddToTopLevelTagsOnly) {
  Html inner = tag("i", toHtml("x"));
  Html forest = toHtml("text") | tag("b", inner) | itag("br");
  // [] adds to the top-level b and br only, not to the text or the nested i.
  Html once = forest[{strAttr("a", "1")}];
  // Added attributes append after existing ones, and duplicate names are kept in order.
  Html twice = once[{strAttr("b", "2"), strAttr("a", "3")}];
  EXPECT_EQ(showHtmlFragment(twice), "text<b a=\"1\" b=\"2\" a=\"3\"><i>x</i></b><br a=\"1\" b=\"2\" a=\"3\" />");
  // The original value is unchanged.
  EXPECT_EQ(showHtmlFragment(forest), "text<b><i>x</i></b><br />");
}

TEST(Attributes, ChangeTopLevelTagsOnly) {
  Html h = tag("b", itag("br")[{strAttr("x", "1")}])[{strAttr("y", "2")}] | toHtml("t");
  auto drop = [](std::vector<HtmlAttr>) { return std::vector<HtmlAttr>{}; };
  // changeAttrs rewrites only the top-level b; the br inside it keeps x.
  EXPECT_EQ(showHtmlFragment(changeAttrs(h, drop)), "<b><br x=\"1\" /></b>t");
  auto reverse = [](std::vector<HtmlAttr> as) { return std::vector<HtmlAttr>(as.rbegin(), as.rend()); };
  EXPECT_EQ(showHtmlFragment(changeAttrs(tag("p")[{strAttr("a", "1"), strAttr("b", "2")}], reverse) << "x"),
            "<p b=\"2\" a=\"1\">x</p>");
}

TEST(ElementFunctions, AttributesBeforeContent) {
  // Successive [] calls append in order.
  HtmlBuilder b = tag("td")[{intAttr("colspan", 2)}][{strAttr("align", "left")}];
  EXPECT_EQ(showHtmlFragment(b << "x"), "<td colspan=\"2\" align=\"left\">x</td>");
  // Calling the builder with noHtml gives an empty td with an end tag, since td is not a
  // self-closing name.
  EXPECT_EQ(showHtmlFragment(b(noHtml)), "<td colspan=\"2\" align=\"left\"></td>");
  // A function of the caller's own: `!` and changeAttrs apply to what it returns.
  HtmlFunction twoCells = [](Html h) { return tag("td", h) | tag("td", h); };
  // [] on a caller's function applies to every top-level tag of the function's result.
  EXPECT_EQ(showHtmlFragment(twoCells[{strAttr("c", "1")}] << "x"), "<td c=\"1\">x</td><td c=\"1\">x</td>");
  auto add = [](std::vector<HtmlAttr> as) {
    as.push_back(emptyAttr("z"));
    return as;
  };
  EXPECT_EQ(showHtmlFragment(changeAttrs(twoCells, add) << "y"), "<td z=\"z\">y</td><td z=\"z\">y</td>");
}

TEST(Fields, TagFieldsAndTheirFailureOnText) {
  HtmlElement t = getHtmlElements(tag("p")[{strAttr("a", "1")}] << "x")[0];
  EXPECT_EQ(markupTag(t), "p");
  EXPECT_EQ(markupAttrs(t).size(), 1u);
  EXPECT_EQ(showHtmlFragment(markupContent(t)), "x");
  HtmlElement s = HtmlString{"x"};
  // Unary + turns each captureless lambda into a function pointer, so the list has one element
  // type.
  for (auto field : {+[](const HtmlElement& e) { (void)markupTag(e); },
                     +[](const HtmlElement& e) { (void)markupAttrs(e); },
                     +[](const HtmlElement& e) { (void)markupContent(e); }}) {
    // Each accessor throws RecordFieldError when given a text element.
    EXPECT_THROW(field(s), RecordFieldError);
  }
  try {
    (void)markupContent(s);
  } catch (const RecordFieldError& e) {
    // The error message names the accessor that failed.
    EXPECT_NE(std::string(e.what()).find("markupContent"), std::string::npos);
  }
}

TEST(TextForms, HtmlAndAttributes) {
  Html h = tag("p", toHtml("x"));
  // show uses the indenting renderer, hence the breaks before each >.
  EXPECT_EQ(show(h), "<p\n>x</p\n>");
  EXPECT_EQ(showsPrec(11, h), show(h));
  EXPECT_EQ(show(std::vector<Html>{h, toHtml("y")}), "<p\n>x</p\n>y");
  EXPECT_EQ(show(strAttr("a", "q\"")), "a=\"q&quot;\"");
  // A value built directly is shown as a string literal: the quote is backslash-escaped and the
  // newline becomes \n.
  EXPECT_EQ(show(HtmlAttr{"a", "q\"\n"}), "a=\"q\\\"\\n\"");
  // The list is bracketed, with commas and no spaces.
  EXPECT_EQ(show(std::vector<HtmlAttr>{{"a", "1"}, {"b", "2"}}), "[a=\"1\",b=\"2\"]");
  EXPECT_EQ(show(std::vector<HtmlAttr>{}), "[]");
  std::ostringstream os;
  // operator<< writes the same text as show, with nothing between items.
  os << h << HtmlAttr{"k", "v"};
  EXPECT_EQ(os.str(), "<p\n>x</p\n>k=\"v\"");
}

}  // namespace
