#include "command.hpp"

namespace quenlo::detail {

namespace {

// The child that a long chain grows through, moved out of the node.
Prog takeChainChild(const ProgNode& n) {
  if (const auto* e = std::get_if<ProgNode::DoEffect>(&n.node)) return std::move(e->next);
  if (const auto* b = std::get_if<ProgNode::Bind>(&n.node)) return std::move(b->first);
  return nullptr;
}

}  // namespace

ProgNode::~ProgNode() {
  Prog next = takeChainChild(*this);
  // Unlink children we own alone before they are destroyed recursively.
  while (next && next.use_count() == 1) {
    Prog after = takeChainChild(*next);
    next = std::move(after);
  }
}

void Walk::advance(LineEditor& editor, const std::function<void(const Effect&)>& onEffect) {
  while (!result_) {
    const ProgNode& n = *current_;
    if (const auto* r = std::get_if<ProgNode::Result>(&n.node)) {
      if (continuations_.empty()) {
        result_ = r->value;
        return;
      }
      Continuation then = std::move(continuations_.back());
      continuations_.pop_back();
      current_ = then(r->value);
    } else if (const auto* b = std::get_if<ProgNode::Bind>(&n.node)) {
      continuations_.push_back(b->then);
      current_ = b->first;
    } else if (const auto* e = std::get_if<ProgNode::DoEffect>(&n.node)) {
      onEffect(e->effect);
      current_ = e->next;
    } else if (const auto* a = std::get_if<ProgNode::Action>(&n.node)) {
      current_ = a->run(editor);
    } else {
      return;  // a key wait
    }
  }
}

KeyOutcome Walk::feedKey(const Key& key) {
  const auto* wait = std::get_if<ProgNode::GetKey>(&current_->node);
  if (!wait) return KeyOutcome::Unbound;
  auto found = wait->lookup(key);
  if (!found) return KeyOutcome::Unbound;
  current_ = std::move(found->value);
  return found->consumed() ? KeyOutcome::Consumed : KeyOutcome::NotConsumed;
}

}  // namespace quenlo::detail
