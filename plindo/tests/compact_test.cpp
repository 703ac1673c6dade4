/*
 * Tests for compact regions. They check that a compacted value equals the original with all its
 * buffers inside the region, and cover block sizing and growth, adds that share one region, and
 * sharing and cycles. They also cover a million-link chain, alignment up to 64 bytes, the region
 * lock under a throwing copy and under two competing adders, and a struct of many member kinds.
 * The per-type hooks for the throwing type come from a CompactTraits specialisation.
 */
#include "plindo/compact.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "fuzz_root.hpp"
#include "samples.hpp"

namespace plindo {
namespace {

using samples::Node;
using samples::Strings;
constexpr auto sampleStrings = samples::strings;

TEST(Compact, CopiesARootEqualToTheValueWithEveryBufferInTheRegion) {
  Strings words = sampleStrings(200);
  Compact<Strings> c = compact(words);
  const Strings& root = getCompact(c);
  EXPECT_EQ(root, words);
  EXPECT_TRUE(inCompact(c, root));
  EXPECT_TRUE(isCompact(root));
  EXPECT_TRUE(inCompact(c, *root.data()));
  for (const auto& word : root) {
    EXPECT_TRUE(inCompact(c, *word.data())) << word;
  }
  // The original lives on the ordinary heap, so neither check claims it or its buffers.
  EXPECT_FALSE(inCompact(c, words));
  EXPECT_FALSE(isCompact(words));
  EXPECT_FALSE(isCompact(*words.back().data()));
}

TEST(Compact, BlocksHaveTheDefaultSizeUnlessAnotherIsGiven) {
  // Pins the default, which the size checks below and elsewhere rely on.
  EXPECT_EQ(defaultBlockSize, 31268);
  EXPECT_EQ(compactSize(compact(std::int32_t{7})), 31268u);
  EXPECT_EQ(compactSize(compactWithSharing(std::int32_t{7})), 31268u);
  EXPECT_EQ(compactSize(compactSized(4096, false, std::int32_t{7})), 4096u);
  // A negative size is a huge unsigned one, which no region is made with.
  EXPECT_THROW(compactSized(-1, false, std::int32_t{7}), std::bad_alloc);
  // A value larger than a block gets a block of its own; later blocks follow a resize.
  auto big = compactSized(256, false, sampleStrings(100));
  // A hundred strings do not fit in 256-byte blocks, so the region grows well past four blocks.
  EXPECT_GT(compactSize(big), 256u * 4);
  compactResize(big, 100000);
  std::uint64_t before = compactSize(big);
  for (int i = 0; i < 20; ++i) compactAdd(big, std::pmr::string(100, 'x'));
  // Twenty 100-character strings all fit in the one 100000-byte block that opens after the resize,
  // so the size grows by exactly that block.
  EXPECT_EQ(compactSize(big), before + 100000);
}

TEST(Compact, AnAddSharesTheRegionAndKeepsTheFirstRoot) {
  // The text is too long for the local buffer, so its characters are stored in the region.
  auto first = compact(std::pmr::string("first value, long enough to leave the string"));
  auto second = compactAdd(first, std::pair<std::int64_t, std::pmr::string>(5, "second"));
  EXPECT_EQ(getCompact(first), "first value, long enough to leave the string");
  EXPECT_EQ(getCompact(second).second, "second");
  EXPECT_EQ(second.region(), first.region());
  // Both handles share one region, so they report one size.
  EXPECT_EQ(compactSize(first), compactSize(second));
  EXPECT_TRUE(inCompact(first, getCompact(second)));
  auto other = compact(std::int32_t{1});
  EXPECT_FALSE(inCompact(other, getCompact(first)));
}

TEST(Compact, SharingIsKeptOnlyWhenAsked) {
  Node leaf{1, nullptr, nullptr};
  // One leaf is reached through two pointers.
  Node top{2, &leaf, &leaf};
  auto plain = compact(top);
  auto shared = compactWithSharing(top);
  // Without sharing, each pointer gets a copy of its own. With sharing, the leaf is copied once
  // and both pointers land on it.
  EXPECT_NE(getCompact(plain).left, getCompact(plain).right);
  EXPECT_EQ(getCompact(shared).left, getCompact(shared).right);
  for (const auto* c : {&plain, &shared}) {
    EXPECT_EQ(getCompact(*c).left->value, 1);
    EXPECT_TRUE(inCompact(*c, *getCompact(*c).left));
  }
  // A cycle is kept as a cycle.
  Node loop{3, nullptr, nullptr};
  loop.left = &loop;
  auto cyclic = compactAddWithSharing(shared, loop);
  // The copied node points to itself and not to the original.
  EXPECT_EQ(getCompact(cyclic).left, &getCompact(cyclic));
}

TEST(Compact, AChainOfAMillionPointersCostsNoStack) {
  // A copier that recursed once per pointer would need a million frames to follow this list.
  std::vector<Node> chain(1'000'000);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    chain[i] = Node{static_cast<std::int32_t>(i), i + 1 < chain.size() ? &chain[i + 1] : nullptr, nullptr};
  }
  auto c = compactSized(1 << 20, false, chain[0]);
  std::size_t length = 0;
  for (const Node* n = &getCompact(c); n != nullptr; n = n->left) ++length;
  EXPECT_EQ(length, chain.size());
}

// A value that asks for more alignment than the allocator gives by default.
template <std::size_t Alignment>
struct alignas(Alignment) Aligned {
  std::int64_t value;
};

bool alignedTo(const void* p, std::size_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

// Roots, pointed-to values and vector elements of type T land aligned in a region of the
// given block size: in the first block, in later ones, and after odd-sized values.
template <class T>
void expectPlacedAligned(std::int64_t blockSize) {
  SCOPED_TRACE(testing::Message() << "alignment " << alignof(T) << ", blocks of " << blockSize);
  auto c = compactSized(blockSize, false, T{0});
  EXPECT_TRUE(alignedTo(&getCompact(c), alignof(T)));
  for (std::int64_t i = 1; i <= 40; ++i) {
    // Strings of length 1 to 40 leave the used offset at odd places, so each root after them needs
    // padding. In 64-byte blocks, many of them also start a new block.
    compactAdd(c, std::pmr::string(static_cast<std::size_t>(i), 'x'));
    const T& root = getCompact(compactAdd(c, T{i}));
    EXPECT_EQ(root.value, i);
    EXPECT_TRUE(alignedTo(&root, alignof(T))) << i;
  }
  std::pmr::vector<T> elements(5);
  const auto& vector = getCompact(compactAdd(c, elements));
  EXPECT_TRUE(alignedTo(vector.data(), alignof(T)));
  T target{7};
  // The one-byte tag sits before the pointer, and with sharing the target is copied into the
  // region and must land aligned too.
  struct Holder {
    std::int8_t tag;
    const T* pointer;
  };
  const Holder& holder = getCompact(compactAddWithSharing(c, Holder{1, &target}));
  EXPECT_EQ(holder.pointer->value, 7);
  EXPECT_TRUE(alignedTo(holder.pointer, alignof(T)));
}

TEST(Compact, EveryAlignmentUpToACacheLineIsHonouredInNewBlocksAsInOld) {
  EXPECT_EQ(runtime::kMaxAlignment, 64u);
  for (std::int64_t blockSize : {std::int64_t{64}, defaultBlockSize, std::int64_t{1} << 20}) {
    expectPlacedAligned<Aligned<32>>(blockSize);
    expectPlacedAligned<Aligned<64>>(blockSize);
  }
  // What the region cannot place is refused, whether a block has room or not.
  auto c = compact(std::int32_t{1});
  // 128 is refused with invalid_argument before any block is looked at: 8 bytes would fit in the
  // current block, while 1 << 20 would need a new one.
  EXPECT_THROW((void)c.region()->allocate(8, runtime::kMaxAlignment * 2), std::invalid_argument);
  EXPECT_THROW((void)c.region()->allocate(1 << 20, runtime::kMaxAlignment * 2), std::invalid_argument);
  EXPECT_TRUE(alignedTo(c.region()->allocate(8, runtime::kMaxAlignment), runtime::kMaxAlignment));
}

// A type whose copy fails, to see the lock given back.
struct Explosive {
  std::int32_t fuse;
};

}  // namespace

template <>
struct CompactTraits<Explosive> {
  static void describe(Describer& d) { d.write("explosive"); }
  static Explosive copy(const Explosive& e, Copier&) {
    // A fuse of 0 makes the copy throw partway through an add.
    if (e.fuse == 0) throw std::runtime_error("boom");
    return e;
  }
  static bool fixup(std::byte*, Fixer&) { return true; }
};

namespace {

TEST(Compact, AnAddThatThrowsLeavesTheLockFree) {
  auto c = compact(std::int32_t{1});
  EXPECT_THROW(compactAdd(c, Explosive{0}), std::runtime_error);
  EXPECT_THROW(compactAddWithSharing(c, Explosive{0}), std::runtime_error);
  auto size = std::async(std::launch::async, [&] { return compactSize(c); });
  // The query runs on another thread, and it could not finish if a failed add had kept the lock.
  ASSERT_EQ(size.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // Only the single default block exists, so the failed adds left no block behind.
  EXPECT_EQ(size.get(), 31268u);
  EXPECT_THROW(compact(Explosive{0}), std::runtime_error);
  EXPECT_EQ(getCompact(compactAdd(c, Explosive{1})).fuse, 1);
}

TEST(Compact, TwoThreadsAddingToOneRegionTakeTurns) {
  auto c = compact(std::int32_t{0});
  // The test holds the lock, so both adders must wait until it is given back.
  std::unique_lock hold(c.region()->lock());
  std::atomic<int> done{0};
  auto add = [&](int n) {
    auto added = compactAdd(c, sampleStrings(n));
    ++done;
    return added;
  };
  auto a = std::async(std::launch::async, add, 500);
  auto b = std::async(std::launch::async, add, 700);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // After 50 ms of holding the lock, neither add may have finished.
  EXPECT_EQ(done.load(), 0);
  hold.unlock();
  auto ra = a.get();
  auto rb = b.get();
  EXPECT_EQ(getCompact(ra), sampleStrings(500));
  // Each adder gets back its own root, whatever order they took the lock in.
  EXPECT_EQ(getCompact(rb), sampleStrings(700));
  EXPECT_EQ(ra.region(), c.region());
  EXPECT_EQ(rb.region(), c.region());
}

TEST(Compact, AStructOfEveryKindCopiesWhole) {
  fuzz::Link tail{2, nullptr};
  fuzz::Link head{1, &tail};
  // Each string here is 18 to 30 characters long and so needs storage of its own, which the checks
  // below find inside the region.
  fuzz::FuzzRoot value{"name", {"a", std::pmr::string(30, 'w')}, {{1, true}, {-2, false}}, &head,
                       fuzz::Colour::Blue, 2.5, {{1, 2}, {}, {3}},
                       {std::nullopt, std::pmr::string(20, 'n')}, {7, std::pmr::string(25, 'e'), true},
                       {std::pmr::string(18, 'c'), std::pmr::vector<double>{1.0}}};
  auto c = compact(value);
  const auto& root = getCompact(c);
  samples::expectSameRoot(root, value);
  EXPECT_TRUE(inCompact(c, *root.notes[1]->data()));
  EXPECT_TRUE(inCompact(c, *std::get<1>(root.extra).data()));
  EXPECT_TRUE(inCompact(c, *std::get<1>(root.choices[0]).data()));
  EXPECT_TRUE(inCompact(c, *std::get<2>(root.choices[1]).data()));
  EXPECT_EQ(root.list->next->value, 2);
  EXPECT_TRUE(inCompact(c, *root.list->next));
  EXPECT_TRUE(inCompact(c, *root.rows[0].data()));
}

}  // namespace
}  // namespace plindo
