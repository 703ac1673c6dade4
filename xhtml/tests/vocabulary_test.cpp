/*
 * Checks the X-macro vocabulary lists. It counts their entries and checks that every element and
 * attribute renders its name with the right tag form and value kind. It also checks the
 * identifiers whose names differ from what they write, and that the Strict, Transitional and
 * Frameset namespaces expose the same objects for shared names. Every element test reaches the
 * names through `frameset`, which sees all three sets.
 */
#include <gtest/gtest.h>

#include <string>

#include "xhtml/frameset.hpp"

namespace {

using namespace xhtml;


TEST(Vocabulary, Sizes) {
// `C` turns each entry into +1, and `N` drops it, so `0 +1 +1 ...` counts only the kinds given
// `C`. For example, `(N, C)` counts just the empty elements, and `(N, C, N)` counts just the
// integer attributes.
#define C(...) +1
#define N(...)
  EXPECT_EQ(0 XHTML_STRICT_ELEMENTS(C, C), 77);
  EXPECT_EQ(0 XHTML_STRICT_ELEMENTS(N, C), 8);
  EXPECT_EQ(0 XHTML_STRICT_ATTRIBUTES(C, C, C), 48);
  EXPECT_EQ(0 XHTML_STRICT_ATTRIBUTES(N, C, N), 6);
  EXPECT_EQ(0 XHTML_STRICT_ATTRIBUTES(N, N, C), 6);
  EXPECT_EQ(0 XHTML_TRANSITIONAL_ELEMENTS(C, C), 10);
  EXPECT_EQ(0 XHTML_TRANSITIONAL_ATTRIBUTES(C, C, C), 18);
  EXPECT_EQ(0 XHTML_TRANSITIONAL_COLOURS(C), 16);
  EXPECT_EQ(0 XHTML_FRAMESET_ELEMENTS(C, C), 3);
  EXPECT_EQ(0 XHTML_FRAMESET_ATTRIBUTES(C, C, C), 5);
#undef C
#undef N
}

// Every element writes its name: those with content as start and end tag, the empty
// ones (all in the self-closing list) as one self-closing tag.
TEST(Vocabulary, EveryElementWritesItsName) {
// The expected tags are built by joining string literals around the element's written name.
#define WITH_CONTENT(id, name) EXPECT_EQ(showHtmlFragment(frameset::id << "x"), "<" name ">x</" name ">");
#define EMPTY(id, name) EXPECT_EQ(showHtmlFragment(frameset::id), "<" name " />");
  XHTML_STRICT_ELEMENTS(WITH_CONTENT, EMPTY)
  XHTML_TRANSITIONAL_ELEMENTS(WITH_CONTENT, EMPTY)
  XHTML_FRAMESET_ELEMENTS(WITH_CONTENT, EMPTY)
#undef WITH_CONTENT
#undef EMPTY
}

TEST(Vocabulary, EveryAttributeWritesItsNameAndKind) {
// String attributes escape `&`, integers are written in decimal including the sign, and a boolean
// attribute's value is its own name. Colours compare equal to their identifier spelled as a
// string.
#define STRING(id, name) EXPECT_EQ(frameset::id("a&b"), (HtmlAttr{name, "a&amp;b"}));
#define INT(id, name) EXPECT_EQ(frameset::id(-7), (HtmlAttr{name, "-7"}));
#define BOOL(id, name) EXPECT_EQ(frameset::id, (HtmlAttr{name, name}));
  XHTML_STRICT_ATTRIBUTES(STRING, INT, BOOL)
  XHTML_TRANSITIONAL_ATTRIBUTES(STRING, INT, BOOL)
  XHTML_FRAMESET_ATTRIBUTES(STRING, INT, BOOL)
#undef STRING
#undef INT
#undef BOOL
#define COLOUR(id) EXPECT_EQ(frameset::id, #id);
  XHTML_TRANSITIONAL_COLOURS(COLOUR)
#undef COLOUR
}

TEST(Vocabulary, NamesThatDifferFromWhatTheyWrite) {
  using namespace xhtml::strict;
  EXPECT_EQ(showHtmlFragment(anchor[{href("u")}] << "a"), "<a href=\"u\">a</a>");
  EXPECT_EQ(showHtmlFragment(thetitle << "t"), "<title>t</title>");
  EXPECT_EQ(title("t").name, "title");
  EXPECT_EQ(showHtmlFragment(style << "s"), "<style>s</style>");
  EXPECT_EQ(thestyle("a\"b"), (HtmlAttr{"style", "a&quot;b"}));
  EXPECT_EQ(showHtmlFragment(thebase), "<base />");
  EXPECT_EQ(base("b").name, "base");
  EXPECT_EQ(httpequiv("x").name, "http-equiv");
  EXPECT_EQ(identifier("x").name, "id");
  EXPECT_EQ(width("100%").value, "100%");
  EXPECT_EQ(colspan(2).value, "2");
  EXPECT_EQ(showHtmlFragment(image[{src("a.png"), alt("")}]), "<img src=\"a.png\" alt=\"\" />");
}

// `link` with empty content self-closes but with text gets an end tag, while `div` with empty
// content never self-closes.
TEST(Vocabulary, SelfClosingFollowsTheNameNotTheKind) {
  using namespace xhtml::frameset;
  EXPECT_EQ(showHtmlFragment(br[{theclass("c")}]), "<br class=\"c\" />");
  EXPECT_EQ(showHtmlFragment(thelink(noHtml)), "<link />");
  EXPECT_EQ(showHtmlFragment(thelink << "x"), "<link>x</link>");
  EXPECT_EQ(showHtmlFragment(thediv(noHtml)), "<div></div>");
  EXPECT_EQ(showHtmlFragment(frame(noHtml)), "<frame />");
  EXPECT_EQ(showHtmlFragment(option[{selected}] << "o"), "<option selected=\"selected\">o</option>");
  EXPECT_EQ(showHtmlFragment(body[{bgcolor(aqua)}] << noHtml), "<body bgcolor=\"aqua\"></body>");
}

TEST(Vocabulary, EachDocumentTypeSeesItsOwnSetAndTheOnesItExtends) {
  // Names shared between the namespaces are the same entity.
  EXPECT_EQ(&transitional::table, &strict::table);
  EXPECT_EQ(&frameset::br, &strict::br);
  EXPECT_EQ(&frameset::center, &transitional::center);
  Html page = frameset::frameset[{frameset::cols("50%,*")}]
              << ((frameset::frame[{frameset::src("a.html"), frameset::frameborder(0)}] << noHtml) |
                  (frameset::noframes << (frameset::paragraph << "none")));
  // `showHtml` writes the document type and then the root `html` with the XHTML namespace around
  // the content.
  EXPECT_EQ(frameset::showHtml(page), std::string(frameset::docType) +
                                          "<html xmlns=\"http://www.w3.org/1999/xhtml\"><frameset cols=\"50%,*\">"
                                          "<frame src=\"a.html\" frameborder=\"0\" /><noframes><p>none</p></noframes>"
                                          "</frameset></html>");
}

}  // namespace
