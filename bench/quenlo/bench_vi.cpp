// Pasting into vi insert mode: every character is a key through the map, and the whole
// paste is one typed run recorded for '.'. The time per character must not grow with
// the paste (compare the 10^3 and 10^4 rows); the Emacs map's paste runs beside it.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "editor.hpp"
#include "emacs.hpp"
#include "vi/vi_commands.hpp"

namespace {

using namespace quenlo;

using Editor = LineEditor;

std::deque<Key> pasteKeys(std::int64_t n) {
  std::deque<Key> keys;
  for (std::int64_t i = 0; i < n; ++i) keys.push_back(simpleChar(U'a' + static_cast<char32_t>(i % 26)));
  keys.push_back(simpleChar(U'\n'));
  return keys;
}

template <class Run>
void runPaste(benchmark::State& state, Run run) {
  const std::deque<Key> keys = pasteKeys(state.range(0));
  for (auto _ : state) {
    const Prefs prefs;
    KillRing ring;
    Editor editor(prefs, Layout{80, 24}, History{}, ring, noCompletion);
    std::deque<Key> queue = keys;
    auto result = run(editor, queue);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

const auto noEffect = [](const Effect&) {};
const auto noBell = [](const Key&) {};

void BM_ViPaste(benchmark::State& state) {
  runPaste(state, [](Editor& editor, std::deque<Key>& queue) {
    return runWithKeys(editor, vi::viCommands(emptyIM), queue, noEffect, noBell);
  });
}

void BM_EmacsPaste(benchmark::State& state) {
  runPaste(state, [](Editor& editor, std::deque<Key>& queue) {
    return runWithKeys(editor, keyCommand(emacsCommands())(emptyIM), queue, noEffect, noBell);
  });
}

BENCHMARK(BM_ViPaste)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmacsPaste)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
