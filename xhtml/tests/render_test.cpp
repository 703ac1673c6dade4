/*
 * Tests the three renderers and the document wrappers. The renderers are the compact form with no
 * added white space, the indenting form that puts each break inside a tag just before its >, and
 * the line-per-item form. It also checks which tags close themselves, the doctype lines of the
 * three front ends, the html root and its language attributes. Finally, it checks that very deep
 * or very long trees render and are released without deep recursion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "xhtml/frameset.hpp"
#include "xhtml/strict.hpp"
#include "xhtml/transitional.hpp"

namespace {

using namespace xhtml;

// Each test adds what follows the xmlns attribute in the html start tag.
const std::string kRoot = "<html xmlns=\"http://www.w3.org/1999/xhtml\"";

// A tag closes itself only when its name is in the self-closing list and its content is empty. br
// with content gets an end tag, span made by itag does not self-close, and the name match is
// case-sensitive, as BR shows.
TEST(SelfClosing, NameAndEmptyContentDecide) {
  struct Case {
    Html h;
    std::string compact;
  };
  const Case cases[] = {
      {tag("br", noHtml), "<br />"},
      {tag("br", toHtml("x")), "<br>x</br>"},
      {itag("span"), "<span></span>"},
      {itag("BR"), "<BR></BR>"},
      {tag("col", noHtml), "<col />"},
      {tag("col", toHtml("")), "<col />"},
      {tag("col", primHtml("")), "<col />"},
      {tag("col", primHtml("") | noHtml), "<col />"},
      {itag("param")[{strAttr("n", "v")}], "<param n=\"v\" />"},
  };
  for (const Case& c : cases) EXPECT_EQ(showHtmlFragment(c.h), c.compact);
  // Every listed name closes itself when built by itag.
  for (std::string_view name : validHtmlITags()) EXPECT_EQ(showHtmlFragment(itag(std::string(name))), "<" + std::string(name) + " />");
  EXPECT_EQ(validHtmlITags().size(), 13u);
}

TEST(TagWriters, BreakSitsInsideTheTag) {
  std::string out = "[";
  // The break string is written just before the tag's closing, so "\n  " followed by " />" gives
  // "\n   />". An empty break gives a plain <p>.
  renderTag(true, "img", {{"a", "1"}, {"b", "2"}}, "\n  ", out);
  renderTag(false, "p", {}, "", out);
  renderEndTag("p", "\n", out);
  // Both writers append to what out already holds.
  EXPECT_EQ(out, "[<img a=\"1\" b=\"2\"\n   /><p></p\n>");
}

TEST(Compact, NoWhiteSpaceAdded) {
  Html h = tag("body", tag("p", toHtml("a b")) | itag("hr") | primHtml("<!-- c -->"));
  EXPECT_EQ(showHtmlFragment(h), "<body><p>a b</p><hr /><!-- c --></body>");
  std::string out = "rest:";
  // showHtmlPrime appends one element's compact form to out.
  showHtmlPrime(getHtmlElements(h)[0], out);
  EXPECT_EQ(out, "rest:" + showHtmlFragment(h));
  EXPECT_EQ(showHtmlFragment(noHtml), "");
}

TEST(Indenting, BreaksCarryTheIndentation) {
  Html h = tag("body", tag("p", toHtml("hi")));
  // Children sit two deeper than their parent: body's break is "\n" at depth 0, and p's is "\n  "
  // at depth 2.
  EXPECT_EQ(renderHtmlFragment(h), "<body\n><p\n  >hi</p\n  ></body\n>");
  // Text carries no break; only tags do.
  EXPECT_EQ(renderHtmlFragment(toHtml("a") | itag("br")), "a<br\n />");
  // The break of depth n: a newline, n div 8 tabs, n mod 8 blanks (floor division).
  struct Case {
    std::int64_t depth;
    std::string brk;
  };
  // Depth 10 gives one tab and 2 blanks. Depth -3 floors to -1 tabs, which write nothing, and
  // leaves 5 blanks. Depth -8 leaves no tabs or blanks.
  const Case cases[] = {{0, "\n"},          {2, "\n  "},         {8, "\n\t"},        {10, "\n\t  "},
                        {16, "\n\t\t"},     {-3, "\n     "},     {-8, "\n"},        {15, "\n\t       "}};
  HtmlElement br = getHtmlElements(itag("br"))[0];
  for (const Case& c : cases) {
    std::string out;
    renderHtmlPrime(c.depth, br, out);
    EXPECT_EQ(out, "<br" + c.brk + " />") << c.depth;
  }
  // Children go two deeper than their parent, end tags at their own start tag's depth.
  std::string out;
  // ul at depth 6 gives six blanks; li at depth 8 gives one tab.
  renderHtmlPrime(6, getHtmlElements(tag("ul", tag("li", noHtml)))[0], out);
  EXPECT_EQ(out, "<ul\n      ><li\n\t></li\n\t></ul\n      >");
}

TEST(LinePerItem, IndentsEachItemThreeBlanksPerLevel) {
  Html h = tag("body", tag("p", toHtml("hi") | itag("br")) | toHtml("two\nlines"));
  // Each level adds three blanks, and text keeps its own newline, so "lines" starts unindented.
  EXPECT_EQ(prettyHtmlFragment(h), "<body>\n   <p>\n      hi\n      <br />\n   </p>\n   two\nlines\n</body>\n");
  // Newlines inside a tag are removed from its line; text keeps its own.
  Html withNewline = tag("a", noHtml)[{HtmlAttr{"title", "<b\n></b\n>"}}];
  // Each line comes back without its newline.
  std::vector<std::string> lines = prettyHtmlPrime(getHtmlElements(withNewline)[0]);
  ASSERT_EQ(lines.size(), 2u);
  // Newlines inside a tag are dropped from its line, even inside an attribute value.
  EXPECT_EQ(lines[0], "<a title=\"<b></b>\">");
  EXPECT_EQ(lines[1], "</a>");
  // Newlines in the tag name are dropped too.
  EXPECT_EQ(prettyHtmlPrime(getHtmlElements(tag("x\ny", noHtml))[0]), (std::vector<std::string>{"<xy>", "</xy>"}));
  EXPECT_EQ(prettyHtmlFragment(noHtml), "");
}

TEST(Documents, EmptyDocumentUnderEachRenderer) {
  // showHtml puts no newline after the doctype; renderHtml and prettyHtml do, and both end with
  // one.
  EXPECT_EQ(strict::showHtml(noHtml), std::string(strict::docType) + kRoot + "></html>");
  EXPECT_EQ(strict::renderHtml(noHtml), std::string(strict::docType) + "\n" + kRoot + "\n></html\n>\n");
  EXPECT_EQ(strict::prettyHtml(noHtml), std::string(strict::docType) + "\n" + kRoot + ">\n</html>\n");
}

TEST(Documents, DocTypeLines) {
  EXPECT_EQ(strict::docType,
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">");
  EXPECT_EQ(transitional::docType,
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
  EXPECT_EQ(frameset::docType,
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Frameset//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd\">");
  // The string argument becomes text content of the root.
  EXPECT_EQ(transitional::showHtml("x"), std::string(transitional::docType) + kRoot + ">x</html>");
  EXPECT_EQ(frameset::prettyHtml("x"), std::string(frameset::docType) + "\n" + kRoot + ">\n   x\n</html>\n");
  // mkHtml wraps the root without any doctype.
  EXPECT_EQ(showHtmlFragment(mkHtml("x")), kRoot + ">x</html>");
}

TEST(Documents, RenderWithLanguage) {
  // The language is escaped in both attributes, and the root's break comes after them.
  EXPECT_EQ(strict::renderHtmlWithLanguage("en\"x", "t"),
            std::string(strict::docType) + "\n" + kRoot + " lang=\"en&quot;x\" xml:lang=\"en&quot;x\"\n>t</html\n>\n");
}

// Nesting and concatenation far beyond what recursion could follow. The indenting and
// line-per-item forms grow with the square of the depth, so they are checked less deep.
TEST(Scale, DeepAndLongTrees) {
  constexpr int kDepth = 100000;
  auto nest = [](int depth) {
    Html h = toHtml("core");
    for (int i = 0; i < depth; ++i) h = tag("div", h);
    return h;
  };
  Html deep = nest(kDepth);
  std::string compact = showHtmlFragment(deep);
  // Each level adds "<div>" (5 characters) and "</div>" (6), and core adds 4: 100000 × 11 + 4.
  EXPECT_EQ(compact.size(), kDepth * (5 + 6) + 4u);
  // The innermost div starts at (kDepth - 1) × 5.
  EXPECT_EQ(compact.substr(kDepth * 5 - 5, 14), "<div>core</div");
  // Assigning noHtml releases the whole chain.
  deep = noHtml;  // destroyed without recursion

  Html shallower = nest(2000);
  std::string indented = renderHtmlFragment(shallower);
  EXPECT_EQ(indented.substr(0, 14), "<div\n><div\n  >");
  // Each start tag and each end tag holds one newline, and the text holds none: 2 × 2000.
  EXPECT_EQ(std::count(indented.begin(), indented.end(), '\n'), 2 * 2000);
  std::string lines = prettyHtmlFragment(shallower);
  // There is one line for each tag plus the core line, each ending in a newline.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2 * 2000 + 1);
  // core sits 2000 levels deep, at three blanks per level.
  EXPECT_NE(lines.find("\n" + std::string(3 * 2000, ' ') + "core\n"), std::string::npos);

  Html left, right;
  for (int i = 0; i < kDepth; ++i) {
    // left grows by appending and right by prepending, each to 100000 elements.
    left = left | toHtml("a");
    right = toHtml("b") | right;
  }
  EXPECT_EQ(showHtmlFragment(left), std::string(kDepth, 'a'));
  EXPECT_EQ(showHtmlFragment(right | left).size(), 2u * kDepth);
  // Attributes go only on tags, so a forest of text is unchanged in size.
  EXPECT_EQ(showHtmlFragment(left[{strAttr("k", "v")}]).size(), std::size_t{kDepth});
}

TEST(Scale, SharedSubtreesSurviveTheirOwners) {
  Html shared = tag("p", toHtml("s"));
  Html outer = tag("div", shared);
  // The same p is placed in the tree once per level.
  for (int i = 0; i < 1000; ++i) outer = tag("div", outer | shared);
  outer = noHtml;
  // shared still renders after outer is released, so subtrees stay alive while any holder remains.
  EXPECT_EQ(showHtmlFragment(shared), "<p>s</p>");
}

}  // namespace
