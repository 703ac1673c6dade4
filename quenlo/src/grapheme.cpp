#include "grapheme.hpp"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace quenlo {

namespace {

// Values held by number, each while something holds its number: interning an equal
// value gives the same number, and a value no one holds any more is given back. Values
// live in blocks that never move, so a holder reads its value and changes the count
// without the lock; numbers given back are used again. Key is what a value is found by
// (keyOf gives it; it may look into the value, which stays put while interned).
template <class Value, class Key, Key (*keyOf)(const Value&)>
class InternTable {
 public:
  struct Slot {
    std::atomic<std::uint32_t> holders{0};
    bool interned = false;  // under the lock
    Value value;
  };

  // The number of the value found by key, with one more holder; make(value) fills in
  // a new one.
  template <class Make>
  std::uint32_t intern(const Key& key, Make make) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (auto it = numbers_.find(key); it != numbers_.end()) {
      at(it->second).holders.fetch_add(1, std::memory_order_relaxed);
      return it->second;
    }
    std::uint32_t id = 0;
    if (!free_.empty()) {
      id = free_.back();
      free_.pop_back();
    } else {
      id = ++used_;
      if (id >= kBlockSize * kBlocks) throw std::length_error("quenlo: too many distinct graphemes with marks");
      std::atomic<Block*>& block = blocks_[id / kBlockSize];
      if (block.load(std::memory_order_relaxed) == nullptr) block.store(new Block, std::memory_order_release);
    }
    Slot& slot = at(id);
    make(slot.value);
    slot.interned = true;
    slot.holders.store(1, std::memory_order_relaxed);
    numbers_.emplace(keyOf(slot.value), id);
    return id;
  }

  Slot& at(std::uint32_t id) { return (*blocks_[id / kBlockSize].load(std::memory_order_acquire))[id % kBlockSize]; }

  void retain(std::uint32_t id) { at(id).holders.fetch_add(1, std::memory_order_relaxed); }

  void release(std::uint32_t id) {
    Slot& slot = at(id);
    if (slot.holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    Value gone;  // freed after the lock: it may hold a number of another table
    const std::lock_guard<std::mutex> hold(lock_);
    // Interned again since the count reached zero: still held. Or already given back:
    // two holders that let go at once may both have seen the count reach zero.
    if (slot.holders.load(std::memory_order_acquire) != 0 || !slot.interned) return;
    slot.interned = false;
    numbers_.erase(keyOf(slot.value));
    std::swap(gone, slot.value);
    free_.push_back(id);
  }

 private:
  static constexpr std::uint32_t kBlockSize = 4096;
  static constexpr std::uint32_t kBlocks = 4096;
  using Block = std::array<Slot, kBlockSize>;

  std::mutex lock_;
  std::unordered_map<Key, std::uint32_t> numbers_;
  std::vector<std::uint32_t> free_;
  std::uint32_t used_ = 0;
  std::array<std::atomic<Block*>, kBlocks> blocks_{};
};

std::u32string_view runKey(const std::u32string& marks) { return marks; }
using MarkTable = InternTable<std::u32string, std::u32string_view, runKey>;

// Never destroyed: graphemes in static objects may be freed after other statics go.
MarkTable& markTable() {
  static auto* table = new MarkTable;
  return *table;
}

// A grapheme with marks (or with a base too large for a plain cell), found by its base
// and the number of its marks.
struct MarkedGrapheme {
  std::uint64_t key = 0;
  char32_t base = 0;
  Marks marks;
};
std::uint64_t pairKeyOf(const MarkedGrapheme& g) { return g.key; }
using PairTable = InternTable<MarkedGrapheme, std::uint64_t, pairKeyOf>;

PairTable& pairTable() {
  static auto* table = new PairTable;
  return *table;
}

}  // namespace

// --- Marks ---

Marks::Marks(std::u32string_view marks) {
  if (!marks.empty()) id_ = markTable().intern(marks, [&](std::u32string& run) { run.assign(marks); });
}

void Marks::retainRun(std::uint32_t id) { markTable().retain(id); }

void Marks::releaseRun(std::uint32_t id) { markTable().release(id); }

std::u32string_view Marks::view() const {
  if (id_ == 0) return {};
  return markTable().at(id_).value;
}

Marks& Marks::operator+=(char32_t mark) {
  std::u32string run(view());
  run += mark;
  *this = Marks(run);
  return *this;
}

// --- Cell ---

std::uint32_t Cell::intern(const Grapheme& g) {
  const std::uint64_t key = (std::uint64_t{g.gBaseChar} << 32) | g.combiningChars.id_;
  const std::uint32_t id = pairTable().intern(key, [&](MarkedGrapheme& slot) {
    slot.key = key;
    slot.base = g.gBaseChar;
    slot.marks = g.combiningChars;
  });
  return kTagBit | id;
}

void Cell::retainPair(std::uint32_t bits) { pairTable().retain(bits & ~kTagBit); }

void Cell::releasePair(std::uint32_t bits) { pairTable().release(bits & ~kTagBit); }

char32_t Cell::taggedBase() const { return pairTable().at(bits_ & ~kTagBit).value.base; }

Grapheme Cell::taggedGrapheme() const {
  const MarkedGrapheme& pair = pairTable().at(bits_ & ~kTagBit).value;
  return Grapheme{pair.base, pair.marks};
}

}  // namespace quenlo
