#pragma once
// Slabs for small blocks of one size, and a per-thread cache in front of them.
//
// A slab carves its blocks from segments whose start is aligned to kSegmentAlign, so
// the segment a block belongs to is found by masking the block's address. A segment
// counts its blocks in use and keeps the ones given back for reuse; one whose blocks are
// all back is returned to the system, except for spares of at most kSpareBytes kept
// (the largest first) so that a build and free cycle does not map and unmap over and
// over.
//
// Returning a whole segment hands its pages back to the kernel but keeps it mapped for a
// while, as a dormant segment, up to a slab's limit (kDormantBytes): the kernel takes
// those pages whenever it needs memory, and until it does, the next large structure
// reuses them without a fresh mapping, page faults and the zeroing of every page. A
// program rendering one large document after another would otherwise pay all three for
// every document. Segments beyond the limit are unmapped, and so is a dormant segment
// at the slab's first change of segments once it has slept kDormantMillis.
//
// Small programs stay small: a slab's first segments are 64 KB and each new one is as
// large as all the slab's segments together, up to kSegmentAlign. Segments of that full
// size are advised to the kernel as huge-page candidates: on a machine where the first
// touch of every small page traps, that makes building a large structure several times
// faster.
//
// Segment memory is touched only as blocks are handed out, never ahead of use.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>

#pragma GCC visibility push(default)
namespace platform::detail {

// The header at the start of every segment.
struct SlabSegment;

class CellSlab {
 public:
  static constexpr std::size_t kSegmentAlign = std::size_t{2} << 20;
  static constexpr std::size_t kFirstSegment = std::size_t{64} << 10;
  static constexpr std::size_t kSpareBytes = kSegmentAlign;
  static constexpr std::size_t kDormantBytes = std::size_t{256} << 20;
  static constexpr std::size_t kMaxDormant = kDormantBytes / kSegmentAlign;
  static constexpr std::uint64_t kDormantMillis = 1000;

  // blockSize: a multiple of 8, at least a pointer. Blocks are aligned to 8, and to 16
  // when blockSize is a multiple of 16: an object whose alignment is 16 has a size
  // that is a multiple of 16 too.
  // dormantBytes (at most kDormantBytes) and dormantMillis bound the dormant segments.
  constexpr explicit CellSlab(std::size_t blockSize, std::size_t dormantBytes = kDormantBytes,
                              std::uint64_t dormantMillis = kDormantMillis) noexcept
      : blockSize_(blockSize),
        dormantLimit_((dormantBytes < kDormantBytes ? dormantBytes : kDormantBytes) / kSegmentAlign),
        dormantMillis_(dormantMillis) {}
  CellSlab(const CellSlab&) = delete;
  CellSlab& operator=(const CellSlab&) = delete;

  // Stores up to n fresh blocks in out and returns how many: n unless the system
  // refuses memory after at least one block was found. Throws std::bad_alloc when
  // not even one can be had.
  std::size_t take(void** out, std::size_t n);
  // Returns n blocks that take handed out (by this slab, on any thread).
  void give(void* const* blocks, std::size_t n) noexcept;
  // The same for n blocks linked through their first words, the last one's link null.
  void giveList(void* first, std::size_t n) noexcept;
  // Up to n blocks for a thread's stock, from the first open segment: its freed blocks,
  // stored in out, or when it has none, a run of its untouched blocks, which stay
  // untouched until the caller carves them. Throws std::bad_alloc like take.
  struct Stock {
    std::size_t listed;  // blocks stored in out
    char* run;           // first block of the run, or null
    std::size_t inRun;   // blocks in the run
  };
  Stock takeStock(void** out, std::size_t n);
  std::size_t blockSize() const noexcept { return blockSize_; }

  struct Counts {
    std::size_t blocksInUse;  // handed out and not given back
    std::size_t segments;      // mapped now, spares and dormant ones included
    std::size_t mappedBytes;   // their total size
    std::size_t mapsMade;      // segments asked of the system since the slab was made
    std::size_t dormantBytes;  // of mappedBytes, in dormant segments
  };
  Counts counts() const;

 private:
  SlabSegment* newSegment();
  void giveOne(void* block) noexcept;  // under the lock
  void retire(SlabSegment* seg) noexcept;
  bool putToSleep(SlabSegment* seg) noexcept;
  void unmapStale() noexcept;
  void unmap(SlabSegment* seg, std::size_t bytes) noexcept;  // and stops counting it
  void listOpen(SlabSegment* seg) noexcept;
  void unlistOpen(SlabSegment* seg) noexcept;

  std::size_t blockSize_;
  mutable std::mutex mutex_;
  SlabSegment* open_ = nullptr;   // segments with a block to hand out
  SlabSegment* spares_ = nullptr;  // empty segments kept for the next need
  std::size_t spareBytes_ = 0;
  // Dormant segments are listed here, not through their headers: the kernel may have
  // taken a dormant segment's pages, and with them anything written there. In the order
  // they were put to sleep.
  struct Dormant {
    SlabSegment* seg;
    std::uint64_t since;  // monotonic milliseconds
  };
  Dormant dormant_[kMaxDormant] = {};
  std::size_t dormantCount_ = 0;
  std::size_t dormantLimit_;
  std::uint64_t dormantMillis_;
  Counts counts_{};
};

// One slab for each block size of 8, 16, 24, ... up to (kClasses - 1) * 8 bytes; class c
// holds blocks of c * 8 bytes (class 0 is never used). Steps of 8 rather than 16 because
// a block's slack is paid once per cell, and a document is millions of cells.
struct CellSlabs {
  static constexpr std::size_t kGrain = 8;
  static constexpr std::size_t kClasses = 31;
  CellSlab classes[kClasses] = {
      CellSlab(8),   CellSlab(8),   CellSlab(16),  CellSlab(24),  CellSlab(32),  CellSlab(40),  CellSlab(48),
      CellSlab(56),  CellSlab(64),  CellSlab(72),  CellSlab(80),  CellSlab(88),  CellSlab(96),  CellSlab(104),
      CellSlab(112), CellSlab(120), CellSlab(128), CellSlab(136), CellSlab(144), CellSlab(152), CellSlab(160),
      CellSlab(168), CellSlab(176), CellSlab(184), CellSlab(192), CellSlab(200), CellSlab(208), CellSlab(216),
      CellSlab(224), CellSlab(232), CellSlab(240)};

  static constexpr std::size_t classOf(std::size_t size) noexcept { return (size + kGrain - 1) / kGrain; }
  CellSlab& operator[](std::size_t c) noexcept { return classes[c]; }
};

// Slabs are kept for the life of the process, so that blocks freed by exit-time
// destructors still have a slab to go to.
static_assert(std::is_trivially_destructible_v<CellSlabs>);

// The slabs the memoising cells come from (lazy_cells.cpp; not in sanitizer builds,
// where cells come from ::operator new).
CellSlabs& slabsOfCells() noexcept;

// A thread's own stock of blocks for each class, traded with the shared slabs in
// batches under one lock per batch. Holds at most 2 * kBatch freed blocks of a class,
// and a run of at most kBatch fresh ones, carved in order as they are asked for. Once
// closed (its thread is ending), it holds none and trades single blocks directly.
struct CellCache {
  static constexpr std::size_t kBatch = 64;
  struct Block {
    Block* next;
  };
  Block* heads[CellSlabs::kClasses];
  std::uint32_t counts[CellSlabs::kClasses];
  char* runNext[CellSlabs::kClasses];  // the fresh run: its blocks not yet handed out
  char* runEnd[CellSlabs::kClasses];
  bool closed;

  void* allocate(CellSlabs& slabs, std::size_t c) {
    if (Block* b = heads[c]) {
      heads[c] = b->next;
      --counts[c];
      return b;
    }
    if (char* fresh = runNext[c]; fresh != runEnd[c]) {
      runNext[c] = fresh + slabs[c].blockSize();
      return fresh;
    }
    return refill(slabs, c);
  }
  void free(CellSlabs& slabs, void* block, std::size_t c) noexcept {
    if (counts[c] >= 2 * kBatch || closed) return spill(slabs, block, c);
    keep(block, c);
  }
  // Gives every block back and closes the cache.
  void close(CellSlabs& slabs) noexcept;

 private:
  // Puts block first in the list of class c.
  void keep(void* block, std::size_t c) noexcept {
    auto* b = static_cast<Block*>(block);
    b->next = heads[c];
    heads[c] = b;
    ++counts[c];
  }
  void* refill(CellSlabs& slabs, std::size_t c);
  void spill(CellSlabs& slabs, void* block, std::size_t c) noexcept;
  // Gives back the n blocks of class c freed longest ago, keeping the others.
  void giveBack(CellSlabs& slabs, std::size_t c, std::size_t n) noexcept;
};

}  // namespace platform::detail
#pragma GCC visibility pop
