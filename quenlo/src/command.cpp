#include "command.hpp"

namespace quenlo::detail {

std::optional<char32_t> printableKeyChar(const Key& key) {
  const auto c = key.baseKey.character();
  if (!c || key.modifier != noModifier || !platform::isPrintable(*c)) return std::nullopt;
  return c;
}

namespace {
std::string describeKeyClass(KeyClass match, const Key& key) {
  switch (match) {
    case KeyClass::OneKey: return show(key);
    case KeyClass::PrintableChar: return "<printable character>";
    case KeyClass::AnyKey: return "<any key>";
    case KeyClass::Custom: break;
  }
  return "<keys of its own>";
}

// The table's own order of keys, cheaper than a comparison of the variants: the
// modifier flags, the kind of base key, then its character or number.
std::uint64_t keyHead(const Key& k) {
  const std::uint64_t flags = (k.modifier.hasControl ? 4u : 0u) | (k.modifier.hasMeta ? 2u : 0u) |
                              (k.modifier.hasShift ? 1u : 0u);
  const auto* c = std::get_if<KeyChar>(&k.baseKey.variant());
  return flags << 40 | static_cast<std::uint64_t>(k.baseKey.index()) << 32 | (c ? c->ch : 0u);
}

std::int64_t keyNumber(const Key& k) {
  const auto* f = std::get_if<FunKey>(&k.baseKey.variant());
  return f ? f->number : 0;
}

bool keyLess(const std::pair<Key, std::uint32_t>& a, const std::pair<Key, std::uint32_t>& b) {
  const std::uint64_t ha = keyHead(a.first);
  const std::uint64_t hb = keyHead(b.first);
  if (ha != hb) return ha < hb;
  return keyNumber(a.first) < keyNumber(b.first);
}
}  // namespace

KeyTable::KeyTable(std::vector<KeyRow> rows) : rows_(std::move(rows)) {
  for (std::uint32_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].match == KeyClass::OneKey) oneKeys_.emplace_back(rows_[i].key, i);
    else general_.push_back(i);
  }
  // A key bound by two rows answers with the first.
  std::stable_sort(oneKeys_.begin(), oneKeys_.end(), keyLess);
  oneKeys_.erase(std::unique(oneKeys_.begin(), oneKeys_.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 oneKeys_.end());
}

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

Rc<KeyValues> mapValues(const KeyValues& in, const KeptMap& f) {
  auto out = makeRc<KeyValues>();
  KeyValues& v = fresh(out);
  v.values.reserve(in.values.size());
  for (const auto& x : in.values) v.values.push_back(f(x));
  for (const auto& make : in.makers) v.makers.push_back([f, make](char32_t c) { return f(make(c)); });
  for (const auto& ask : in.asked) {
    v.asked.push_back([f, ask](const Key& k) -> std::optional<KeyConsumed<Rc<Counted>>> {
      auto found = ask(k);
      if (!found) return std::nullopt;
      return KeyConsumed<Rc<Counted>>{found->consumption, f(found->value)};
    });
  }
  return out;
}

std::pair<std::vector<KeyRow>, Rc<KeyValues>> chooseFirst(
    const std::vector<std::pair<const KeyTable*, const KeyValues*>>& maps) {
  std::vector<KeyRow> rows;
  auto values = makeRc<KeyValues>();
  KeyValues& out = fresh(values);
  for (const auto& [table, in] : maps) {
    const auto valuesBefore = static_cast<std::uint32_t>(out.values.size());
    const auto makersBefore = static_cast<std::uint32_t>(out.makers.size());
    const auto askedBefore = static_cast<std::uint32_t>(out.asked.size());
    for (KeyRow row : table->rows()) {
      if (row.match == KeyClass::Custom) row.slot += askedBefore;
      else if (row.madeFromChar) row.slot += makersBefore;
      else row.slot += valuesBefore;
      rows.push_back(row);
    }
    out.values.insert(out.values.end(), in->values.begin(), in->values.end());
    out.makers.insert(out.makers.end(), in->makers.begin(), in->makers.end());
    out.asked.insert(out.asked.end(), in->asked.begin(), in->asked.end());
  }
  return {std::move(rows), std::move(values)};
}

std::pair<std::vector<KeyRow>, Rc<KeyValues>> oneRowParts(KeyClass match, Consumption consumption, const Key& key,
                                                          Rc<Counted> value) {
  auto values = makeRc<KeyValues>();
  fresh(values).values.push_back(std::move(value));
  KeyRow row;
  row.match = match;
  row.key = key;
  row.consumption = consumption;
  return {std::vector<KeyRow>{row}, std::move(values)};
}

std::pair<std::vector<KeyRow>, Rc<KeyValues>> customRowParts(KeyValues::Asked lookup) {
  auto values = makeRc<KeyValues>();
  fresh(values).asked.push_back(std::move(lookup));
  KeyRow row;
  row.match = KeyClass::Custom;
  return {std::vector<KeyRow>{row}, std::move(values)};
}

std::vector<BindingDescription> describeTable(const KeyTable& table) {
  std::vector<BindingDescription> out;
  std::vector<Key> seen;
  for (const KeyRow& row : table.rows()) {
    if (row.match == KeyClass::OneKey) {
      if (std::find(seen.begin(), seen.end(), row.key) != seen.end()) continue;
      seen.push_back(row.key);
    }
    out.push_back({describeKeyClass(row.match, row.key), std::string(row.name)});
  }
  return out;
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
