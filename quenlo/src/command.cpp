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

Walk::Walk(std::unique_ptr<Frame> root) : root_(std::move(root)) { frames_.push_back({root_.get(), kRoot, 0}); }

Walk::~Walk() {
  // The frames on top run for the ones below: free them first.
  while (!frames_.empty()) pop();
}

namespace {
constexpr std::size_t roundUp(std::size_t size) {
  constexpr std::size_t align = alignof(std::max_align_t);
  return (size + align - 1) / align * align;
}
}  // namespace

Walk::Place Walk::reserve(std::size_t size) {
  size = roundUp(size);
  if (blocks_.empty()) blocks_.push_back(std::make_unique<std::byte[]>(kBlockSize));
  if (used_ + size > kBlockSize) {
    if (block_ + 1 == blocks_.size()) blocks_.push_back(std::make_unique<std::byte[]>(kBlockSize));
    ++block_;
    used_ = 0;
  }
  const Place place{blocks_[block_].get() + used_, block_, used_};
  used_ += size;
  return place;
}

void Walk::pop() {
  const Entry top = frames_.back();
  frames_.pop_back();
  if (top.block == kRoot) return;  // owned by root_
  top.frame->~Frame();
  // The frames below it end where it started.
  block_ = top.block;
  used_ = top.offset;
}

bool Walk::advance(LineEditor& editor, WalkHooks& hooks) {
  StepContext cx{*this, editor, hooks};
  while (!frames_.empty()) {
    switch (frames_.back().frame->step(cx)) {
      case Step::Moved: break;
      case Step::WaitsForKey: return false;
      case Step::Delivered: pop(); break;
    }
  }
  return true;
}

KeyOutcome Walk::feedKey(const Key& key) {
  if (frames_.empty()) return KeyOutcome::Unbound;
  const std::optional<Consumption> taken = frames_.back().frame->feedKey(key);
  if (!taken) return KeyOutcome::Unbound;
  return *taken == Consumption::Consumed ? KeyOutcome::Consumed : KeyOutcome::NotConsumed;
}

}  // namespace quenlo::detail
