// The three renderers. Each walks the tree with an explicit stack (nesting depth is
// bounded by memory, not by the call stack) and appends to one output buffer.
#include <algorithm>
#include <cstdint>
#include <ostream>

#include "html_node.hpp"
#include "xhtml/internals.hpp"

namespace xhtml {

using detail::HtmlNode;
using detail::nodeOf;

namespace {

// Walks elements in document order, calling the visitor's text, open and close; `level`
// counts the tags around an element (0 at the top).
template <class Visitor>
class TreeWalk {
 public:
  explicit TreeWalk(Visitor& v) : v_(v) {}

  void run(const HtmlElement& e) {
    element(e, 0);
    drain();
  }
  void run(const Html& h) {
    if (const HtmlNode* n = nodeOf(h)) stack_.push_back({n, 0, nullptr, 0});
    drain();
  }

 private:
  struct Frame {
    const HtmlNode* node;   // a sequence being walked, or null for a pending end tag
    std::size_t next;       // the next element or part of `node`
    const HtmlTag* closing; // the tag to close when node is null
    std::int64_t level;
  };

  void element(const HtmlElement& e, std::int64_t level) {
    if (const auto* s = std::get_if<HtmlString>(&e)) {
      v_.text(s->text, level);
      return;
    }
    const HtmlTag& t = std::get<HtmlTag>(e);
    const bool selfClosing = detail::isSelfClosing(t);
    v_.open(t, selfClosing, level);
    if (selfClosing) return;
    stack_.push_back({nullptr, 0, &t, level});
    if (const HtmlNode* n = nodeOf(t.markupContent)) stack_.push_back({n, 0, nullptr, level + 1});
  }

  void drain() {
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      if (f.node == nullptr) {
        const HtmlTag& t = *f.closing;
        const std::int64_t level = f.level;
        stack_.pop_back();
        v_.close(t, level);
        continue;
      }
      const HtmlNode* n = f.node;
      const std::int64_t level = f.level;
      const std::size_t i = f.next++;
      const std::size_t count = n->elements.empty() ? n->parts.size() : n->elements.size();
      // Leaving the frame before its last item keeps right-nested chains flat.
      if (f.next == count) stack_.pop_back();
      if (!n->elements.empty()) {
        element(n->elements[i], level);
      } else {
        stack_.push_back({nodeOf(n->parts[i]), 0, nullptr, level});
      }
    }
  }

  Visitor& v_;
  std::vector<Frame> stack_;
};

struct CompactWriter {
  std::string& out;
  void text(const std::string& s, std::int64_t) { out += s; }
  void open(const HtmlTag& t, bool selfClosing, std::int64_t) {
    renderTag(selfClosing, t.markupTag, t.markupAttrs, {}, out);
  }
  void close(const HtmlTag& t, std::int64_t) { renderEndTag(t.markupTag, {}, out); }
};

// The break string of a depth: a newline, then depth div 8 tabs and depth mod 8 blanks
// (floor division; a negative depth gets no tab).
void setBreak(std::string& brk, std::int64_t depth) {
  std::int64_t tabs = depth / 8;
  std::int64_t blanks = depth % 8;
  if (blanks < 0) {
    blanks += 8;
    --tabs;
  }
  brk.assign(1, '\n');
  if (tabs > 0) brk.append(static_cast<std::size_t>(tabs), '\t');
  brk.append(static_cast<std::size_t>(blanks), ' ');
}

struct IndentingWriter {
  std::string& out;
  std::int64_t depth;
  std::string brk;
  void text(const std::string& s, std::int64_t) { out += s; }
  void open(const HtmlTag& t, bool selfClosing, std::int64_t level) {
    setBreak(brk, depth + 2 * level);
    renderTag(selfClosing, t.markupTag, t.markupAttrs, brk, out);
  }
  void close(const HtmlTag& t, std::int64_t level) {
    setBreak(brk, depth + 2 * level);
    renderEndTag(t.markupTag, brk, out);
  }
};

void removeNewlines(std::string& s, std::size_t from) {
  s.erase(std::remove(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(), '\n'), s.end());
}

// One item per line, three blanks of indentation per level. Sink::line receives the
// indentation and the item.
template <class Sink>
struct LineWriter {
  Sink& sink;
  std::string scratch;
  void text(const std::string& s, std::int64_t level) { sink.line(level, s); }
  void open(const HtmlTag& t, bool selfClosing, std::int64_t level) {
    scratch.clear();
    renderTag(selfClosing, t.markupTag, t.markupAttrs, {}, scratch);
    removeNewlines(scratch, 0);
    sink.line(level, scratch);
  }
  void close(const HtmlTag& t, std::int64_t level) {
    scratch.assign("</");
    scratch += t.markupTag;
    removeNewlines(scratch, 0);
    scratch += '>';
    sink.line(level, scratch);
  }
};

struct TextLines {
  std::string& out;
  void line(std::int64_t level, const std::string& s) {
    out.append(static_cast<std::size_t>(3 * level), ' ');
    out += s;
    out += '\n';
  }
};

struct LineList {
  std::vector<std::string> lines;
  void line(std::int64_t level, const std::string& s) {
    std::string l(static_cast<std::size_t>(3 * level), ' ');
    l += s;
    lines.push_back(std::move(l));
  }
};

template <class Visitor, class Tree>
void walk(Visitor& v, const Tree& tree) {
  TreeWalk<Visitor>(v).run(tree);
}

void writeCompact(const Html& h, std::string& out) {
  CompactWriter w{out};
  walk(w, h);
}

void writeIndenting(const Html& h, std::string& out) {
  IndentingWriter w{out, 0, {}};
  walk(w, h);
}

void writeLines(const Html& h, std::string& out) {
  TextLines sink{out};
  LineWriter<TextLines> w{sink, {}};
  walk(w, h);
}

}  // namespace

void renderTag(bool selfClosing, std::string_view name, const std::vector<HtmlAttr>& attrs, std::string_view brk,
               std::string& out) {
  out += '<';
  out += name;
  for (const HtmlAttr& a : attrs) {
    out += ' ';
    out += a.name;
    out += "=\"";
    out += a.value;
    out += '"';
  }
  out += brk;
  out += selfClosing ? " />" : ">";
}

void renderEndTag(std::string_view name, std::string_view brk, std::string& out) {
  out += "</";
  out += name;
  out += brk;
  out += '>';
}

void showHtmlPrime(const HtmlElement& e, std::string& out) {
  CompactWriter w{out};
  walk(w, e);
}

void renderHtmlPrime(std::int64_t depth, const HtmlElement& e, std::string& out) {
  IndentingWriter w{out, depth, {}};
  walk(w, e);
}

std::vector<std::string> prettyHtmlPrime(const HtmlElement& e) {
  LineList sink;
  LineWriter<LineList> w{sink, {}};
  walk(w, e);
  return std::move(sink.lines);
}

namespace detail {

std::string showFragment(const Html& h) {
  std::string out;
  writeCompact(h, out);
  return out;
}

std::string renderFragment(const Html& h) {
  std::string out;
  writeIndenting(h, out);
  return out;
}

std::string prettyFragment(const Html& h) {
  std::string out;
  writeLines(h, out);
  return out;
}

std::string showDocument(std::string_view docType, const Html& h) {
  std::string out(docType);
  writeCompact(mkHtmlRoot(h), out);
  return out;
}

std::string renderDocument(std::string_view docType, const Html& h) {
  std::string out(docType);
  out += '\n';
  writeIndenting(mkHtmlRoot(h), out);
  out += '\n';
  return out;
}

std::string prettyDocument(std::string_view docType, const Html& h) {
  std::string out(docType);
  out += '\n';
  writeLines(mkHtmlRoot(h), out);
  return out;
}

}  // namespace detail

}  // namespace xhtml
