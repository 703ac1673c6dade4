// simpleTable against the same cells written by hand as nested tr and td elements, both
// built and rendered compactly in each iteration; at full size and at a tenth of it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ratio_reporter.hpp"
#include "xhtml/strict.hpp"
#include "xhtml/table.hpp"

namespace {

using namespace xhtml;

// rows vectors, each with columns cells whose text is "row,column", e.g. "3,7"; the rows are sized
// up front, and their cells are appended.
std::vector<std::vector<Html>> cells(std::int64_t rows, std::int64_t columns) {
  std::vector<std::vector<Html>> out(static_cast<std::size_t>(rows));
  for (std::int64_t r = 0; r < rows; ++r) {
    for (std::int64_t c = 0; c < columns; ++c) out[r].push_back(toHtml(std::to_string(r) + "," + std::to_string(c)));
  }
  return out;
}

// The grid is made before the loop; each iteration builds the table with a border(1) attribute and
// an empty second argument, then renders it compactly.
void BM_SimpleTable(benchmark::State& state) {
  const auto grid = cells(state.range(0), state.range(1));
  for (auto _ : state) {
    std::string out = showHtmlFragment(simpleTable({strict::border(1)}, {}, grid));
    benchmark::DoNotOptimize(out.data());
  }
  // Items count every cell, rows times columns, in each iteration.
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// The same work written by hand: each cell in a td, each row in a tr, and a table with the same
// border(1) attribute, built and rendered in the loop.
void BM_HandBuiltRows(benchmark::State& state) {
  const auto grid = cells(state.range(0), state.range(1));
  for (auto _ : state) {
    std::vector<Html> rows;
    rows.reserve(grid.size());
    for (const auto& row : grid) {
      std::vector<Html> tds;
      tds.reserve(row.size());
      for (const Html& c : row) tds.push_back(strict::td << c);
      rows.push_back(strict::tr << tds);
    }
    std::string out = showHtmlFragment(strict::table[{strict::border(1)}] << rows);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// Arguments are (rows, columns): 1000×100 against a tenth of it, 100×100, and 10000×10 against
// 1000×10, so both full shapes hold 100,000 cells.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({1000, 100})->Args({100, 100})->Args({10000, 10})->Args({1000, 10})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SimpleTable)->Apply(sizes);
BENCHMARK(BM_HandBuiltRows)->Apply(sizes);

}  // namespace

// The first four ratios set simpleTable against hand-built rows at each size; the last four divide
// full size by a tenth, where about 10 means linear.
int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv, "simpleTable over hand-built rows (aim: at most 3), and full size over a tenth (linear: about 10):",
                              {{"SimpleTable/1000/100 / HandBuiltRows/1000/100", "BM_SimpleTable/1000/100", "BM_HandBuiltRows/1000/100"},
                               {"SimpleTable/10000/10 / HandBuiltRows/10000/10", "BM_SimpleTable/10000/10", "BM_HandBuiltRows/10000/10"},
                               {"SimpleTable/100/100 / HandBuiltRows/100/100", "BM_SimpleTable/100/100", "BM_HandBuiltRows/100/100"},
                               {"SimpleTable/1000/10 / HandBuiltRows/1000/10", "BM_SimpleTable/1000/10", "BM_HandBuiltRows/1000/10"},
                               {"SimpleTable/1000/100 / SimpleTable/100/100", "BM_SimpleTable/1000/100", "BM_SimpleTable/100/100"},
                               {"SimpleTable/10000/10 / SimpleTable/1000/10", "BM_SimpleTable/10000/10", "BM_SimpleTable/1000/10"},
                               {"HandBuiltRows/1000/100 / HandBuiltRows/100/100", "BM_HandBuiltRows/1000/100", "BM_HandBuiltRows/100/100"},
                               {"HandBuiltRows/10000/10 / HandBuiltRows/1000/10", "BM_HandBuiltRows/10000/10", "BM_HandBuiltRows/1000/10"}});
}
