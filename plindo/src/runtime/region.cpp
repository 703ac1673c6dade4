/*
 * A Region is a polymorphic memory resource that hands out memory by moving an offset through a
 * list of aligned blocks. Each block opens with a header that records a marker, the block's own
 * address and the region's address. Allocation fills only the last block and opens a new one when
 * it has no room. All blocks are freed together when the region is destroyed. Each block is also
 * entered in a process-wide registry, so containsAny can answer for every region while contains
 * looks only at this one. A mutex guards the block list, and the registry has its own mutex.
 */
#include "plindo/runtime/region.hpp"

#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <string>

#include "plindo/runtime/commit_budget.hpp"

namespace plindo::runtime {
namespace {

// Every live block of every region, by start address, for membership in any region.
class BlockRegistry {
 public:
  // Maps a block's start to its end. Adding a start that is already present overwrites its end.
  void add(const std::byte* start, std::uint64_t size) {
    std::scoped_lock hold(mutex_);
    ends_[reinterpret_cast<std::uintptr_t>(start)] = reinterpret_cast<std::uintptr_t>(start) + size;
  }
  void remove(const std::byte* start) {
    std::scoped_lock hold(mutex_);
    ends_.erase(reinterpret_cast<std::uintptr_t>(start));
  }
  bool contains(const void* p) const {
    auto at = reinterpret_cast<std::uintptr_t>(p);
    std::scoped_lock hold(mutex_);
    // upper_bound finds the first block that starts after p, so the block before it is the only
    // one that can hold p. With blocks [100,164) and [300,400), p=150 finds 300, steps back to 100
    // and gets 150 < 164, so true. p=200 also steps back to 100 but gets 200 < 164, so false.
    auto next = ends_.upper_bound(at);
    if (next == ends_.begin()) return false;
    return at < std::prev(next)->second;
  }

 private:
  // Mutable so that the const contains can still lock it.
  mutable std::mutex mutex_;
  std::map<std::uintptr_t, std::uintptr_t> ends_;
};

// A node of the registry's map: three links and a colour, then the start and the end.
constexpr std::uint64_t kRegistryNodeBytes = 4 * 8 + 2 * 8;

BlockRegistry& registry() {
  // A function-local static, so it is built once on first use, and C++ makes that first
  // construction thread-safe.
  static BlockRegistry instance;
  return instance;
}

// Rounds n up to a multiple of alignment: alignUp(40, 16) is 48 and alignUp(48, 16) stays 48.
std::uint64_t alignUp(std::uint64_t n, std::uint64_t alignment) { return (n + alignment - 1) / alignment * alignment; }

}  // namespace

Region::Region(std::uint64_t blockSize) : blockSize_(blockSize) {
  if (blockSize > kMaxBlockSize) throw std::bad_alloc();
  // The first block is never smaller than its header, even when the requested block size is.
  newBlock(std::max<std::uint64_t>(blockSize, kBlockHeaderSize));
}

// Starts with no blocks and a block size of 0, so the first allocation gets a block of exactly the
// header, padding and value.
Region::Region(Empty) : blockSize_(0) {}

Region::~Region() {
  for (const Block& block : blocks_) {
    // The block leaves the registry before its memory is freed, so containsAny never answers true
    // for freed memory.
    registry().remove(block.data);
    ::operator delete(block.data, std::align_val_t{kBlockAlignment});
  }
}

Region::Block& Region::newBlock(std::uint64_t capacity) {
  // Room first, so that the block cannot be lost by a failing push.
  if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() * 2 + 4);
  auto* data = static_cast<std::byte*>(::operator new(capacity, std::align_val_t{kBlockAlignment}));
  // Cannot reallocate after the reserve above, so this push cannot throw and leak data.
  Block& block = blocks_.emplace_back(Block{data, capacity, kBlockHeaderSize});
  writeHeader(block);
  registry().add(data, capacity);
  return block;
}

void Region::writeHeader(const Block& block) {
  // Stores the address of the memory_resource base, which is the pointer that pmr containers hold,
  // and not necessarily equal to this.
  BlockHeader header{headerMagic(), reinterpret_cast<std::uint64_t>(block.data),
                     reinterpret_cast<std::uint64_t>(static_cast<std::pmr::memory_resource*>(this)), 0};
  std::memcpy(block.data, &header, sizeof header);
}

void* Region::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (alignment > kMaxAlignment) {
    throw std::invalid_argument("plindo: a region places values aligned to at most " + std::to_string(kMaxAlignment) +
                                " bytes, not " + std::to_string(alignment));
  }
  alignment = std::max(alignment, kGranule);
  std::scoped_lock hold(blocksMutex_);
  if (!blocks_.empty()) {
    Block& last = blocks_.back();
    std::uint64_t start = alignUp(last.used, alignment);
    // start <= capacity is tested first so that capacity - start cannot wrap. Take used=40,
    // alignment 16 and capacity 64: start is 48, and 20 bytes do not fit because only 16 remain.
    if (start <= last.capacity && bytes <= last.capacity - start) {
      last.used = start + bytes;
      return last.data + start;
    }
  }
  if (bytes > kMaxBlockSize) throw std::bad_alloc();
  // A value larger than the block size gets a block of its own size.
  std::uint64_t start = alignUp(kBlockHeaderSize, alignment);
  Block& block = newBlock(std::max<std::uint64_t>(blockSize_, start + bytes));
  // The new block becomes the last one, so any room left in the block before it is never used
  // again.
  block.used = start + bytes;
  return block.data + start;
}

std::uint64_t Region::size() const {
  std::scoped_lock hold(blocksMutex_);
  std::uint64_t total = 0;
  // Counts capacities, not the bytes in use.
  for (const Block& block : blocks_) total += block.capacity;
  return total;
}

void Region::resize(std::uint64_t blockSize) {
  std::scoped_lock hold(blocksMutex_);
  // Affects only blocks made later. Too large a size is clamped here, whereas the constructor
  // throws.
  blockSize_ = std::min(blockSize, kMaxBlockSize);
}

bool Region::contains(const void* p) const {
  auto* at = static_cast<const std::byte*>(p);
  std::scoped_lock hold(blocksMutex_);
  for (const Block& block : blocks_) {
    // std::less_equal<> and std::less<> give a total order even for pointers into unrelated
    // allocations, which the built-in operators do not.
    if (std::less_equal<>()(block.data, at) && std::less<>()(at, block.data + block.capacity)) return true;
  }
  return false;
}

std::vector<BlockSpan> Region::blocks() const {
  std::scoped_lock hold(blocksMutex_);
  std::vector<BlockSpan> spans;
  spans.reserve(blocks_.size());
  for (const Block& block : blocks_) spans.push_back({block.data, block.used});
  return spans;
}

std::byte* Region::allocateBlock(std::uint64_t size) {
  std::scoped_lock hold(blocksMutex_);
  Block& block = newBlock(size);
  // Marks the whole block as used, so no later allocation of a nonzero size finds room in it.
  block.used = size;
  return block.data;
}

std::uint64_t Region::commitOfBlock(std::uint64_t size) {
  // The table grows by doubling: while it moves, the old entries and twice as many new ones
  // are held, three per block.
  return heapTakes(size, kBlockAlignment) + 3 * sizeof(Block) + heapTakes(kRegistryNodeBytes);
}

void Region::stampHeaders() {
  std::scoped_lock hold(blocksMutex_);
  for (const Block& block : blocks_) writeHeader(block);
}

// Asks the registry, so this is true for a live block of any region.
bool containsAny(const void* p) { return registry().contains(p); }

}  // namespace plindo::runtime
