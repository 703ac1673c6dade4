/*
 * Tests exporting a compact region as a description plus copied block bytes, and importing it
 * back. copyOut takes the description under withSerializedCompact and pairs it with one byte
 * string per listed block. Copied's poke rewrites a word at an address recorded in the exporting
 * region, and its import rebuilds a new region from the strings. The tests check that values,
 * sharing, cycles and over-alignment survive the round trip. They check that import limits are
 * charged before any block is filled, that fillers run once per block in list order, and that
 * damaged bytes, wrong descriptions or mismatched root types are refused.
 */
#include "plindo/serialized.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "envelope.hpp"
#include "fuzz_root.hpp"
#include "samples.hpp"

namespace plindo {
namespace {

using samples::Node;
using samples::Strings;
// A function pointer to samples::strings, so tests call it without the namespace.
constexpr auto sampleStrings = samples::strings;

// A region's description with its blocks' bytes copied out, as a reader elsewhere gets them.
template <class T>
struct Copied {
  // The block list, each entry a recorded start address and a size in bytes, plus the recorded
  // root address and root type identity.
  SerializedCompact<T> description;
  // One string per listed block, in list order; poke and import index it in step with
  // serializedCompactBlockList.
  std::vector<std::string> bytes;

  // Writes a word at a recorded address (inside one of the copied blocks).
  void poke(std::uint64_t recorded, std::uint64_t word) {
    // Finds the block whose recorded range holds all 8 bytes. With a block recorded at 0x1000 of
    // 64 bytes, 0x1038 fits because 0x1038 + 8 = 0x1040 is within the block, but 0x1039 does not.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      auto start = reinterpret_cast<std::uint64_t>(description.serializedCompactBlockList[i].first);
      if (recorded >= start && recorded + 8 <= start + bytes[i].size()) {
        std::memcpy(bytes[i].data() + (recorded - start), &word, 8);
        return;
      }
    }
    // An address in no block, or one straddling a block's end, fails the test and writes nothing.
    FAIL() << "address outside the blocks";
  }
  // The root as an integer address in the exporting blocks, so tests can add field offsets and
  // pass the result to poke.
  std::uint64_t root() const { return reinterpret_cast<std::uint64_t>(description.serializedCompactRoot); }
  // Goes through the public byte-string import, which checks the strings against the block list
  // before filling; it is empty on refusal.
  std::optional<Compact<T>> import() const { return importCompactByteStrings(description, bytes); }
};

template <class T>
Copied<T> copyOut(const Compact<T>& c) {
  // The copy is taken inside the action, while adds to the region wait (see
  // WhileTheActionRunsAddsWait), so the listed blocks and the copied bytes describe the same
  // state.
  return withSerializedCompact(c, [](const SerializedCompact<T>& d) { return Copied<T>{d, fuzz::copyBlocks(d)}; });
}

TEST(Serialized, ARegionIsRebuiltFromItsOwnBlocks) {
  // Small blocks, so the region spans many.
  auto c = compactSized(512, false, sampleStrings(300));
  // The result is unused: this string only makes the region hold more than its root when it is
  // exported.
  auto added = compactAdd(c, std::pmr::string("added after the first root, on the heap"));
  Copied<Strings> copied = copyOut(c);
  // With 512-byte blocks and 300 strings of up to 39 letters, the region needs more than 10
  // blocks, so the import has to join many blocks.
  ASSERT_GT(copied.bytes.size(), 10u);
  auto imported = copied.import();
  ASSERT_TRUE(imported.has_value());
  EXPECT_EQ(getCompact(*imported), sampleStrings(300));
  // The import makes a new region and does not alias the exporting one.
  EXPECT_NE(imported->region(), c.region());
  // The last element is found inside the imported region, so the vector's storage was reached in
  // the new blocks and not in the old ones.
  EXPECT_TRUE(inCompact(*imported, getCompact(*imported)[299]));
  std::uint64_t used = 0;
  for (const auto& block : copied.description.serializedCompactBlockList) used += block.second;
  EXPECT_EQ(compactSize(*imported), used);  // the blocks as listed: what was in use
  // The rebuilt region is a region like any other: it grows, and serialises again.
  auto more = compactAdd(*imported, sampleStrings(5));
  EXPECT_EQ(getCompact(more), sampleStrings(5));
  // Exporting the imported region gives a description that imports again with the same root value.
  auto again = copyOut(*imported).import();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(getCompact(*again), sampleStrings(300));
}

TEST(Serialized, SharingAndCyclesSurviveTheImport) {
  Node leaf{1, nullptr, nullptr};
  Node top{2, &leaf, &leaf};
  // top's right now points to top itself, while left still points to leaf.
  top.right = &top;
  auto imported = copyOut(compactWithSharing(top)).import();
  ASSERT_TRUE(imported.has_value());
  const Node& root = getCompact(*imported);
  EXPECT_EQ(root.value, 2);
  EXPECT_EQ(root.left->value, 1);
  // The cycle comes back as a pointer to the imported root itself, not to a copy of it.
  EXPECT_EQ(root.right, &root);
  EXPECT_TRUE(inCompact(*imported, *root.left));
}

// Aligned to 64 so that each check below needs the import to keep 64-byte alignment, not just word
// alignment.
struct alignas(64) Line {
  std::int64_t value;
};
// Reaches an over-aligned value inline, through a pointer and inside a vector. The one-byte tag
// forces padding before first.
struct Lines {
  std::int8_t tag;
  Line first;
  const Line* more;
  std::pmr::vector<Line> rest;
};

TEST(Serialized, OverAlignedValuesStayAlignedThroughTheImport) {
  // Blocks of 200 bytes filled with strings of 0 to 117 characters, so the later Lines value
  // starts at some offset inside a block rather than at its start.
  auto c = compactSized(200, false, std::int32_t{0});
  for (int i = 0; i < 10; ++i) compactAdd(c, std::pmr::string(static_cast<std::size_t>(i * 13), 's'));
  Line target{2};
  auto lines = compactAddWithSharing(c, Lines{1, {1}, &target, std::pmr::vector<Line>(3, Line{4})});
  auto imported = copyOut(lines).import();
  ASSERT_TRUE(imported.has_value());
  const Lines& root = getCompact(*imported);
  auto aligned = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(Line) == 0; };
  EXPECT_TRUE(aligned(&root));
  EXPECT_TRUE(aligned(root.more));
  EXPECT_TRUE(aligned(root.rest.data()));
  // 1 + 2 + 4: each of the three paths to a Line was followed into the imported copy.
  EXPECT_EQ(root.first.value + root.more->value + root.rest[2].value, 7);
}

TEST(Serialized, TheFillerRunsOncePerBlockInOrderWithTheListedSizes) {
  auto c = compactSized(300, false, sampleStrings(100));
  Copied<Strings> copied = copyOut(c);
  std::vector<std::uint64_t> sizes;
  std::size_t next = 0;
  // The filler gets each new block's address and listed size. Copying the matching byte string in
  // list order is enough to rebuild the region.
  auto imported = importCompact(copied.description, [&](void* address, std::uint64_t size) {
    sizes.push_back(size);
    std::memcpy(address, copied.bytes[next++].data(), size);
  });
  ASSERT_TRUE(imported.has_value());
  std::vector<std::uint64_t> listed;
  for (const auto& block : copied.description.serializedCompactBlockList) listed.push_back(block.second);
  EXPECT_EQ(sizes, listed);
  EXPECT_EQ(getCompact(*imported), sampleStrings(100));
}

TEST(Serialized, AnEmptyListImportsNothingAndRunsNoFiller) {
  // No blocks and a null root: nothing to import, so both import forms give empty, and the filler
  // is never called.
  SerializedCompact<Strings> empty{{}, nullptr, typeIdentity<Strings>()};
  bool ran = false;
  EXPECT_FALSE(importCompact(empty, [&](void*, std::uint64_t) { ran = true; }).has_value());
  EXPECT_FALSE(ran);
  EXPECT_FALSE(importCompactByteStrings(empty, {}).has_value());
}

TEST(Serialized, ADescriptionOverTheLimitCommitsNoMemory) {
  // Sizes no sound region has, or blocks whose bookkeeping takes more than their listed
  // bytes: refused before any block is made.
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  struct Case {
    const char* name;
    BlockList blocks;
    std::uint64_t limit;
  };
  // Every case needs more than its limit. The wrap case lists 64 + 2^63 + 2^63, which is 2^64 + 64
  // and wraps to 64 in 64 bits. The last case lists exactly its 3.2 MB limit, but per-block
  // bookkeeping pushes the cost over it.
  const Case cases[] = {
      {"a block of 2^39 bytes", {{nullptr, std::uint64_t{1} << 39}}, defaultImportLimit},
      {"a block of 2^34 bytes", {{nullptr, std::uint64_t{1} << 34}}, defaultImportLimit},
      {"a block of 2^31 bytes", {{nullptr, std::uint64_t{1} << 31}}, defaultImportLimit},
      {"the largest size", {{nullptr, ~std::uint64_t{0}}}, defaultImportLimit},
      {"sizes whose sum wraps around", {{nullptr, 64}, {nullptr, kTop}, {nullptr, kTop}}, defaultImportLimit},
      {"2^20 blocks of 2^11 bytes", BlockList(std::size_t{1} << 20, {nullptr, std::uint64_t{1} << 11}),
       defaultImportLimit},
      {"10^5 blocks of 32 bytes under the 3.2 MB they list", BlockList(100'000, {nullptr, 32}), 3'200'000},
  };
  // The filler only counts calls. Refusal must come before any block is made, so the count stays
  // 0.
  for (const Case& c : cases) {
    SerializedCompact<Strings> huge{c.blocks, nullptr, typeIdentity<Strings>()};
    std::size_t filled = 0;
    EXPECT_FALSE(importCompact(huge, [&](void*, std::uint64_t) { ++filled; }, c.limit).has_value()) << c.name;
    EXPECT_EQ(filled, 0u) << c.name;
  }
}

// Imports the copied region under a limit: whether it imported, and how many blocks were filled.
std::pair<bool, std::size_t> importWithin(const Copied<Strings>& copied, std::uint64_t limit) {
  // filled both counts the calls and picks the next byte string, so the blocks are filled in list
  // order.
  std::size_t filled = 0;
  auto fill = [&](void* address, std::uint64_t size) { std::memcpy(address, copied.bytes[filled++].data(), size); };
  return {importCompact(copied.description, fill, limit).has_value(), filled};
}

TEST(Serialized, TheLimitCountsWhatTheBlocksCommit) {
  Copied<Strings> copied = copyOut(compactSized(400, false, sampleStrings(40)));
  const BlockList& blocks = copied.description.serializedCompactBlockList;
  std::uint64_t listed = 0;
  for (const auto& block : blocks) listed += block.second;
  // The import's estimate of what these blocks commit; value() requires an estimate to exist for a
  // sound list.
  const std::uint64_t commit = detail::importCommit(blocks).value();
  // Each block costs the heap a header and room to align it, and the region and the check an
  // entry each: more than its listed bytes, and not absurdly more.
  EXPECT_GT(commit, listed + 128 * blocks.size());
  EXPECT_LT(commit, listed + 1024 * blocks.size() + (std::uint64_t{64} << 10));

  const std::pair<bool, std::size_t> refused{false, 0};
  // A limit of only the listed bytes, or one byte under the commitment, is refused with no block
  // filled.
  EXPECT_EQ(importWithin(copied, listed), refused);
  EXPECT_EQ(importWithin(copied, commit - 1), refused);
  // With room for the check's walk, the region imports.
  const std::uint64_t enough = commit + (std::uint64_t{64} << 10);
  // When the import goes ahead, every listed block is filled exactly once.
  EXPECT_EQ(importWithin(copied, enough), std::make_pair(true, copied.bytes.size()));
  EXPECT_TRUE(importCompactByteStrings(copied.description, copied.bytes, enough).has_value());
  EXPECT_FALSE(importCompactByteStrings(copied.description, copied.bytes, commit - 1).has_value());
}

TEST(Serialized, TheCheckWalkingTheObjectsCountsAgainstTheLimit) {
  // 10^4 targets of their own: the check keeps an entry for each as it meets it.
  std::vector<std::int64_t> numbers(10'000);
  std::pmr::vector<const std::int64_t*> pointers;
  for (const std::int64_t& n : numbers) pointers.push_back(&n);
  // One block of 1 MiB holds the 10^4 pointers and their 10^4 distinct targets. The commitment
  // stays near that one block, while the check's walk keeps 10^4 entries.
  auto copied = copyOut(compactSized(1 << 20, false, pointers));
  const std::uint64_t commit = detail::importCommit(copied.description.serializedCompactBlockList).value();
  auto importsWithRoomForTheWalk = [&](std::uint64_t room) {
    return importCompactByteStrings(copied.description, copied.bytes, commit + room).has_value();
  };
  // 64 KiB above the commitment is too little room for the walk's entries; 4 MiB is enough.
  EXPECT_FALSE(importsWithRoomForTheWalk(std::uint64_t{64} << 10));
  EXPECT_TRUE(importsWithRoomForTheWalk(std::uint64_t{4} << 20));
}

TEST(Serialized, ByteStringsMustMatchTheBlocks) {
  BlockList blocks{{nullptr, 64}, {nullptr, 128}};
  struct Case {
    const char* name;
    std::vector<std::string> strings;
    bool fits;
  };
  const Case cases[] = {
      {"one per block, each as long", {std::string(64, 'x'), std::string(128, 'y')}, true},
      {"one fewer", {std::string(64, 'x')}, false},
      {"one more", {std::string(64, 'x'), std::string(128, 'y'), "z"}, false},
      {"a byte short", {std::string(64, 'x'), std::string(127, 'y')}, false},
      {"a byte long", {std::string(65, 'x'), std::string(128, 'y')}, false},
  };
  // Each case must match: exactly one string per block, each exactly its listed size.
  for (const Case& c : cases) EXPECT_EQ(sanityCheckByteStrings(blocks, c.strings), c.fits) << c.name;
  EXPECT_TRUE(sanityCheckByteStrings({}, {}));
  // An empty block list matches only an empty set of strings.
  EXPECT_FALSE(sanityCheckByteStrings({}, {"x"}));

  Copied<Strings> copied = copyOut(compactSized(400, false, sampleStrings(40)));
  Copied<Strings> fewer = copied;
  fewer.bytes.pop_back();
  // import applies the same check to real copied regions: a missing last block, or a last block
  // one byte short, is refused.
  EXPECT_FALSE(fewer.import().has_value());
  Copied<Strings> shorter = copied;
  shorter.bytes.back().pop_back();
  EXPECT_FALSE(shorter.import().has_value());
}

TEST(Serialized, TheByteStringFillerFailsOnlyWhenTheCheckIsSkipped) {
  Copied<Strings> copied = copyOut(compactSized(400, false, sampleStrings(40)));
  copied.bytes.pop_back();
  // Through the public import the check comes first, so the filler never runs short.
  EXPECT_NO_THROW(EXPECT_FALSE(copied.import().has_value()));
  // The filler on its own, given too few strings, fails with its message.
  try {
    // Called directly, ByteStringFiller takes the strings in order with no check first, and throws
    // UserError once they run out.
    importCompact(copied.description, detail::ByteStringFiller(copied.bytes));
    FAIL() << "the filler ran out of byte strings without failing";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "Pattern match failure in 'do' block at plindo/serialized.hpp:197:11-21");
  }
}

TEST(Serialized, AFillerThatThrowsLeavesNoBlocksBehind) {
  Copied<Strings> copied = copyOut(compactSized(400, false, sampleStrings(40)));
  std::vector<void*> given;
  auto failing = [&](void* address, std::uint64_t size) {
    given.push_back(address);
    // Throws on the third block, after the first two were zeroed.
    if (given.size() == 3) throw std::runtime_error("disk gone");
    std::memset(address, 0, size);
  };
  EXPECT_THROW(importCompact(copied.description, failing), std::runtime_error);
  ASSERT_EQ(given.size(), 3u);
  // None of the three addresses counts as region memory after the throw, including the two blocks
  // already filled.
  for (void* address : given) EXPECT_FALSE(isCompact(*static_cast<char*>(address)));
}

TEST(Serialized, ARegionWrittenAsOneTypeIsNotReadAsAnother) {
  Copied<Strings> copied = copyOut(compact(sampleStrings(3)));
  // The same blocks and root, with the recorded identity of Strings, read as a vector of int64:
  // the identity does not match, so the import is refused.
  SerializedCompact<std::pmr::vector<std::int64_t>> other{copied.description.serializedCompactBlockList,
                                                          copied.description.serializedCompactRoot,
                                                          copied.description.serializedCompactRootType};
  EXPECT_FALSE(importCompactByteStrings(other, copied.bytes).has_value());
  EXPECT_NE(typeIdentity<Strings>(), typeIdentity<std::pmr::vector<std::int64_t>>());
  EXPECT_NE(typeIdentity<Node>(), typeIdentity<fuzz::Link>());
}

// Alike but for alignment: of the whole type, or of one field (which moves the fields after it).
struct Narrow {
  std::int32_t value;
};
// The same field as Narrow; the types differ only in alignment.
struct alignas(64) Wide {
  std::int32_t value;
};
struct TagThenValue {
  std::int8_t tag;
  std::int32_t value;
};
struct TagThenAlignedValue {
  std::int8_t tag;
  // Moves value from offset 4 to offset 8, changing the layout but not the field types.
  alignas(8) std::int32_t value;
};
struct PointsToNarrow {
  const Narrow* to;
};
struct PointsToWide {
  const Wide* to;
};

TEST(Serialized, TypesThatDifferInAlignmentAreToldApart) {
  struct Case {
    const char* name;
    std::uint64_t one;
    std::uint64_t other;
  };
  const Case cases[] = {
      {"the type's own", typeIdentity<Narrow>(), typeIdentity<Wide>()},
      {"a field's", typeIdentity<TagThenValue>(), typeIdentity<TagThenAlignedValue>()},
      {"a vector's elements", typeIdentity<std::pmr::vector<Narrow>>(), typeIdentity<std::pmr::vector<Wide>>()},
      {"behind a pointer", typeIdentity<PointsToNarrow>(), typeIdentity<PointsToWide>()},
      {"in an optional", typeIdentity<std::optional<Narrow>>(), typeIdentity<std::optional<Wide>>()},
  };
  // Each pair must get different identities, or a region written as one type could be read as the
  // other.
  for (const Case& c : cases) EXPECT_NE(c.one, c.other) << c.name;

  // A Narrow placed where a Wide could be (on 64 bytes, with 64 bytes of the block after
  // it) is still not read as one.
  auto c = compactSized(4096, false, std::int64_t{0});
  for (int i = 0; i < 3; ++i) compactAdd(c, std::int64_t{0});
  auto narrow = compactAdd(c, Narrow{7});
  // A 100-byte string after Narrow keeps at least 64 bytes of the block in use past it, so reading
  // a Wide there would stay inside the block.
  compactAdd(c, std::pmr::string(100, 'x'));
  const auto offset = reinterpret_cast<std::uintptr_t>(&getCompact(narrow)) -
                      reinterpret_cast<std::uintptr_t>(c.region()->blocks()[0].address);
  // Narrow sits on a 64-byte boundary, so the refusal below cannot come from misalignment, only
  // from the type identity.
  ASSERT_EQ(offset % 64, 0u);
  Copied<Narrow> copied = copyOut(narrow);
  ASSERT_TRUE(copied.import().has_value());
  SerializedCompact<Wide> asWide{copied.description.serializedCompactBlockList, copied.description.serializedCompactRoot,
                                 copied.description.serializedCompactRootType};
  // Reading as Wide expects Wide's identity, and the recorded one is Narrow's.
  EXPECT_FALSE(importCompactByteStrings(asWide, copied.bytes).has_value());
}

TEST(Serialized, WhileTheActionRunsAddsWait) {
  auto c = compact(std::int32_t{1});
  std::atomic<bool> actionDone{false};
  std::future<bool> adder;
  withSerializedCompact(c, [&](const SerializedCompact<std::int32_t>& d) {
    EXPECT_EQ(d.serializedCompactBlockList.size(), 1u);
    // The add runs on another thread and returns the flag as it sees it after its add completes.
    adder = std::async(std::launch::async, [&] {
      compactAdd(c, std::int32_t{2});
      return actionDone.load();
    });
    // After 100 ms the adder is still blocked, because the action is still running.
    EXPECT_EQ(adder.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    actionDone = true;
  });
  // true: the add finished only after the action had set actionDone.
  EXPECT_TRUE(adder.get());
  // An action that throws gives the lock back.
  EXPECT_THROW(withSerializedCompact(c, [](const auto&) -> int { throw std::runtime_error("x"); }),
               std::runtime_error);
  // If the throwing action had kept the lock, compactSize would block here and the wait would time
  // out.
  auto size = std::async(std::launch::async, [&] { return compactSize(c); });
  EXPECT_EQ(size.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// Hand-made damage to a sound serialisation of a vector of two strings (one short, one
// long) and a pointer structure: every one must be refused.
TEST(Serialized, DamagedRegionsAreRefused) {
  Strings words{"short", std::pmr::string(50, 'L')};
  Copied<Strings> base = copyOut(compactSized(4096, false, words));
  ASSERT_TRUE(base.import().has_value());
  std::uint64_t root = base.root();
  std::uint64_t firstBlock = reinterpret_cast<std::uint64_t>(base.description.serializedCompactBlockList[0].first);
  runtime::RawVector vector;
  // Reads the root vector's raw fields from the copied bytes, at the root's offset from the first
  // block.
  std::memcpy(&vector, base.bytes[0].data() + (root - firstBlock), sizeof vector);
  // The second element, the 50-letter string, lies one std::pmr::string past the first.
  std::uint64_t longString = vector.begin + sizeof(std::pmr::string);

  struct Case {
    const char* name;
    std::function<void(Copied<Strings>&)> damage;
  };
  // Each case breaks one thing. In the root vector, the pokes hit the resource word at +0, begin
  // at +8, end at +16 and capacity at +24. In a string, they hit the text pointer at +8 and the
  // length at +16.
  const Case cases[] = {
      {"root misaligned", [&](auto& c) { c.description.serializedCompactRoot = reinterpret_cast<void*>(root + 1); }},
      {"root outside the blocks", [&](auto& c) { c.description.serializedCompactRoot = reinterpret_cast<void*>(8); }},
      {"root on the block header", [&](auto& c) { c.description.serializedCompactRoot = reinterpret_cast<void*>(firstBlock); }},
      {"root at the block's end", [&](auto& c) { c.description.serializedCompactRoot = reinterpret_cast<void*>(firstBlock + c.bytes[0].size() - 8); }},
      {"block format", [&](auto& c) { c.poke(firstBlock, 0); }},
      {"foreign resource", [&](auto& c) { c.poke(root, 0x1000); }},
      {"elements before the block", [&](auto& c) { c.poke(root + 8, firstBlock - 64); }},
      {"elements over the header", [&](auto& c) { c.poke(root + 8, firstBlock); }},
      {"elements over the vector", [&](auto& c) { c.poke(root + 8, root); }},
      {"end before begin", [&](auto& c) { c.poke(root + 16, vector.begin - 40); }},
      {"storage past the block", [&](auto& c) { c.poke(root + 24, vector.begin + (1u << 20)); }},
      {"part of an element", [&](auto& c) { c.poke(root + 16, vector.end - 1); }},
      {"short string too long", [&](auto& c) { c.poke(vector.begin + 16, 16); }},
      {"long string past its storage", [&](auto& c) { c.poke(longString + 16, 60); }},
      {"long string text outside", [&](auto& c) { c.poke(longString + 8, 0x10); }},
      {"long string text on its vector", [&](auto& c) { c.poke(longString + 8, vector.begin); }},
      {"long string unterminated", [&](auto& c) { c.poke(longString + 16, 49); }},
  };
  for (const Case& c : cases) {
    // Each case starts from an intact copy, so only one defect is tested at a time.
    Copied<Strings> damaged = base;
    c.damage(damaged);
    EXPECT_FALSE(damaged.import().has_value()) << c.name;
  }
}

// number and again share one target, while real has another kind. The import must keep the sharing
// and match each target's kind to its pointer.
struct TwoKinds {
  const std::int64_t* number;
  const double* real;
  const std::int64_t* again;
  bool flag;
};

TEST(Serialized, PointersMustReachOneObjectOfTheirOwnKind) {
  std::int64_t n = 7;
  double d = 1.5;
  Copied<TwoKinds> base = copyOut(compactWithSharing(TwoKinds{&n, &d, &n, true}));
  auto imported = base.import();
  ASSERT_TRUE(imported.has_value());
  EXPECT_EQ(getCompact(*imported).number, getCompact(*imported).again);
  std::uint64_t root = base.root();
  std::uint64_t recordedNumber = 0;
  std::uint64_t recordedReal = 0;
  std::uint64_t firstBlock = reinterpret_cast<std::uint64_t>(base.description.serializedCompactBlockList[0].first);
  // The recorded addresses of the two targets, read from the root's first two words.
  std::memcpy(&recordedNumber, base.bytes[0].data() + (root - firstBlock), 8);
  std::memcpy(&recordedReal, base.bytes[0].data() + (root - firstBlock) + 8, 8);

  struct Case {
    const char* name;
    std::function<void(Copied<TwoKinds>&)> damage;
  };
  // Root fields as poked: number at +0, real at +8, again at +16, flag at +24.
  const Case cases[] = {
      {"a real read as a number", [&](auto& c) { c.poke(root + 16, recordedReal); }},
      {"a number read as a real", [&](auto& c) { c.poke(root + 8, recordedNumber); }},
      {"a pointer at its own holder", [&](auto& c) { c.poke(root + 8, root); }},
      {"a flag neither true nor false", [&](auto& c) { c.poke(root + 24, 2); }},
  };
  for (const Case& c : cases) {
    Copied<TwoKinds> damaged = base;
    c.damage(damaged);
    EXPECT_FALSE(damaged.import().has_value()) << c.name;
  }
}

// Rewrites the byte at `offset` from the root, imports, and gives the result.
template <class T>
std::optional<Compact<T>> importWithByte(const Copied<T>& base, std::size_t offset, unsigned char byte) {
  Copied<T> c = base;
  std::uint64_t at = base.root() + offset;
  for (std::size_t i = 0; i < c.bytes.size(); ++i) {
    auto start = reinterpret_cast<std::uint64_t>(c.description.serializedCompactBlockList[i].first);
    // Rewrites the byte in every block whose recorded range holds it; an offset outside all blocks
    // changes nothing.
    if (at >= start && at < start + c.bytes[i].size()) c.bytes[i][at - start] = static_cast<char>(byte);
  }
  return c.import();
}

TEST(Serialized, AnOptionalIsReadByItsFlagAndAVariantByItsIndex) {
  using Note = std::optional<std::pmr::string>;
  Copied<Note> note = copyOut(compact(Note(std::pmr::string(30, 'o'))));
  // The engaged flag comes after the string: 1 keeps the value, 0 empties it, and 2 is neither
  // true nor false.
  const std::size_t flag = sizeof(std::pmr::string);
  auto whole = importWithByte(note, flag, 1);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(getCompact(*whole), std::pmr::string(30, 'o'));
  auto none = importWithByte(note, flag, 0);
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(getCompact(*none).has_value());
  EXPECT_FALSE(importWithByte(note, flag, 2).has_value());

  using Choice = std::variant<std::int32_t, std::pmr::string>;
  Copied<Choice> choice = copyOut(compact(Choice(std::pmr::string(30, 'v'))));
  // The index byte comes after the string storage: 1 selects the string, 0 the int32, and 2 or
  // 0xff select no alternative.
  const std::size_t index = sizeof(std::pmr::string);
  auto text = importWithByte(choice, index, 1);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::get<1>(getCompact(*text)), std::pmr::string(30, 'v'));
  EXPECT_TRUE(importWithByte(choice, index, 0).has_value());  // read as the number: any bits are one
  EXPECT_FALSE(importWithByte(choice, index, 2).has_value());
  EXPECT_FALSE(importWithByte(choice, index, 0xff).has_value());  // no value at all
}

}  // namespace
}  // namespace plindo
