/*
 * Checks the extras helpers by rendering each result compactly and comparing the exact markup. The
 * helpers covered are text turned into HTML with non-breaking spaces and line breaks, entity
 * shorthands, form input widgets and forms, lists, and hot links. Most cases sit in tables of an
 * Html value and its expected string, each walked by one loop. The hot-link test also checks the
 * record-style text from show and showsPrec.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "xhtml/extras.hpp"
#include "xhtml/strict.hpp"

namespace {

using namespace xhtml;

TEST(Extras, TextAndEntities) {
  struct Case {
    Html html;
    std::string shown;
  };
  // lineToHtml escapes first and then makes each space a &nbsp;, leaving tabs alone. linesToHtml
  // puts a br between lines, not after the last one.
  const Case cases[] = {
      {lineToHtml("a b"), "a&nbsp;b"},
      {lineToHtml("<x  y>\tz"), "&lt;x&nbsp;&nbsp;y&gt;\tz"},  // escaped first, tabs stay
      {linesToHtml({"one", "two", "three"}), "one<br />two<br />three"},
      {linesToHtml({"one"}), "one"},
      {linesToHtml({"", "b c"}), "<br />b&nbsp;c"},  // an empty line keeps its br
      {stringToHtml("a&b"), "a&amp;b"},
      {primHtmlChar("amp"), "&amp;"},
      {primHtmlChar("<x>"), "&<x>;"},  // the name is written as given
      {spaceHtml | copyright | bullet, "&nbsp;&copy;&#149;"},
      {p << "x", "<p>x</p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(showHtmlFragment(c.html), c.shown);
  // Text with an entity in it is still one element.
  EXPECT_EQ(getHtmlElements(lineToHtml("a b")).size(), 1u);
  // Empty input gives no HTML at all, rather than an empty text element.
  EXPECT_TRUE(isNoHtml(lineToHtml("")));
  EXPECT_TRUE(isNoHtml(linesToHtml(std::vector<std::string>{})));
  EXPECT_TRUE(isNoHtml(stringToHtml("")));
}

TEST(Extras, Widgets) {
  struct Case {
    Html html;
    std::string shown;
  };
  // A widget's name fills both name and id, and an empty name leaves both out; value appears only
  // when one is passed. gui makes a post form whose action is escaped. menu wraps each option's
  // content in a p.
  const Case cases[] = {
      {textfield(""), "<input type=\"text\" />"},
      {textfield("q"), "<input type=\"text\" name=\"q\" id=\"q\" />"},
      {submit("n", "v"), "<input type=\"submit\" name=\"n\" id=\"n\" value=\"v\" />"},
      {checkbox("c", "1"), "<input type=\"checkbox\" name=\"c\" id=\"c\" value=\"1\" />"},
      {hidden("h", "a\"b"), "<input type=\"hidden\" name=\"h\" id=\"h\" value=\"a&quot;b\" />"},
      {radio("r", "x"), "<input type=\"radio\" name=\"r\" id=\"r\" value=\"x\" />"},
      {reset("", "Clear"), "<input type=\"reset\" value=\"Clear\" />"},
      {password("pw"), "<input type=\"password\" name=\"pw\" id=\"pw\" />"},
      {afile("f"), "<input type=\"file\" name=\"f\" id=\"f\" />"},
      {clickmap("m"), "<input type=\"image\" name=\"m\" id=\"m\" />"},
      {widget("text", "w", {strict::size("3")}), "<input type=\"text\" name=\"w\" id=\"w\" size=\"3\" />"},
      {gui("/go?a=1&b=2") << textfield("q"),
       "<form action=\"/go?a=1&amp;b=2\" method=\"post\"><input type=\"text\" name=\"q\" id=\"q\" /></form>"},
      {gui("/x", noHtml), "<form action=\"/x\" method=\"post\"></form>"},
      {menu("m", {toHtml("a"), toHtml("b")}),
       "<select name=\"m\"><option><p>a</p></option><option><p>b</p></option></select>"},
  };
  for (const Case& c : cases) EXPECT_EQ(showHtmlFragment(c.html), c.shown);
}

TEST(Extras, Lists) {
  // An empty list still yields its ol element.
  EXPECT_EQ(showHtmlFragment(ordList(std::vector<std::string>{})), "<ol></ol>");
  // String items are escaped.
  EXPECT_EQ(showHtmlFragment(unordList(std::vector<std::string>{"a", "<b>"})), "<ul><li>a</li><li>&lt;b&gt;</li></ul>");
  EXPECT_EQ(showHtmlFragment(ordList(std::vector<Html>{strict::br})), "<ol><li><br /></li></ol>");
  std::vector<std::pair<std::string, Html>> terms = {{"t", toHtml("d")}, {"u", strict::hr}};
  // Each pair gives a dt followed by its dd.
  EXPECT_EQ(showHtmlFragment(defList(terms)), "<dl><dt>t</dt><dd>d</dd><dt>u</dt><dd><hr /></dd></dl>");
}

TEST(Extras, HotLinks) {
  // Attributes added with [] follow href, which is escaped like any value.
  HotLink link = hotlink("a\"b.html", toHtml("go"))[{strict::title("t")}];
  EXPECT_EQ(showHtmlFragment(link), "<a href=\"a&quot;b.html\" title=\"t\">go</a>");
  EXPECT_EQ(showHtmlFragment(std::vector<HotLink>{hotlink("x", noHtml), hotlink("y", noHtml)}),
            "<a href=\"x\"></a><a href=\"y\"></a>");
  EXPECT_EQ(showHtmlFragment(hotlink("x", noHtml) | "text" | hotlink("y", noHtml)), "<a href=\"x\"></a>text<a href=\"y\"></a>");
  // show writes record syntax: the URL as a string literal, the contents rendered, and the
  // attributes as a list.
  EXPECT_EQ(show(hotlink("u\"", toHtml("c"))[{HtmlAttr{"k", "v"}}]),
            "HotLink {hotLinkURL = \"u\\\"\", hotLinkContents = c, hotLinkAttributes = [k=\"v\"]}");
  // At precedence 11 the record is parenthesised, unlike Html's showsPrec, which ignores
  // precedence.
  EXPECT_EQ(showsPrec(11, hotlink("u", noHtml)),
            "(HotLink {hotLinkURL = \"u\", hotLinkContents = , hotLinkAttributes = []})");
}

}  // namespace
