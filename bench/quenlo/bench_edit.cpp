// Edits at the cursor on a short and a long line: the cost per edit must not depend on
// the line's length. Each benchmark runs with 10 and 10^5 graphemes; compare the two rows.
#include <benchmark/benchmark.h>
#include <malloc.h>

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

// Heap bytes per character of a line typed key by key, with the states a user keeps
// alive beside it (an undo snapshot before a trip to the start and back): the counter
// bytes_per_char, from the heap in use before and after.
void BM_HeapBytesPerChar(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    const struct mallinfo2 start = mallinfo2();
    const std::size_t before = start.uordblks + start.hblkhd;  // small chunks and mapped ones
    InsertMode s = emptyIM;
    for (std::size_t i = 0; i < n; ++i) s = insertChar(U'a' + static_cast<char32_t>(i % 26), s);
    const InsertMode snapshot = s;
    s = moveToEnd(moveToStart(s));
    const struct mallinfo2 end = mallinfo2();
    const std::size_t after = end.uordblks + end.hblkhd;
    state.counters["bytes_per_char"] = static_cast<double>(after - before) / static_cast<double>(n);
    benchmark::DoNotOptimize(snapshot);
    benchmark::DoNotOptimize(s);
  }
}

BENCHMARK(BM_HeapBytesPerChar)->Arg(100000)->Iterations(1);
BENCHMARK(BM_InsertChar)->Arg(10)->Arg(100000);
BENCHMARK(BM_DeletePrev)->Arg(10)->Arg(100000);
BENCHMARK(BM_Transpose)->Arg(10)->Arg(100000);
BENCHMARK(BM_StepLeftRight)->Arg(10)->Arg(100000);
BENCHMARK(BM_ReplaceChar)->Arg(10)->Arg(100000);
BENCHMARK(BM_CommandModeRoundTrip)->Arg(10)->Arg(100000);
BENCHMARK(BM_TypeLine)->Arg(10)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
