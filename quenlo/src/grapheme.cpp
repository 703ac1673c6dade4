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

struct MarkRun {
  std::atomic<std::uint32_t> holders{0};
  std::u32string marks;
};

// Every run held by some grapheme, by number. Runs live in blocks that never move, so
// a holder reads its run and changes the count without the lock; numbers given back
// are used again.
class MarkTable {
 public:
  std::uint32_t intern(std::u32string_view marks) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (auto it = numbers_.find(marks); it != numbers_.end()) {
      at(it->second).holders.fetch_add(1, std::memory_order_relaxed);
      return it->second;
    }
    std::uint32_t id = 0;
    if (!free_.empty()) {
      id = free_.back();
      free_.pop_back();
    } else {
      id = ++used_;
      if (id >= kBlockSize * kBlocks) throw std::length_error("quenlo: too many distinct runs of marks");
      std::atomic<Block*>& block = blocks_[id / kBlockSize];
      if (block.load(std::memory_order_relaxed) == nullptr) block.store(new Block, std::memory_order_release);
    }
    MarkRun& run = at(id);
    run.marks.assign(marks);
    run.holders.store(1, std::memory_order_relaxed);
    numbers_.emplace(run.marks, id);
    return id;
  }

  MarkRun& at(std::uint32_t id) { return (*blocks_[id / kBlockSize].load(std::memory_order_acquire))[id % kBlockSize]; }

  void release(std::uint32_t id) {
    MarkRun& run = at(id);
    if (run.holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    const std::lock_guard<std::mutex> hold(lock_);
    // Interned again since the count reached zero: still held.
    if (run.holders.load(std::memory_order_acquire) != 0) return;
    numbers_.erase(run.marks);
    std::u32string().swap(run.marks);
    free_.push_back(id);
  }

 private:
  static constexpr std::uint32_t kBlockSize = 4096;
  static constexpr std::uint32_t kBlocks = 4096;
  using Block = std::array<MarkRun, kBlockSize>;

  std::mutex lock_;
  std::unordered_map<std::u32string_view, std::uint32_t> numbers_;
  std::vector<std::uint32_t> free_;
  std::uint32_t used_ = 0;
  std::array<std::atomic<Block*>, kBlocks> blocks_{};
};

// Never destroyed: graphemes in static objects may be freed after other statics go.
MarkTable& markTable() {
  static auto* table = new MarkTable;
  return *table;
}

}  // namespace

Marks::Marks(std::u32string_view marks) {
  if (!marks.empty()) id_ = markTable().intern(marks);
}

void Marks::retainRun(std::uint32_t id) { markTable().at(id).holders.fetch_add(1, std::memory_order_relaxed); }

void Marks::releaseRun(std::uint32_t id) { markTable().release(id); }

std::u32string_view Marks::view() const {
  if (id_ == 0) return {};
  return markTable().at(id_).marks;
}

Marks& Marks::operator+=(char32_t mark) {
  std::u32string run(view());
  run += mark;
  *this = Marks(run);
  return *this;
}

}  // namespace quenlo
