#pragma once
// The region runtime: a region is a chain of blocks, each a run of memory of the region's
// block size (or larger, for one allocation that does not fit), handed out front to back.
// Nothing allocated in a region is ever released on its own: the blocks go when the last
// handle to the region goes, and no destructor of a value inside runs (values kept in a
// region own nothing but region memory, so there is nothing else to release).
//
// Every block starts with a header the import checks: the format version, the block's own
// address and the region's address as a memory resource. Recording them in the blocks lets
// an imported region be fixed up from its bytes alone.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <vector>

#pragma GCC visibility push(default)
namespace plindo::runtime {

inline constexpr std::uint64_t kFormatMagic = 0x4f444e4c50ull;  // "PLNDO", then the version
// Version 2: the root type's identity counts alignment and field offsets. Blocks of an
// earlier version are refused: their identity cannot tell types apart that read differently.
inline constexpr std::uint64_t kFormatVersion = 2;
inline constexpr std::size_t kBlockHeaderSize = 32;
// Every allocation starts on a granule; the import keeps one claim per granule.
inline constexpr std::size_t kGranule = 8;
// The largest alignment a value in a region may ask for: a cache line, as wide as the widest
// vector registers. Blocks start on it, so a value placed at an offset that is a multiple of
// its alignment lies at an address that is one too, in every block. A larger alignment is
// refused, at compile time by the copier and the import, and at run time by the region:
// blocks that start on a page would cost the heap a sixth more per block of the default size.
inline constexpr std::size_t kMaxAlignment = 64;
inline constexpr std::size_t kBlockAlignment = kMaxAlignment;
// Larger blocks are refused: such a size is a corrupt description or a negative size.
inline constexpr std::uint64_t kMaxBlockSize = std::uint64_t{1} << 39;

struct BlockHeader {
  std::uint64_t magic;  // kFormatMagic | kFormatVersion << 40
  std::uint64_t self;   // the block's own address
  std::uint64_t resource;  // the region's address as a memory resource
  std::uint64_t reserved;
};
static_assert(sizeof(BlockHeader) == kBlockHeaderSize);

inline constexpr std::uint64_t headerMagic() { return kFormatMagic | (kFormatVersion << 40); }

// A block as the serialised form lists it: its address and the bytes in use.
struct BlockSpan {
  std::byte* address;
  std::uint64_t used;
};

class Region final : public std::pmr::memory_resource {
 public:
  // A region whose blocks are blockSize bytes; the first is allocated at once.
  explicit Region(std::uint64_t blockSize);
  // A region whose blocks are added by allocateBlock (the import).
  struct Empty {};
  explicit Region(Empty);
  ~Region() override;
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  // Total bytes of the blocks, headers included.
  std::uint64_t size() const;
  // The block size of later allocations.
  void resize(std::uint64_t blockSize);
  bool contains(const void* p) const;
  std::vector<BlockSpan> blocks() const;
  // A block of exactly `size` bytes chained after the others, counted as fully used.
  std::byte* allocateBlock(std::uint64_t size);
  // What allocateBlock(size) commits at most: the block as the heap takes it, the region's
  // entry for it and its entry among the blocks of every region.
  static std::uint64_t commitOfBlock(std::uint64_t size);
  // Writes each block's header for this region (after an import has checked the old ones).
  void stampHeaders();

  // The lock that serialises additions, size, resize and serialisation.
  std::mutex& lock() { return lock_; }

 private:
  struct Block {
    std::byte* data;
    std::uint64_t capacity;
    std::uint64_t used;
  };
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
  Block& newBlock(std::uint64_t capacity);
  void writeHeader(const Block& block);

  std::mutex lock_;
  // Guards the block table: allocations, and the membership tests that take no lock.
  mutable std::mutex blocksMutex_;
  std::vector<Block> blocks_;
  std::uint64_t blockSize_;
};

// Whether p lies inside any live region.
bool containsAny(const void* p);

}  // namespace plindo::runtime
#pragma GCC visibility pop
