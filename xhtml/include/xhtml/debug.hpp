#pragma once
// A view of an Html value's structure: every tag becomes a coloured block (its opening
// tag on top, a bar down the left of its children, its closing tag below), text becomes a
// bold leaf, and each level of nesting takes the next colour of a repeating list. The
// result is ordinary Html made of nested tables.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "xhtml/internals.hpp"
#include "xhtml/table.hpp"

#pragma GCC visibility push(default)
namespace xhtml {

struct HtmlTree;

// A leaf showing its Html.
struct HtmlLeaf {
  Html shown;
};

// An inner node: its opening display, its children and its closing display.
struct HtmlNode {
  Html opening;
  std::vector<HtmlTree> children;
  Html closing;

  HtmlNode(Html open, std::vector<HtmlTree> kids, Html close);
  HtmlNode(const HtmlNode&) = default;
  HtmlNode(HtmlNode&&) noexcept = default;
  HtmlNode& operator=(const HtmlNode&) = default;
  HtmlNode& operator=(HtmlNode&&) noexcept = default;
  // Iterative: a tree as deep as the document it shows must not exhaust the stack.
  ~HtmlNode();
};

struct HtmlTree {
  std::variant<HtmlLeaf, HtmlNode> value;

  HtmlTree() : value(HtmlLeaf{}) {}
  HtmlTree(HtmlLeaf leaf) : value(std::move(leaf)) {}
  HtmlTree(HtmlNode node) : value(std::move(node)) {}
};

// A list of colours as they go into a style attribute ("#88ccff"), finite or endlessly
// repeating. Shares its colours; dropping from the front is O(1).
class ColourList {
 public:
  ColourList() = default;
  ColourList(std::initializer_list<std::string> colours) : ColourList(std::vector<std::string>(colours)) {}
  explicit ColourList(std::vector<std::string> colours);
  // The colours repeated without end (an empty list stays empty).
  static ColourList cycle(std::vector<std::string> colours);

  bool empty() const { return size() == 0 && !endless_; }
  bool endless() const { return endless_; }
  // The number of colours of a finite list; the period of an endless one.
  std::size_t size() const;
  // The i-th colour; i must be below size() for a finite list.
  const std::string& operator[](std::size_t i) const;
  // The list without its first n colours.
  ColourList drop(std::size_t n) const;

 private:
  std::shared_ptr<const std::vector<std::string>> colours_;
  std::size_t offset_ = 0;
  bool endless_ = false;
};

// "#88ccff", "#ffffaa", "#ffaaff", "#ccffff", repeated without end.
extern const ColourList treeColors;

// One `table` (border 0, cellpadding 0, cellspacing 2) holding the tree's blocks. A node
// laid out under fewer than two colours throws std::logic_error("The imposible happens").
Html treeHtml(const ColourList& colours, const HtmlTree& tree);

template <>
struct ToHtml<HtmlTree> {
  static Html toHtml(const HtmlTree& tree) { return treeHtml(treeColors, tree); }
};

template <>
inline constexpr bool isHtmlValue<HtmlTree> = true;

namespace detail {
Html debugPage(const Html& h);
}  // namespace detail

// A page headed "Debugging Output" showing the structure of the value's Html.
template <HTML T>
Html debugHtml(const T& x) {
  return detail::debugPage(toHtml(x));
}

}  // namespace xhtml
#pragma GCC visibility pop
