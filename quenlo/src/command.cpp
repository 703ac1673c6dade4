/*
 * Looks up keys in a built table and walks programs over a stack of frames kept in reusable byte
 * blocks. The top frame steps until it waits for a key or delivers its value; a frame that
 * delivers is popped, and its storage goes back to the frames pushed after it.
 */
#include "command.hpp"

#include "key_order.hpp"

namespace quenlo::detail {

std::optional<char32_t> printableKeyChar(const Key& key) {
  const auto c = key.baseKey.character();
  if (!c || key.modifier != noModifier || !platform::isPrintable(*c)) return std::nullopt;
  return c;
}

// The single-key row bounds the search, so a class row before it wins. For example, with
// PrintableChar at row 2 and OneKey 'a' at row 5, a lookup of 'a' from 0 gets limit 5 and returns
// row 2.
std::uint32_t KeyTable::candidate(const Key& key, std::uint32_t from) const {
  std::uint32_t limit = kNoRow;
  const auto exact = std::lower_bound(oneKeys_.begin(), oneKeys_.end(), std::pair<Key, std::uint32_t>{key, 0}, keyLess);
  if (exact != oneKeys_.end() && exact->first == key && exact->second >= from) limit = exact->second;
  for (auto it = std::lower_bound(general_.begin(), general_.end(), from); it != general_.end() && *it < limit; ++it) {
    switch (rows_[*it].match) {
      case KeyClass::PrintableChar:
        if (printableKeyChar(key)) return *it;
        break;
      case KeyClass::AnyKey:
      case KeyClass::Custom: return *it;
      case KeyClass::OneKey: break;
    }
  }
  return limit;
}

std::optional<KeyConsumed<Rc<Counted>>> lookupKept(const KeyTable& table, const KeyValues& values, const Key& key) {
  // A Custom row may decline, so the search resumes just past it.
  for (std::uint32_t i = table.candidate(key, 0); i != kNoRow; i = table.candidate(key, i + 1)) {
    const KeyRow& row = table.rows()[i];
    if (row.match == KeyClass::Custom) {
      if (auto found = values.asked[row.slot](key)) return found;
      continue;
    }
    if (row.madeFromChar) return KeyConsumed<Rc<Counted>>{row.consumption, values.makers[row.slot](*printableKeyChar(key))};
    return KeyConsumed<Rc<Counted>>{row.consumption, values.values[row.slot]};
  }
  return std::nullopt;
}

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
  // Rounding keeps every frame aligned to max_align_t; with an alignment of 16, 40 bytes take 48.
  size = roundUp(size);
  if (blocks_.empty()) blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockSize));
  if (used_ + size > kBlockSize) {
    // A block kept from before is reused rather than allocated again.
    if (block_ + 1 == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockSize));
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
