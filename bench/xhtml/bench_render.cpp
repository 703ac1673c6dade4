// The three renderers over a wide tree (n list items) and a deep one (n nested elements).
// Each size is run at n and n/10, so the ratio shows whether the cost is linear.
#include <benchmark/benchmark.h>

#include <string>

#include "ratio_reporter.hpp"
#include "xhtml/strict.hpp"

namespace {

using namespace xhtml;

// One ulist holding n li elements, each with the text "item"; reserve keeps the vector from
// regrowing while it is filled.
Html wide(int n) {
  std::vector<Html> items;
  items.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) items.push_back(strict::li << "item");
  return strict::ulist << items;
}

// Each pass wraps the whole tree so far in one more div, so the text "core" ends up n elements
// deep.
Html deep(int n) {
  Html h = toHtml("core");
  for (int i = 0; i < n; ++i) h = strict::thediv << h;
  return h;
}

// Renderer and builder are template arguments; the tree is built once before the loop, so only
// rendering is timed. bytes keeps the last output's size for the output_MB counter, and items are
// iterations times n.
template <std::string (*Render)(const Html&), Html (*Build)(int)>
void BM_Render(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Html h = Build(n);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = Render(h);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["elements"] = n;
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
  state.SetItemsProcessed(state.iterations() * n);
}

// The floor for any renderer: appending the same compact text to one string, piece by
// piece, without a tree.
void BM_AppendOnlyWide(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // No reserve, so this floor also includes the string's growth; at n = 1,000,000 the result is
    // 4 + 13,000,000 + 5 bytes.
    std::string out = "<ul>";
    for (int i = 0; i < n; ++i) {
      out += "<li>";
      out += "item";
      out += "</li>";
    }
    out += "</ul>";
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_AppendOnlyDeep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::string out;
    // n opening tags, the text, then n closing tags: 11n + 4 bytes in all, e.g. 110,004 for n =
    // 10,000.
    for (int i = 0; i < n; ++i) out += "<div>";
    out += "core";
    for (int i = 0; i < n; ++i) out += "</div>";
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The tree is built and then destroyed inside each iteration, so the time covers both construction
// and teardown.
void BM_BuildWide(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(wide(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BuildAndDropDeep(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(deep(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Fixed-signature wrappers, so each renderer can be passed as BM_Render's function-pointer
// parameter.
std::string compact(const Html& h) { return showHtmlFragment(h); }
std::string indenting(const Html& h) { return renderHtmlFragment(h); }
std::string lines(const Html& h) { return prettyHtmlFragment(h); }

// Each benchmark is run at n/10 and at n, which the size ratios in main divide.
BENCHMARK(BM_AppendOnlyWide)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendOnlyDeep)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWide)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render<compact, wide>)->Name("BM_Compact_Wide")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render<indenting, wide>)->Name("BM_Indenting_Wide")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render<lines, wide>)->Name("BM_Lines_Wide")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndDropDeep)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render<compact, deep>)->Name("BM_Compact_Deep")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// The indenting and line forms write indentation proportional to the depth on every
// line, so their output (and time) grows with the square of the depth.
BENCHMARK(BM_Render<indenting, deep>)->Name("BM_Indenting_Deep")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Smaller still than the indenting form; neither deep indenting form appears among main's ratios.
BENCHMARK(BM_Render<lines, deep>)->Name("BM_Lines_Deep")->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The first four ratios divide each renderer by the append-only floor at the largest size; the
  // rest divide size n by n/10, so 1,000,000 over 100,000 near 10 means linear cost, while 100
  // would mean quadratic.
  return bench::runWithRatios(argc, argv, "rendering over the append-only floor, and size n over n/10 (linear: about 10):",
                              {{"Compact_Wide/1000000 / AppendOnlyWide/1000000", "BM_Compact_Wide/1000000", "BM_AppendOnlyWide/1000000"},
                               {"Indenting_Wide/1000000 / AppendOnlyWide/1000000", "BM_Indenting_Wide/1000000", "BM_AppendOnlyWide/1000000"},
                               {"Lines_Wide/1000000 / AppendOnlyWide/1000000", "BM_Lines_Wide/1000000", "BM_AppendOnlyWide/1000000"},
                               {"Compact_Deep/100000 / AppendOnlyDeep/100000", "BM_Compact_Deep/100000", "BM_AppendOnlyDeep/100000"},
                               {"AppendOnlyWide/1000000 / AppendOnlyWide/100000", "BM_AppendOnlyWide/1000000", "BM_AppendOnlyWide/100000"},
                               {"AppendOnlyDeep/100000 / AppendOnlyDeep/10000", "BM_AppendOnlyDeep/100000", "BM_AppendOnlyDeep/10000"},
                               {"Compact_Wide/1000000 / Compact_Wide/100000", "BM_Compact_Wide/1000000", "BM_Compact_Wide/100000"},
                               {"Indenting_Wide/1000000 / Indenting_Wide/100000", "BM_Indenting_Wide/1000000", "BM_Indenting_Wide/100000"},
                               {"Lines_Wide/1000000 / Lines_Wide/100000", "BM_Lines_Wide/1000000", "BM_Lines_Wide/100000"},
                               {"Compact_Deep/100000 / Compact_Deep/10000", "BM_Compact_Deep/100000", "BM_Compact_Deep/10000"},
                               {"BuildAndDropDeep/100000 / BuildAndDropDeep/10000", "BM_BuildAndDropDeep/100000", "BM_BuildAndDropDeep/10000"}});
}
