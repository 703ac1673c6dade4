#pragma once
// The shared node behind an Html value: a run of elements, or a concatenation of
// non-empty parts. An empty Html has no node at all.
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "xhtml/internals.hpp"

namespace xhtml::detail {

struct ForestNode {
  // One element (the common case, kept inline so that a walk down a deep tree meets one
  // allocation per level), a run of elements, or a concatenation of at least two
  // non-empty parts.
  std::variant<HtmlElement, std::vector<HtmlElement>, std::vector<Html>> content;

  // The elements of the first two forms; empty for a concatenation.
  std::span<const HtmlElement> elements() const {
    if (const auto* one = std::get_if<HtmlElement>(&content)) return {one, 1};
    if (const auto* run = std::get_if<std::vector<HtmlElement>>(&content)) return *run;
    return {};
  }
  // The parts of a concatenation; empty otherwise.
  std::span<const Html> parts() const {
    if (const auto* ps = std::get_if<std::vector<Html>>(&content)) return *ps;
    return {};
  }

  explicit ForestNode(HtmlElement e) : content(std::move(e)) {}
  explicit ForestNode(std::vector<HtmlElement> es) : content(std::move(es)) {}
  explicit ForestNode(std::vector<Html> ps) : content(std::move(ps)) {}
  ForestNode(const ForestNode&) = delete;
  ForestNode& operator=(const ForestNode&) = delete;
  // Iterative: a tree nested 10^5 deep, or 10^6 concatenations, must not exhaust the stack.
  ~ForestNode();

  // Moves the nodes of children and parts out into `pending`.
  void detachChildren(std::vector<std::shared_ptr<const ForestNode>>& pending);
};

struct HtmlAccess {
  static const ForestNode* node(const Html& h) { return h.node_.get(); }
  static std::shared_ptr<const ForestNode>& pointer(Html& h) { return h.node_; }
  static Html make(std::shared_ptr<const ForestNode> node) { return Html(std::move(node)); }
};

inline const ForestNode* nodeOf(const Html& h) { return HtmlAccess::node(h); }

// The self-closing rule: no content and a name in validHtmlITags (exact case).
bool isSelfClosing(const HtmlTag& t);

}  // namespace xhtml::detail
