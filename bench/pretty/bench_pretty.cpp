// Building, rendering and freeing large documents. Each shape runs at two sizes, the
// second twice the first: for linear work the reported time doubles too.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pretty/annotated.hpp"

namespace {

using namespace pretty::annotated;
using D = Doc<int>;

void report(benchmark::State& state, std::int64_t size, std::size_t outputBytes) {
  state.SetItemsProcessed(state.iterations() * size);
  state.counters["output_bytes"] = static_cast<double>(outputBytes);
}

void BM_VcatLines(benchmark::State& state) {
  const auto n = state.range(0);
  std::size_t out = 0;
  for (auto _ : state) {
    std::vector<D> lines;
    lines.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) lines.push_back(text<int>("line"));
    out = render(vcat(lines)).size();
  }
  report(state, n, out);
}

void BM_FsepWords(benchmark::State& state) {
  const auto n = state.range(0);
  std::size_t out = 0;
  for (auto _ : state) {
    std::vector<D> words;
    words.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) words.push_back(text<int>("word"));
    out = render(fsep(words)).size();
  }
  report(state, n, out);
}

// A balanced tree over n leaves, about 2n nodes: the lowest three levels joined side by
// side (lines of eight words), the levels above one below the other.
void BM_BalancedTree(benchmark::State& state) {
  const auto n = state.range(0);
  std::size_t out = 0;
  for (auto _ : state) {
    std::vector<D> level(static_cast<std::size_t>(n), text<int>("x"));
    for (int height = 0; level.size() > 1; ++height) {
      std::vector<D> up;
      up.reserve(level.size() / 2 + 1);
      for (std::size_t i = 0; i + 1 < level.size(); i += 2)
        up.push_back(height < 3 ? (level[i] & level[i + 1]) : (level[i] | level[i + 1]));
      if (level.size() % 2) up.push_back(level.back());
      level = std::move(up);
    }
    out = render(level.front()).size();
  }
  report(state, 2 * n, out);
}

// sep [a, sep [a, ... sep [a, x]]]: each level either fits on the line or goes below.
void BM_NestedSep(benchmark::State& state) {
  const auto depth = state.range(0);
  std::size_t out = 0;
  for (auto _ : state) {
    D doc = text<int>("x");
    for (std::int64_t i = 0; i < depth; ++i) doc = sep<int>({text<int>("a"), doc});
    out = render(doc).size();
  }
  report(state, depth, out);
}

// ((a <> a) <> a) <> ...: re-associated while reducing.
void BM_LeftNestedChain(benchmark::State& state) {
  const auto n = state.range(0);
  std::size_t out = 0;
  for (auto _ : state) {
    D doc;
    for (std::int64_t i = 0; i < n; ++i) doc = doc + text<int>("a");
    out = render(doc).size();
  }
  report(state, n, out);
}

BENCHMARK(BM_VcatLines)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FsepWords)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalancedTree)->Arg(1 << 18)->Arg(1 << 19)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedSep)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeftNestedChain)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
