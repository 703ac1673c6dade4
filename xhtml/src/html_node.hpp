#pragma once
// The shared node behind an Html value: a run of elements, or a concatenation of
// non-empty parts. An empty Html has no node at all.
#include <memory>
#include <vector>

#include "xhtml/internals.hpp"

namespace xhtml::detail {

struct HtmlNode {
  std::vector<HtmlElement> elements;  // non-empty for a run of elements
  std::vector<Html> parts;            // otherwise: at least two non-empty parts

  HtmlNode() = default;
  HtmlNode(const HtmlNode&) = delete;
  HtmlNode& operator=(const HtmlNode&) = delete;
  // Iterative: a tree nested 10^5 deep, or 10^6 concatenations, must not exhaust the stack.
  ~HtmlNode();

  // Moves the nodes of children and parts out into `pending`.
  void detachChildren(std::vector<std::shared_ptr<const HtmlNode>>& pending);
};

struct HtmlAccess {
  static const HtmlNode* node(const Html& h) { return h.node_.get(); }
  static std::shared_ptr<const HtmlNode>& pointer(Html& h) { return h.node_; }
  static Html make(std::shared_ptr<const HtmlNode> node) { return Html(std::move(node)); }
};

inline const HtmlNode* nodeOf(const Html& h) { return HtmlAccess::node(h); }

// The self-closing rule: no content and a name in validHtmlITags (exact case).
bool isSelfClosing(const HtmlTag& t);

}  // namespace xhtml::detail
