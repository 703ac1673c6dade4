// Making and freeing n blocks of a document cell's size, as building and dropping a
// document of n nodes does: through a thread's cache and the shared slabs, against
// ::operator new and delete. Each block is written once, as a cell's constructor does.
#include <cstring>
#include <vector>

#include "platform/cell_slab.hpp"
#include "ratio_reporter.hpp"

namespace {

using platform::detail::CellCache;
using platform::detail::CellSlabs;

constexpr std::size_t kClass = CellSlabs::classOf(96);  // a document cell (Doc<int>)
constexpr std::size_t kBytes = kClass * CellSlabs::kGrain;

void BM_SlabCells(benchmark::State& state) {
  static CellSlabs slabs;
  std::vector<void*> blocks(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    CellCache cache{};
    for (void*& b : blocks) std::memset(b = cache.allocate(slabs, kClass), 1, kBytes);
    for (void* b : blocks) cache.free(slabs, b, kClass);
    cache.close(slabs);
    benchmark::ClobberMemory();
  }
}

void BM_HeapCells(benchmark::State& state) {
  std::vector<void*> blocks(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (void*& b : blocks) std::memset(b = ::operator new(kBytes), 1, kBytes);
    for (void* b : blocks) ::operator delete(b);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_SlabCells)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeapCells)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv, "slab / heap (below 1: the slabs are faster)",
                              {{"1000 blocks", "BM_SlabCells/1000", "BM_HeapCells/1000"},
                               {"10^6 blocks", "BM_SlabCells/1000000", "BM_HeapCells/1000000"}});
}
