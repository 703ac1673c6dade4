// Edits at the cursor on a short and a long line: the cost per edit must not depend on
// the line's length. Each benchmark runs with 10 and 10^5 graphemes; compare the two rows.
#include <benchmark/benchmark.h>

#include <string>

#include "edit_primitives.hpp"

namespace {

using namespace quenlo;

// A line of n graphemes with the cursor in the middle.
InsertMode lineOf(std::int64_t n) {
  InsertMode s = insertString(std::u32string(static_cast<std::size_t>(n / 2), U'a'), emptyIM);
  const InsertMode rest = insertString(std::u32string(static_cast<std::size_t>(n - n / 2), U'b'), emptyIM);
  return InsertMode{s.before, moveToStart(rest).after};
}

template <class Edit>
void runEdit(benchmark::State& state, Edit edit) {
  const InsertMode line = lineOf(state.range(0));
  for (auto _ : state) {
    InsertMode out = edit(line);
    benchmark::DoNotOptimize(out);
  }
}

void BM_InsertChar(benchmark::State& state) {
  runEdit(state, [](const InsertMode& s) { return insertChar(U'x', s); });
}
void BM_DeletePrev(benchmark::State& state) {
  runEdit(state, [](const InsertMode& s) { return deletePrev(s); });
}
void BM_Transpose(benchmark::State& state) {
  runEdit(state, [](const InsertMode& s) { return transposeChars(s); });
}
void BM_StepLeftRight(benchmark::State& state) {
  runEdit(state, [](const InsertMode& s) { return goRight(goLeft(s)); });
}
void BM_ReplaceChar(benchmark::State& state) {
  runEdit(state, [](const InsertMode& s) { return replaceCharIM(U'y', s); });
}
void BM_CommandModeRoundTrip(benchmark::State& state) {
  runEdit(state, [](const InsertMode& s) { return insertFromCommandMode(deleteChar(enterCommandMode(s))); });
}
// Typing a whole line: each keystroke is one edit, so the total must grow linearly.
void BM_TypeLine(benchmark::State& state) {
  for (auto _ : state) {
    InsertMode s = emptyIM;
    for (std::int64_t i = 0; i < state.range(0); ++i) s = insertChar(U'a', s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_InsertChar)->Arg(10)->Arg(100000);
BENCHMARK(BM_DeletePrev)->Arg(10)->Arg(100000);
BENCHMARK(BM_Transpose)->Arg(10)->Arg(100000);
BENCHMARK(BM_StepLeftRight)->Arg(10)->Arg(100000);
BENCHMARK(BM_ReplaceChar)->Arg(10)->Arg(100000);
BENCHMARK(BM_CommandModeRoundTrip)->Arg(10)->Arg(100000);
BENCHMARK(BM_TypeLine)->Arg(10)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
