// The three renderers. Each walks the tree with an explicit stack (nesting depth is
// bounded by memory, not by the call stack) and appends to one output buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <ostream>

#include "forest_node.hpp"
#include "xhtml/internals.hpp"

namespace xhtml {

using detail::ForestNode;
using detail::nodeOf;

namespace {

// Walks elements in document order, calling the visitor's text, open and close; `level`
// counts the tags around an element (0 at the top). The stack holds one small frame per
// open tag, so deep trees cost memory in proportion, never call depth.
template <class Visitor>
class TreeWalk {
 public:
  explicit TreeWalk(Visitor& v) : v_(v) {}

  void run(const HtmlElement& e) {
    element(e);
    drain();
  }
  void run(const Html& h) {
    if (const ForestNode* n = nodeOf(h)) stack_.push_back(Frame::sequence(n));
    drain();
  }

 private:
  // A sequence being walked (node, index of its next item), or a tag whose end tag is due.
  struct Frame {
    static constexpr std::size_t kEndTag = SIZE_MAX;
    const void* item;
    std::size_t next;
    bool closing() const { return next == kEndTag; }
    static Frame sequence(const ForestNode* n) { return {n, 0}; }
    static Frame endOf(const HtmlTag* t) { return {t, kEndTag}; }
  };

  void element(const HtmlElement& e) {
    if (const auto* s = std::get_if<HtmlString>(&e)) {
      v_.text(s->text, level_);
      return;
    }
    const HtmlTag& t = std::get<HtmlTag>(e);
    const bool selfClosing = detail::isSelfClosing(t);
    v_.open(t, selfClosing, level_);
    if (selfClosing) return;
    stack_.push_back(Frame::endOf(&t));
    ++level_;
    if (const ForestNode* n = nodeOf(t.markupContent)) stack_.push_back(Frame::sequence(n));
  }

  void drain() {
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      if (f.closing()) {
        const auto* t = static_cast<const HtmlTag*>(f.item);
        stack_.pop_back();
        --level_;
        v_.close(*t, level_);
        continue;
      }
      const auto* n = static_cast<const ForestNode*>(f.item);
      const std::size_t i = f.next++;
      const std::span<const HtmlElement> elements = n->elements();
      const std::span<const Html> parts = n->parts();
      // Leaving the frame before its last item keeps right-nested chains flat; the level
      // of an item is then the number of end tags still due.
      if (f.next == elements.size() + parts.size()) stack_.pop_back();
      if (!elements.empty()) {
        element(elements[i]);
      } else {
        stack_.push_back(Frame::sequence(nodeOf(parts[i])));
      }
    }
  }

  Visitor& v_;
  std::vector<Frame> stack_;
  std::int64_t level_ = 0;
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
