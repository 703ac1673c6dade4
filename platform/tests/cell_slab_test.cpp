/*
 * Tests the cells' slab allocator. `CellSlab` hands out fixed-size blocks from mapped segments,
 * and `CellCache` sits per thread in front of the size classes of `CellSlabs`. The slab tests read
 * `counts()`: blocks in use, segments, mapped and dormant bytes, and maps made. From these they
 * check block layout, segment growth, reuse, and which empty segments are kept, left dormant or
 * unmapped. The cache tests free blocks on threads other than the one that made them and close
 * caches as a thread exit would. They then check that every block came back to the slabs.
 */
#include "platform/cell_slab.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

using platform::detail::CellCache;
using platform::detail::CellSlab;
using platform::detail::CellSlabs;

namespace {

constexpr std::size_t kSegment = CellSlab::kSegmentAlign;
constexpr std::size_t kFirst = CellSlab::kFirstSegment;

// `take` may hand out fewer blocks than asked, so this loops until `n` are collected.
std::vector<void*> takeBlocks(CellSlab& slab, std::size_t n) {
  std::vector<void*> blocks(n);
  for (std::size_t got = 0; got < n;) got += slab.take(blocks.data() + got, n - got);
  return blocks;
}

// A thread's cache, closed when the thread's function returns, as the thread-exit
// closer of the cells does.
struct ThreadCache {
  CellSlabs& slabs;
  CellCache cache{};
  ~ThreadCache() { cache.close(slabs); }
};

}  // namespace

TEST(CellSlab, BlocksAreDistinctAlignedAndDoNotOverlap) {
  // Sizes that are multiples of 16 must give 16-byte alignment; 104 is not a multiple and must
  // give 8.
  for (std::size_t size : {16u, 104u, 112u, 240u}) {
    SCOPED_TRACE(size);
    CellSlab slab(size);
    // Enough for several segments of growing size.
    const std::size_t n = 3 * kSegment / size;
    std::vector<void*> blocks = takeBlocks(slab, n);
    EXPECT_EQ(slab.counts().blocksInUse, n);
    EXPECT_GT(slab.counts().segments, 3u);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % (size % 16 == 0 ? 16 : 8), 0u);
      // Each block gets its own byte pattern; the later check finds any block another block
      // overwrote.
      std::memset(blocks[i], static_cast<int>(i & 0xff), size);
    }
    std::vector<void*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < n; ++i)
      ASSERT_GE(static_cast<char*>(sorted[i]) - static_cast<char*>(sorted[i - 1]), static_cast<std::ptrdiff_t>(size));
    for (std::size_t i = 0; i < n; ++i) {
      const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
      ASSERT_TRUE(std::all_of(bytes, bytes + size, [&](unsigned char b) { return b == (i & 0xff); })) << i;
    }
    // Returns every block, so the slab ends with none in use.
    slab.give(blocks.data(), n);
  }
}

TEST(CellSlab, StartsSmallAndGrowsByDoublingUpToWholeSegments) {
  CellSlab slab(112);
  std::vector<void*> one = takeBlocks(slab, 1);
  EXPECT_EQ(slab.counts().mappedBytes, kFirst);
  // Each new segment is as large as all before it: 64 KB, 64, 128, ... 2 MB, 2 MB.
  const std::size_t wanted = 11 * kSegment / 2;
  std::vector<void*> many = takeBlocks(slab, wanted / 112);
  std::size_t expected = 0;
  std::size_t segments = 0;
  // Mirrors the growth rule: the first segment is `kFirst`, and each later one equals the running
  // total, capped at `kSegment`. With the sizes named above, the total runs 64 KB, 128, 256, 512,
  // 1 MB and 2 MB, then 4, 6, 8, 10 and 12 MB. It first covers the 5.5 segments wanted after
  // eleven segments.
  for (std::size_t next = kFirst; expected < wanted; next = std::min(expected, kSegment), ++segments)
    expected += next;
  EXPECT_EQ(slab.counts().mappedBytes, expected);
  EXPECT_EQ(slab.counts().segments, segments);
  slab.give(many.data(), many.size());
  slab.give(one.data(), one.size());
}

TEST(CellSlab, FreedBlocksAreReused) {
  CellSlab slab(48);
  std::vector<void*> blocks = takeBlocks(slab, 10);
  // The last five blocks go back, and the next five takes must return exactly those without
  // mapping a new segment.
  slab.give(blocks.data() + 5, 5);
  std::vector<void*> again = takeBlocks(slab, 5);
  EXPECT_EQ(std::set<void*>(again.begin(), again.end()), std::set<void*>(blocks.begin() + 5, blocks.end()));
  EXPECT_EQ(slab.counts().segments, 1u);
  slab.give(blocks.data(), 5);
  slab.give(again.data(), 5);
}

TEST(CellSlab, EmptySegmentsGoBackKeepingSmallSparesAndDormantOnes) {
  // The second argument caps dormant bytes, here at two whole segments.
  CellSlab slab(112, 2 * kSegment);  // at most two dormant segments
  const std::size_t n = 6 * kSegment / 112;
  std::vector<void*> blocks = takeBlocks(slab, n);
  ASSERT_GT(slab.counts().segments, 5u);
  // Given back in an order that empties segments in the middle of the open list.
  for (std::size_t i = 0; i < n; i += 2) slab.give(&blocks[i], 1);
  for (std::size_t i = 1; i < n; i += 2) slab.give(&blocks[i], 1);
  EXPECT_EQ(slab.counts().blocksInUse, 0u);
  // The largest kept as the spare, two whole ones dormant, the rest unmapped.
  EXPECT_EQ(slab.counts().segments, 3u);
  EXPECT_EQ(slab.counts().dormantBytes, 2 * kSegment);
  EXPECT_EQ(slab.counts().mappedBytes, 3 * kSegment);

  // A second cycle takes the spare and the dormant segments before mapping anything, and
  // their blocks hold what is written to them.
  const std::size_t mapsBefore = slab.counts().mapsMade;
  // Three segments' worth of blocks, less 4096 bytes of each segment, so the take should fit in
  // the spare and the two dormant segments, leaving `mapsMade` unchanged.
  const std::size_t fitting = 3 * (kSegment - 4096) / 112;
  std::vector<void*> again = takeBlocks(slab, fitting);
  EXPECT_EQ(slab.counts().mapsMade, mapsBefore);
  EXPECT_EQ(slab.counts().dormantBytes, 0u);
  // Writing and reading back every reused block shows that woken dormant segments are usable
  // memory again.
  for (std::size_t i = 0; i < fitting; ++i) std::memset(again[i], static_cast<int>(i & 0xff), 112);
  for (std::size_t i = 0; i < fitting; ++i) {
    const auto* bytes = static_cast<const unsigned char*>(again[i]);
    ASSERT_TRUE(std::all_of(bytes, bytes + 112, [&](unsigned char b) { return b == (i & 0xff); })) << i;
  }
  slab.give(again.data(), fitting);
  EXPECT_EQ(slab.counts().segments, 3u);
  EXPECT_EQ(slab.counts().dormantBytes, 2 * kSegment);
}

TEST(CellSlab, DormantSegmentsAreUnmappedOnceAsleepLongEnough) {
  // The sleep below is twice the third argument, so the dormant segments are past that limit by
  // the time of the next take.
  CellSlab slab(112, 2 * kSegment, 200);
  const std::size_t n = 4 * kSegment / 112;
  std::vector<void*> blocks = takeBlocks(slab, n);
  slab.give(blocks.data(), n);
  ASSERT_GT(slab.counts().dormantBytes, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // Taking a block wakes the spare, and unmaps the segments asleep too long.
  std::vector<void*> one = takeBlocks(slab, 1);
  EXPECT_EQ(slab.counts().dormantBytes, 0u);
  // Only the spare remains, a whole segment.
  EXPECT_EQ(slab.counts().mappedBytes, kSegment);
  EXPECT_EQ(slab.counts().segments, 1u);
  slab.give(one.data(), 1);
}

TEST(CellSlab, SmallBuildAndFreeCyclesMapNothingNew) {
  CellSlab slab(112);
  const std::size_t n = 3 * kFirst / 112;  // three small segments
  for (int cycle = 0; cycle < 5; ++cycle) {
    std::vector<void*> blocks = takeBlocks(slab, n);
    slab.give(blocks.data(), n);
  }
  // Only the first cycle maps segments; the empty ones are kept and reused in the four cycles
  // after it.
  EXPECT_EQ(slab.counts().mapsMade, 3u);
  EXPECT_EQ(slab.counts().segments, 3u);
}

TEST(CellCache, BlocksFreedOnAnotherThreadAndAtThreadExitAllGoBack) {
  CellSlabs slabs;
  constexpr std::size_t kClass = 7;  // 112 bytes
  std::vector<void*> made;
  std::thread maker([&] {
    ThreadCache mine{slabs};
    // `made` is written only by this thread and read only after `join`, so no lock is needed.
    for (int i = 0; i < 100000; ++i) made.push_back(mine.cache.allocate(slabs, kClass));
    // A few freed here stay in this thread's cache until it ends.
    for (int i = 0; i < 10; ++i) {
      mine.cache.free(slabs, made.back(), kClass);
      made.pop_back();
    }
  });
  maker.join();
  // The ten blocks freed into the maker's cache went back to the slab when its `ThreadCache`
  // closed, leaving 99,990 in use.
  EXPECT_EQ(slabs[kClass].counts().blocksInUse, made.size());

  std::thread freer([&] {
    ThreadCache mine{slabs};
    for (void* b : made) mine.cache.free(slabs, b, kClass);
    // After its cache is closed, the thread frees and allocates single blocks directly.
    mine.cache.close(slabs);
    void* late = mine.cache.allocate(slabs, kClass);
    EXPECT_EQ(slabs[kClass].counts().blocksInUse, 1u);
    mine.cache.free(slabs, late, kClass);
  });
  freer.join();
  EXPECT_EQ(slabs[kClass].counts().blocksInUse, 0u);
  // Mapped bytes not held dormant may not exceed the spare, so every other emptied segment became
  // dormant or was unmapped.
  EXPECT_LE(slabs[kClass].counts().mappedBytes - slabs[kClass].counts().dormantBytes, CellSlab::kSpareBytes);
}

TEST(CellCache, ManyThreadsAllocateAndFreeEachOthersBlocks) {
  CellSlabs slabs;
  constexpr int kThreads = 8;
  constexpr std::size_t kPerThread = 20000;
  const std::size_t classes[] = {2, 7, 15};
  std::vector<std::vector<std::pair<void*, std::size_t>>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ThreadCache mine{slabs};
      for (std::size_t i = 0; i < kPerThread; ++i) {
        const std::size_t c = classes[i % 3];
        void* b = mine.cache.allocate(slabs, c);
        // A class-c block is `c * kGrain` bytes; filling it with the thread's index exposes a
        // block that was handed to two threads.
        std::memset(b, t, c * CellSlabs::kGrain);
        // Every other block is freed at once, churning the cache against the slabs.
        if (i % 2)
          mine.cache.free(slabs, b, c);
        else
          made[t].emplace_back(b, c);
      }
    });
  }
  for (auto& th : threads) th.join();
  threads.clear();

  std::set<void*> all;
  for (int t = 0; t < kThreads; ++t) {
    for (auto [b, c] : made[t]) {
      all.insert(b);
      const auto* bytes = static_cast<const unsigned char*>(b);
      ASSERT_TRUE(std::all_of(bytes, bytes + c * CellSlabs::kGrain, [&](unsigned char x) { return x == t; }));
    }
  }
  // 8 threads × 20,000 blocks / 2 kept = 80,000 distinct addresses, so no live block was handed
  // out twice.
  EXPECT_EQ(all.size(), kThreads * kPerThread / 2);

  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ThreadCache mine{slabs};
      // Each thread frees the blocks of the next thread, so every free happens away from the
      // thread that allocated the block.
      for (auto [b, c] : made[(t + 1) % kThreads]) mine.cache.free(slabs, b, c);
    });
  }
  for (auto& th : threads) th.join();
  for (std::size_t c : classes) {
    EXPECT_EQ(slabs[c].counts().blocksInUse, 0u) << c;
    EXPECT_LE(slabs[c].counts().mappedBytes - slabs[c].counts().dormantBytes, CellSlab::kSpareBytes) << c;
  }
}
