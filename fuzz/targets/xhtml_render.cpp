// Rendering random XHTML trees. The tree is built twice from the input, with the
// library's combinators and as a plain model, and the compact, indenting and
// line-per-item renderings must equal what the rendering rules give for the model.
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "xhtml/internals.hpp"

namespace {

using xhtml::Html;
using xhtml::HtmlAttr;

// Listed and unlisted names, and one in the wrong case, to try the self-closing rule.
constexpr const char* kNames[] = {"br", "span", "p", "img", "BR", "col", "html"};
constexpr std::size_t kMaxDepth = 40;

struct Node {
  bool isText = false;
  std::string text;  // as stored: written verbatim
  std::string name;
  std::vector<HtmlAttr> attrs;
  std::vector<Node> children;
};

bool selfClosing(const Node& n) {
  if (!n.children.empty()) return false;
  for (std::string_view v : {"area", "base", "basefont", "br", "col", "frame", "hr", "img", "input", "isindex",
                             "link", "meta", "param"}) {
    if (n.name == v) return true;
  }
  return false;
}

std::string startTag(const Node& n, const std::string& brk, bool closing) {
  std::string out = "<" + n.name;
  for (const HtmlAttr& a : n.attrs) out += " " + a.name + "=\"" + a.value + "\"";
  return out + brk + (closing ? " />" : ">");
}

// The renderers of the model; the depth of a tree is bounded, so recursion is too.
void compact(const Node& n, std::string& out) {
  if (n.isText) {
    out += n.text;
    return;
  }
  bool closing = selfClosing(n);
  out += startTag(n, "", closing);
  if (closing) return;
  for (const Node& c : n.children) compact(c, out);
  out += "</" + n.name + ">";
}

void indenting(const Node& n, std::size_t depth, std::string& out) {
  if (n.isText) {
    out += n.text;
    return;
  }
  std::string brk = "\n" + std::string(depth / 8, '\t') + std::string(depth % 8, ' ');
  bool closing = selfClosing(n);
  out += startTag(n, brk, closing);
  if (closing) return;
  for (const Node& c : n.children) indenting(c, depth + 2, out);
  out += "</" + n.name + brk + ">";
}

std::string withoutNewlines(std::string s) {
  std::erase(s, '\n');
  return s;
}

void lines(const Node& n, const std::string& prefix, std::string& out) {
  if (n.isText) {
    out += prefix + n.text + "\n";
    return;
  }
  bool closing = selfClosing(n);
  out += prefix + withoutNewlines(startTag(n, "", closing)) + "\n";
  if (closing) return;
  for (const Node& c : n.children) lines(c, prefix + "   ", out);
  out += prefix + "</" + withoutNewlines(n.name) + ">\n";
}

// A node's Html, from its children's.
Html toHtml(const Node& n, const std::vector<Html>& children) {
  if (n.isText) return n.name == "prim" ? xhtml::primHtml(n.text) : Html(xhtml::HtmlString{n.text});
  Html content;
  for (const Html& c : children) content = content | c;
  Html element = xhtml::tag(n.name, content);
  return n.attrs.empty() ? element : element[n.attrs];
}

struct Open {
  Node node;
  std::vector<Html> children;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  // A forest is one open node whose children are the top level.
  std::vector<Open> stack(1);
  auto close = [&] {
    Open done = std::move(stack.back());
    stack.pop_back();
    stack.back().children.push_back(toHtml(done.node, done.children));
    stack.back().node.children.push_back(std::move(done.node));
  };
  while (!in.empty()) {
    switch (in.below(4)) {
      case 0:
        if (stack.size() <= kMaxDepth) {
          Open open;
          open.node.name = kNames[in.below(std::size(kNames))];
          for (std::size_t k = in.below(3); k > 0; --k) open.node.attrs.push_back(xhtml::strAttr("a", in.bytes(in.below(6))));
          stack.push_back(std::move(open));
        }
        break;
      case 1:
        if (stack.size() > 1) close();
        break;
      default: {
        // Text as the library escapes it, or raw markup; empty text gives no element.
        bool raw = in.flag();
        std::string bytes = in.bytes(in.below(8));
        if (bytes.empty()) break;
        Node text{true, raw ? bytes : xhtml::stringToHtmlString(bytes), raw ? "prim" : "", {}, {}};
        stack.back().children.push_back(toHtml(text, {}));
        stack.back().node.children.push_back(std::move(text));
      }
    }
  }
  while (stack.size() > 1) close();
  Html forest;
  for (const Html& h : stack.back().children) forest = forest | h;
  const std::vector<Node>& top = stack.back().node.children;

  std::string wantCompact, wantIndent, wantLines;
  for (const Node& n : top) {
    compact(n, wantCompact);
    indenting(n, 0, wantIndent);
    lines(n, "", wantLines);
  }
  std::string gotCompact = xhtml::showHtmlFragment(forest);
  if constexpr (fuzz::mutant) {
    if (auto gt = gotCompact.find(" />"); gt != std::string::npos) gotCompact.erase(gt, 1);
  }
  fuzz::check(gotCompact == wantCompact, "compact rendering", fuzz::quoted(gotCompact) + " vs " + fuzz::quoted(wantCompact));
  std::string gotIndent = xhtml::renderHtmlFragment(forest);
  fuzz::check(gotIndent == wantIndent, "indenting rendering", fuzz::quoted(gotIndent) + " vs " + fuzz::quoted(wantIndent));
  std::string gotLines = xhtml::prettyHtmlFragment(forest);
  fuzz::check(gotLines == wantLines, "line-per-item rendering", fuzz::quoted(gotLines) + " vs " + fuzz::quoted(wantLines));
  return 0;
}
