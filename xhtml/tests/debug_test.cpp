#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "xhtml/debug.hpp"
#include "xhtml/strict.hpp"

namespace {

using namespace xhtml;
using namespace xhtml::strict;

const std::string kHeader =
    "<table border=\"0\"><tr><th style=\"background-color:#008888\"><span style=\"text-decoration:underline\">"
    "Debugging Output</span></th></tr>";
const std::string kTree = "<table border=\"0\" cellpadding=\"0\" cellspacing=\"2\">";

std::string small(const std::string& text) { return "<span style=\"font-size:x-small\">" + text + "</span>"; }
std::string colour(const std::string& c) { return "style=\"background-color:" + c + "\""; }

TEST(Debug, EmptyHtmlGivesTheHeaderAndAnEmptyBody) {
  EXPECT_EQ(showHtmlFragment(debugHtml(noHtml)), kHeader + "<tr><td></td></tr></table>");
}

TEST(Debug, TreeOfASmallDocument) {
  // A div with attributes holding two lines of text and a br: the div's block has its
  // opening text across the top, its bar down the left of the two children, its closing
  // text across the bottom; the br, with no content, is its opening text alone.
  Html doc = thediv[{theclass("c"), title("t")}] << ("a<\nb\n" | br);
  const std::string c = "#88ccff";
  EXPECT_EQ(showHtmlFragment(debugHtml(doc)),
            kHeader + "<tr><td>" + kTree +                                                             //
                "<tr><td " + colour(c) + " colspan=\"2\">" +                                          //
                small("&lt;div  class=&quot;c&quot; title=&quot;t&quot;&gt;") + "</td></tr>" +       //
                "<tr><td " + colour(c) + " width=\"10\" rowspan=\"2\">&nbsp;</td>" +                 //
                "<td width=\"100%\"><b>&nbsp;a&amp;lt;<br />b</b></td></tr>" +                      //
                "<tr><td " + colour("#ffaaff") + ">" + small("&lt;br&gt;") + "</td></tr>" +          //
                "<tr><td " + colour(c) + " colspan=\"2\">" + small("&lt;/div&gt;") + "</td></tr>" +  //
                "</table></td></tr></table>");
}

TEST(Debug, NestedFirstChildrenTakeTheNextColoursAndEachTopLevelElementStartsAgain) {
  Html nested = thediv << (thespan << (bold << "x"));
  std::string page = showHtmlFragment(debugHtml(nested | nested));
  std::vector<std::string> bars;
  for (std::size_t at = 0; (at = page.find("width=\"10\"", at)) != std::string::npos; ++at) {
    std::size_t start = page.rfind("background-color:", at) + 17;
    bars.push_back(page.substr(start, 7));
  }
  EXPECT_EQ(bars, (std::vector<std::string>{"#88ccff", "#ffffaa", "#ffaaff", "#88ccff", "#ffffaa", "#ffaaff"}));
}

TEST(Debug, ColourListsAndTheirLimits) {
  HtmlTree leaf = HtmlLeaf{toHtml("l")};
  HtmlTree threeLeaves = HtmlNode(toHtml("o"), {HtmlLeaf{toHtml("1")}, HtmlLeaf{toHtml("2")}, HtmlLeaf{toHtml("3")}},
                                  toHtml("c"));
  // A leaf needs no colour at all.
  EXPECT_EQ(showHtmlFragment(treeHtml(ColourList{}, leaf)), kTree + "<tr><td width=\"100%\"><b>l</b></td></tr></table>");
  auto message = [](const ColourList& colours, const HtmlTree& t) {
    try {
      (void)treeHtml(colours, t);
    } catch (const std::logic_error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message(ColourList{"x"}, threeLeaves), "The imposible happens");
  // Two colours: the candidate lists are ["y"] and [], so only two children are shown.
  EXPECT_EQ(showHtmlFragment(treeHtml(ColourList{"x", "y"}, threeLeaves)),
            kTree + "<tr><td " + colour("x") + " colspan=\"2\">o</td></tr><tr><td " + colour("x") +
                " width=\"10\" rowspan=\"2\">&nbsp;</td><td width=\"100%\"><b>1</b></td></tr>"
                "<tr><td width=\"100%\"><b>2</b></td></tr><tr><td " +
                colour("x") + " colspan=\"2\">c</td></tr></table>");
  // A grandchild node under the empty candidate list has no colour to take.
  HtmlTree deeper = HtmlNode(toHtml("o"), {HtmlLeaf{toHtml("1")}, HtmlNode(toHtml("i"), {}, noHtml)}, noHtml);
  EXPECT_EQ(message(ColourList{"x", "y"}, deeper), "The imposible happens");
  // A childless node with a closing display gets a filler in its second colour.
  EXPECT_NE(showHtmlFragment(treeHtml(ColourList{"x", "y"}, HtmlNode(toHtml("o"), {}, toHtml("c"))))
                .find("<td " + colour("y") + ">&nbsp;</td>"),
            std::string::npos);
  // An endless list of one colour offers no list to the children: an error, not a hang.
  EXPECT_THROW((void)treeHtml(ColourList::cycle({"x"}), threeLeaves), std::invalid_argument);
  EXPECT_EQ(treeColors[5], "#ffffaa");
  EXPECT_EQ(treeColors.drop(3)[1], "#88ccff");
}

TEST(Debug, DeepDocumentsNeedNoDeepRecursion) {
  Html h = toHtml("core");
  for (int i = 0; i < 3000; ++i) h = thediv << h;
  std::string page = showHtmlFragment(debugHtml(h));
  EXPECT_NE(page.find("<b>&nbsp;core</b>"), std::string::npos);
}

}  // namespace
