#include "command.hpp"

namespace quenlo::detail {

void NodeBase::freeChain(Rc<NodeBase> next) noexcept {
  // Unlink children we own alone before they are destroyed, so that no destructor
  // reaches the next one.
  while (next.unique()) {
    Rc<NodeBase> after = next->takeChainChild();
    next = std::move(after);
  }
}

Walk::Walk(std::unique_ptr<Frame> root) { frames_.push_back(std::move(root)); }

Walk::~Walk() {
  // The frames on top run for the ones below: free them first.
  while (!frames_.empty()) frames_.pop_back();
}

bool Walk::advance(LineEditor& editor, WalkHooks& hooks) {
  StepContext cx{*this, editor, hooks};
  while (!frames_.empty()) {
    switch (frames_.back()->step(cx)) {
      case Step::Moved: break;
      case Step::WaitsForKey: return false;
      case Step::Delivered: frames_.pop_back(); break;
    }
  }
  return true;
}

KeyOutcome Walk::feedKey(const Key& key) {
  if (frames_.empty()) return KeyOutcome::Unbound;
  const std::optional<Consumption> taken = frames_.back()->feedKey(key);
  if (!taken) return KeyOutcome::Unbound;
  return *taken == Consumption::Consumed ? KeyOutcome::Consumed : KeyOutcome::NotConsumed;
}

}  // namespace quenlo::detail
