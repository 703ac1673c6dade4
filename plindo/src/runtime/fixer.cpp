/*
 * Checks an imported region's blocks before anything is read through them, and rewrites recorded
 * addresses to new ones. The constructor reads each block's header, requires one recorded resource
 * for all blocks and no overlap between their recorded ranges, then sorts blocks by recorded
 * address and, separately, by new address. claim maps a recorded address to its block, checks
 * alignment and room, and marks the object's granules in that block's bit set so no two objects
 * overlap. claimShared also remembers each target's kind, so a second pointer to the same object
 * of the same kind is accepted. drain runs the work list that fixRoot seeds.
 */
#include <algorithm>

#include "plindo/traits.hpp"

namespace plindo {
namespace {

constexpr std::uint64_t kBits = 64;

// Claims granules [from, to) in a bit set: false, changing nothing, when any is taken.
bool claimGranules(std::vector<std::uint64_t>& bits, std::uint64_t from, std::uint64_t to) {
  // The bits of word `word` that fall in granules [lo, hi); e.g. lo 60, hi 70 gives bits 60–63 of
  // word 0 and bits 0–5 of word 1.
  auto maskOf = [](std::uint64_t word, std::uint64_t lo, std::uint64_t hi) {
    std::uint64_t first = std::max(lo, word * kBits) - word * kBits;
    std::uint64_t last = std::min(hi, (word + 1) * kBits) - word * kBits;  // exclusive
    // Shifting by 64 is undefined, so a range that reaches the word's end takes all ones instead.
    std::uint64_t upper = last == kBits ? ~std::uint64_t{0} : (std::uint64_t{1} << last) - 1;
    return upper & ~((std::uint64_t{1} << first) - 1);
  };
  if (from >= to) return true;
  std::uint64_t firstWord = from / kBits;
  std::uint64_t lastWord = (to - 1) / kBits;
  // Every word is checked before any is set, so a failed claim leaves the bits as they were.
  for (std::uint64_t w = firstWord; w <= lastWord; ++w) {
    if (bits[w] & maskOf(w, from, to)) return false;
  }
  for (std::uint64_t w = firstWord; w <= lastWord; ++w) bits[w] |= maskOf(w, from, to);
  return true;
}

std::uint64_t granulesOf(std::uint64_t bytes) { return (bytes + runtime::kGranule - 1) / runtime::kGranule; }

// One word more than the whole words, so a partial last word always has room: 100 granules give 1
// + 1 = 2 words.
std::uint64_t claimWords(std::uint64_t blockSize) { return granulesOf(blockSize) / kBits + 1; }

}  // namespace

std::uint64_t Fixer::commitOfBlock(std::uint64_t size) {
  // The block's span as the region lists it, its entry in each table, and its claim bits.
  return sizeof(runtime::BlockSpan) + sizeof(Block) + sizeof(const Block*) +
         runtime::heapTakes(claimWords(size) * sizeof(std::uint64_t));
}

// The sharing map and work list allocate from the budget, so growing past the limit throws
// OverBudget, which fixRoot turns into null.
Fixer::Fixer(runtime::Region& region, runtime::CommitBudget& budget) : sharedKinds_(&budget), work_(&budget) {
  newResource_ = reinterpret_cast<std::uint64_t>(static_cast<std::pmr::memory_resource*>(&region));
  const std::vector<runtime::BlockSpan> spans = region.blocks();
  blocks_.reserve(spans.size());
  bool first = true;
  for (const runtime::BlockSpan& span : spans) {
    // Any early return leaves headersValid_ false, and fixRoot then refuses the import.
    if (span.used < runtime::kBlockHeaderSize) return;
    runtime::BlockHeader header;
    std::memcpy(&header, span.address, sizeof header);
    if (header.magic != runtime::headerMagic()) return;
    // The first header sets the recorded resource. Each block must match it and have a nonzero,
    // block-aligned self address that leaves room for its used bytes without wrapping.
    if (first) recordedResource_ = header.resource;
    if (header.resource != recordedResource_ || header.self == 0 || header.self % runtime::kBlockAlignment != 0 ||
        header.self > UINT64_MAX - span.used) {
      return;
    }
    first = false;
    Block block{header.self, span.address, span.used, std::vector<std::uint64_t>(claimWords(span.used))};
    // The header's granules are taken first, so no object can be claimed over it.
    claimGranules(block.claimed, 0, granulesOf(runtime::kBlockHeaderSize));
    blocks_.push_back(std::move(block));
  }
  if (blocks_.empty()) return;
  std::sort(blocks_.begin(), blocks_.end(), [](const Block& a, const Block& b) { return a.recorded < b.recorded; });
  for (std::size_t i = 1; i < blocks_.size(); ++i) {
    // A block recorded at 4096 with 2048 bytes and the next at 5120 overlap and are refused.
    if (blocks_[i - 1].recorded + blocks_[i - 1].size > blocks_[i].recorded) return;  // overlapping records
  }
  byNewAddress_.reserve(blocks_.size());
  for (const Block& block : blocks_) byNewAddress_.push_back(&block);
  std::sort(byNewAddress_.begin(), byNewAddress_.end(),
            [](const Block* a, const Block* b) { return std::less<>()(a->data, b->data); });
  headersValid_ = true;
}

Fixer::Block* Fixer::blockOfRecorded(std::uint64_t recorded) {
  auto after = std::upper_bound(blocks_.begin(), blocks_.end(), recorded,
                                [](std::uint64_t address, const Block& b) { return address < b.recorded; });
  // upper_bound gives the first block recorded after the address; only the one before it can hold
  // it, and the unsigned difference rejects addresses past its end.
  if (after == blocks_.begin()) return nullptr;
  Block& block = *std::prev(after);
  return recorded - block.recorded < block.size ? &block : nullptr;
}

std::byte* Fixer::claimShared(std::uint64_t recorded, std::uint64_t bytes, std::size_t alignment, const void* kind,
                              bool& fresh) {
  fresh = false;
  Block* block = blockOfRecorded(recorded);
  if (block == nullptr) return nullptr;
  std::byte* target = block->data + (recorded - block->recorded);
  auto known = sharedKinds_.find(target);
  // A known target is returned only for the same kind, with fresh false so it is not fixed twice;
  // another kind at that place fails.
  if (known != sharedKinds_.end()) return known->second == kind ? target : nullptr;
  target = claim(recorded, bytes, alignment);
  if (target == nullptr) return nullptr;
  sharedKinds_.emplace(target, kind);
  fresh = true;
  return target;
}

std::byte* Fixer::claim(std::uint64_t recorded, std::uint64_t bytes, std::size_t alignment) {
  Block* block = blockOfRecorded(recorded);
  if (block == nullptr) return nullptr;
  std::uint64_t offset = recorded - block->recorded;
  // blockOfRecorded keeps offset below size, so size - offset cannot wrap.
  if (offset % runtime::kGranule != 0 || offset % alignment != 0 || bytes > block->size - offset) return nullptr;
  std::uint64_t from = offset / runtime::kGranule;
  if (!claimGranules(block->claimed, from, from + granulesOf(bytes))) return nullptr;
  return block->data + offset;
}

std::uint64_t Fixer::recordedAddressOf(const std::byte* at) const {
  auto after = std::upper_bound(byNewAddress_.begin(), byNewAddress_.end(), at,
                                [](const std::byte* p, const Block* b) { return std::less<>()(p, b->data); });
  const Block* block = *std::prev(after);  // `at` always lies in an object already claimed
  return block->recorded + static_cast<std::uint64_t>(at - block->data);
}

bool Fixer::fixResource(std::uint64_t& resource) const {
  if (resource != recordedResource_) return false;
  resource = newResource_;
  return true;
}

bool Fixer::drain() {
  // Work is taken last-in first-out from a vector, so deep pointer chains use no stack; the first
  // failing entry stops everything.
  while (!work_.empty()) {
    Work next = work_.back();
    work_.pop_back();
    if (!next.fix(*this, next.at, next.count)) return false;
  }
  return true;
}

}  // namespace plindo
