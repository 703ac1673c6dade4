// Where the memoising cells' blocks come from, and the thunk's per-thread state. All of it
// lives in the shared platform library alone, which every library of the suite links: the
// process holds one copy, so a cell is always freed by the allocator that made it.
#include <cstddef>
#include <new>

#include "platform/lazy.hpp"
#include "platform/sanitizers.hpp"

#if defined(PLATFORM_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#else
#include "platform/cell_slab.hpp"
#endif

namespace platform::detail {

// Declared in lazy.hpp.
thread_local constinit int pureDepth = 0;
thread_local constinit LazyCellBase* deadHead = nullptr;
thread_local constinit bool draining = false;
thread_local constinit std::uint64_t evaluator = 0;
thread_local constinit std::uintptr_t stackLow = 0;

#if defined(PLATFORM_ADDRESS_SANITIZER)
namespace {

// Under the address sanitizer every cell comes from ::operator new, so that the
// sanitizer checks each one's lifetime.
//
// Freed blocks in size classes of 16 bytes. The lists belong to the thread that
// freed the blocks; they are given back when the thread ends, and from then on
// cells that thread frees go straight back to the heap.
struct CellPool {
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kClasses = 16;
  static constexpr std::size_t kKeep = std::size_t{1} << 14;  // blocks kept per class
  struct Block {
    Block* next;
  };
  Block* heads[kClasses];
  std::size_t counts[kClasses];
  bool registered;
  bool closed;

  static std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

  void release() noexcept {
    closed = true;
    for (std::size_t c = 0; c < kClasses; ++c) {
      while (Block* b = heads[c]) {
        ASAN_UNPOISON_MEMORY_REGION(b, c * kGrain);
        heads[c] = b->next;
        ::operator delete(static_cast<void*>(b));
      }
      counts[c] = 0;
    }
  }
};

thread_local CellPool cellPool{};

struct CellPoolCloser {
  ~CellPoolCloser() { cellPool.release(); }
};

}  // namespace

void* cellAllocate(std::size_t size) {
  const std::size_t c = CellPool::classOf(size);
  if (c < CellPool::kClasses) {
    if (CellPool::Block* b = cellPool.heads[c]) {
      ASAN_UNPOISON_MEMORY_REGION(b, c * CellPool::kGrain);
      cellPool.heads[c] = b->next;
      --cellPool.counts[c];
      return b;
    }
    return ::operator new(c * CellPool::kGrain);
  }
  return ::operator new(size);
}

void cellFree(void* block, std::size_t size) noexcept {
  CellPool& pool = cellPool;
  const std::size_t c = CellPool::classOf(size);
  if (c >= CellPool::kClasses || pool.closed || pool.counts[c] >= CellPool::kKeep) {
    ::operator delete(block);
    return;
  }
  if (!pool.registered) {
    pool.registered = true;
    static thread_local CellPoolCloser closer;  // gives the lists back at thread exit
    (void)closer;
  }
  auto* b = static_cast<CellPool::Block*>(block);
  b->next = pool.heads[c];
  pool.heads[c] = b;
  ++pool.counts[c];
  ASAN_POISON_MEMORY_REGION(b, c * CellPool::kGrain);
}

#else
namespace {

// Cells come from the process's slabs, through a per-thread cache that gives its
// blocks back when the thread ends. The slabs are never destroyed: cells freed by
// other exit-time destructors still find them.
constinit CellSlabs cellSlabs{};
static_assert((CellSlabs::kClasses - 1) * CellSlabs::kGrain == kCellBlockMax,
              "kCellBlockMax names the largest block the slabs serve");
// A thread's cache, reached through `myCache`. Not initial-exec: an initial-exec access
// puts the library's whole thread-local block (this cache among it, ~950 bytes) in the
// static block, which a library opened later with dlopen finds no room in. The build
// reaches thread-locals through TLS descriptors where the compiler has them (suite.cmake):
// for a library loaded with the program, an indirect call that returns a constant.
thread_local constinit CellCache threadCache{};
thread_local constinit CellCache* myCache = nullptr;

struct CellCacheCloser {
  ~CellCacheCloser() { threadCache.close(cellSlabs); }
};

// Registers the closer of this thread's cache, on the thread's first allocation or free.
[[gnu::noinline]] CellCache* watchCellCache() noexcept {
  static thread_local CellCacheCloser closer;
  (void)closer;
  myCache = &threadCache;
  return myCache;
}

}  // namespace

CellSlabs& slabsOfCells() noexcept { return cellSlabs; }

void* cellAllocate(std::size_t size) {
  const std::size_t c = CellSlabs::classOf(size);
  if (c >= CellSlabs::kClasses) return ::operator new(size);
  CellCache* mine = myCache;
  if (!mine) [[unlikely]]
    mine = watchCellCache();
  return mine->allocate(cellSlabs, c);
}

void cellFree(void* block, std::size_t size) noexcept {
  const std::size_t c = CellSlabs::classOf(size);
  if (c >= CellSlabs::kClasses) {
    ::operator delete(block);
    return;
  }
  CellCache* mine = myCache;
  if (!mine) [[unlikely]]
    mine = watchCellCache();
  mine->free(cellSlabs, block, c);
}
#endif

}  // namespace platform::detail
