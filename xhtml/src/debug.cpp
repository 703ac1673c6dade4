// The structure view: Html to trees of blocks, and trees to nested tables. Both walks use
// explicit stacks, so a deeply nested document is shown without deep recursion.
#include "xhtml/debug.hpp"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "xhtml/extras.hpp"
#include "xhtml/strict.hpp"

namespace xhtml {

namespace s = xhtml::strict;

HtmlNode::HtmlNode(Html open, std::vector<HtmlTree> kids, Html close)
    : opening(std::move(open)), children(std::move(kids)), closing(std::move(close)) {}

HtmlNode::~HtmlNode() {
  std::vector<HtmlTree> pending = std::move(children);
  while (!pending.empty()) {
    HtmlTree t = std::move(pending.back());
    pending.pop_back();
    if (auto* n = std::get_if<HtmlNode>(&t.value)) {
      for (HtmlTree& kid : n->children) pending.push_back(std::move(kid));
      n->children.clear();
    }
  }
}

// ---- Colour lists ----

ColourList::ColourList(std::vector<std::string> colours)
    : colours_(std::make_shared<const std::vector<std::string>>(std::move(colours))) {}

ColourList ColourList::cycle(std::vector<std::string> colours) {
  ColourList out(std::move(colours));
  out.endless_ = !out.colours_->empty();
  return out;
}

std::size_t ColourList::size() const { return colours_ ? colours_->size() - (endless_ ? 0 : offset_) : 0; }

const std::string& ColourList::operator[](std::size_t i) const {
  const std::size_t at = offset_ + i;
  return (*colours_)[endless_ ? at % colours_->size() : at];
}

ColourList ColourList::drop(std::size_t n) const {
  ColourList out = *this;
  if (!colours_) return out;
  out.offset_ = endless_ ? (offset_ + n) % colours_->size() : std::min(offset_ + n, colours_->size());
  return out;
}

const ColourList treeColors = ColourList::cycle({"#88ccff", "#ffffaa", "#ffaaff", "#ccffff"});

namespace {

bool hasColours(const ColourList& l, std::size_t n) { return l.endless() || l.size() >= n; }

HtmlAttr background(const std::string& colour) { return s::thestyle("background-color:" + colour); }

HtmlTable leafLayout(const HtmlLeaf& leaf) { return cell(s::td[{s::width("100%")}] << (s::bold << leaf.shown)); }

// The colour lists of a node's children: the suffixes of its list after the first colour,
// longest first, without those that start with the node's own colour (the empty suffix
// always stays). At most `wanted` of them.
std::vector<ColourList> childColours(const ColourList& colours, std::size_t wanted) {
  const std::string& own = colours[0];
  std::vector<ColourList> kept;
  std::size_t sinceKept = 0;
  for (std::size_t k = 1; kept.size() < wanted; ++k) {
    ColourList suffix = colours.drop(k);
    if (suffix.empty()) {
      kept.push_back(suffix);
      break;
    }
    if (suffix[0] != own) {
      kept.push_back(suffix);
      sinceKept = 0;
    } else if (suffix.endless() && ++sinceKept >= suffix.size()) {
      break;  // a whole period of the node's own colour: no further list would be kept
    }
  }
  return kept;
}

// The block of a node, from the blocks of the children that got a colour list.
HtmlTable nodeLayout(const HtmlNode& node, const ColourList& colours, std::vector<HtmlTable> kids) {
  const std::string& c = colours[0];
  HtmlTable hd = cell(s::td[{background(c)}] << node.opening);
  if (node.children.empty() && isNoHtml(node.closing)) return hd;
  HtmlTable bar = cell(s::td[{background(c), s::width("10")}] << spaceHtml);
  HtmlTable tl = cell(s::td[{background(c)}] << node.closing);
  HtmlTable beside = node.children.empty() ? cell(s::td[{background(colours[1])}] << spaceHtml) : aboves(kids);
  return above(hd, above(xhtml::beside(bar, beside), tl));
}

// Lays out a tree under a colour list, children before their parent, with a work stack.
HtmlTable layoutTree(const ColourList& colours, const HtmlTree& root) {
  struct Frame {
    const HtmlNode* node;
    ColourList colours;
    std::vector<ColourList> kidColours;
    std::vector<HtmlTable> kids;
  };
  std::vector<Frame> stack;
  // A leaf or a childless node is laid out at once; a node with children gets a frame.
  auto enter = [&stack](const HtmlTree& t, ColourList cs) -> std::optional<HtmlTable> {
    if (const auto* leaf = std::get_if<HtmlLeaf>(&t.value)) return leafLayout(*leaf);
    const HtmlNode& node = std::get<HtmlNode>(t.value);
    if (!hasColours(cs, 2)) throw std::logic_error("The imposible happens");
    if (node.children.empty()) return nodeLayout(node, cs, {});
    std::vector<ColourList> kidColours = childColours(cs, node.children.size());
    stack.push_back(Frame{&node, std::move(cs), std::move(kidColours), {}});
    return std::nullopt;
  };
  if (std::optional<HtmlTable> done = enter(root, colours)) return *done;
  for (;;) {
    Frame& f = stack.back();
    const std::size_t next = f.kids.size();
    if (next < f.kidColours.size()) {
      if (std::optional<HtmlTable> done = enter(f.node->children[next], f.kidColours[next])) {
        stack.back().kids.push_back(std::move(*done));
      }
      continue;
    }
    HtmlTable t = nodeLayout(*f.node, f.colours, std::move(f.kids));
    stack.pop_back();
    if (stack.empty()) return t;
    stack.back().kids.push_back(std::move(t));
  }
}

// ---- From Html to trees ----

Html smallText(std::string_view text) {
  return s::thespan[{s::thestyle("font-size:x-small")}] << std::string(text);
}

// The text split at line feeds; a final line feed adds no empty line.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

std::string openingText(const HtmlTag& t) {
  std::string out = "<" + t.markupTag;
  if (!t.markupAttrs.empty()) out += ' ';
  for (const HtmlAttr& a : t.markupAttrs) out += " " + show(a);
  return out + ">";
}

HtmlTree debugTree(const HtmlElement& top) {
  HtmlTree root;
  struct Work {
    HtmlTree* target;
    HtmlElement element;
  };
  std::vector<Work> work{{&root, top}};
  while (!work.empty()) {
    Work w = std::move(work.back());
    work.pop_back();
    if (const auto* text = std::get_if<HtmlString>(&w.element)) {
      // The stored text is already escaped; showing it escapes it once more, so the page
      // shows the markup itself.
      *w.target = HtmlLeaf{spaceHtml | linesToHtml(linesOf(text->text))};
      continue;
    }
    const HtmlTag& t = std::get<HtmlTag>(w.element);
    std::vector<HtmlElement> content = getHtmlElements(t.markupContent);
    if (content.empty()) {
      *w.target = HtmlNode(smallText(openingText(t)), {}, noHtml);
      continue;
    }
    *w.target = HtmlNode(smallText(openingText(t)), std::vector<HtmlTree>(content.size()),
                         smallText("</" + t.markupTag + ">"));
    std::vector<HtmlTree>& kids = std::get<HtmlNode>(w.target->value).children;
    for (std::size_t i = content.size(); i-- > 0;) work.push_back({&kids[i], std::move(content[i])});
  }
  return root;
}

}  // namespace

Html treeHtml(const ColourList& colours, const HtmlTree& tree) {
  return s::table[{s::border(0), s::cellpadding(0), s::cellspacing(2)}] << layoutTree(colours, tree);
}

namespace detail {

Html debugPage(const Html& h) {
  std::vector<Html> trees;
  for (const HtmlElement& e : getHtmlElements(h)) trees.push_back(toHtml(debugTree(e)));
  HtmlTable header = cell(s::th[{s::thestyle("background-color:#008888")}]
                          << (s::thespan[{s::thestyle("text-decoration:underline")}] << "Debugging Output"));
  HtmlTable body = cell(s::td << concatAll(std::move(trees)));
  return s::table[{s::border(0)}] << above(header, body);
}

}  // namespace detail

}  // namespace xhtml
