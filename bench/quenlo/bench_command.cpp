// The command language and the event loop:
// - 10^6 keys through a self-referring key map, and 10^5 through the Emacs map,
//   against the same edits applied in a plain loop (the cost of the command language
//   per key); peak memory and heap allocations per key are reported, so that constant
//   memory shows and the walk's own allocations are the difference to the plain loop;
// - the wake-up latency of a waiting key-event loop after an external print, against
//   a thread woken from poll by a byte written to a pipe (the plain system calls).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <semaphore>
#include <thread>

#include "command.hpp"
#include "edit_primitives.hpp"
#include "editor.hpp"
#include "emacs.hpp"
#include "term.hpp"

// Every heap allocation of the program is counted.
namespace {
std::atomic<std::size_t> allocationCount{0};
}  // namespace

void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// GCC, inlining these into the program's new-expressions, takes the replaced delete's
// free for a mismatch with new; the two replacements are one pair over malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace quenlo;
using LineResult = std::optional<std::u32string>;

// Typing a character and deleting it again: the line stays short, so memory must too.
const Command<InsertMode, LineResult>& editLoop() {
  using LoopMap = KeyCommand<InsertMode, LineResult>;
  using EditMap = KeyCommand<InsertMode, InsertMode>;
  static const Command<InsertMode, LineResult> loop = [] {
    const Command<InsertMode, LineResult> accept = [](const InsertMode& s) { return finish(s); };
    const Command<InsertMode, LineResult> again = [](const InsertMode& s) { return editLoop()(s); };
    const EditMap typing = changeFromChar<InsertMode>([](char32_t c, const InsertMode& s) { return insertChar(c, s); });
    const EditMap erasing = useKey(simpleKey(Backspace{}), change([](const InsertMode& s) { return deletePrev(s); }));
    return keyChoiceCmd<InsertMode, LineResult>({
        LoopMap(useKey(simpleChar(U'\n'), accept)),
        followedBy(choiceCmd<Command<InsertMode, InsertMode>>({typing, erasing}), again),
    });
  }();
  return loop;
}

std::deque<Key> editKeys(std::size_t n) {
  std::deque<Key> keys;
  for (std::size_t i = 0; i < n; ++i) keys.push_back(i % 2 == 0 ? simpleChar(U'x') : simpleKey(Backspace{}));
  keys.push_back(simpleChar(U'\n'));
  return keys;
}

long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Walks `program` over n keys per iteration, with the counters of memory and allocations.
void walkKeys(benchmark::State& state, const Command<InsertMode, LineResult>& program) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Prefs prefs;
  KillRing ring;
  LineEditor ctx(prefs, Layout{80, 24}, History{}, ring, noCompletion);
  // The keys exist before the baseline: the growth shown is the walk's alone.
  std::deque<Key> keys = editKeys(n);
  const long peakBefore = peakKilobytes();
  std::size_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (keys.empty()) keys = editKeys(n);
    const std::size_t before = allocationCount.load();
    state.ResumeTiming();
    std::size_t effects = 0;
    auto result = runWithKeys(
        ctx, program(emptyIM), keys, [&](const Effect&) { ++effects; }, [](const Key&) {});
    benchmark::DoNotOptimize(result);
    allocations += allocationCount.load() - before;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.counters["peak_growth_kB"] = static_cast<double>(peakKilobytes() - peakBefore);
  state.counters["allocs_per_key"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * static_cast<std::size_t>(n));
}

void BM_KeysThroughSelfReferringMap(benchmark::State& state) { walkKeys(state, editLoop()); }

// The same keys through the whole Emacs map, as a line read walks them.
void BM_KeysThroughEmacsMap(benchmark::State& state) {
  static const Command<InsertMode, LineResult> emacs = keyCommand(emacsCommands());
  walkKeys(state, emacs);
}

// The reference: the same edits applied directly, without the command language.
void BM_KeysPlainLoop(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::size_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::deque<Key> keys = editKeys(n);
    state.ResumeTiming();
    const std::size_t before = allocationCount.load();
    InsertMode s = emptyIM;
    for (const Key& k : keys) {
      if (k == simpleChar(U'\n')) break;
      s = k == simpleKey(Backspace{}) ? deletePrev(s) : insertChar(*k.baseKey.character(), s);
    }
    benchmark::DoNotOptimize(s);
    allocations += allocationCount.load() - before;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.counters["allocs_per_key"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * static_cast<std::size_t>(n));
}

BENCHMARK(BM_KeysThroughSelfReferringMap)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeysThroughEmacsMap)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeysPlainLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;
constexpr auto kSettle = std::chrono::microseconds(300);  // lets the waiter block first

double secondsSince(std::int64_t stampNs) {
  return static_cast<double>(Clock::now().time_since_epoch().count() - stampNs) / 1e9;
}

// A key source whose input never comes: its wait ends only when a wake-up does.
class IdleSource : public KeySource {
 public:
  bool waitForInput(std::span<pollfd> wakes) override {
    ::poll(wakes.data(), wakes.size(), -1);
    return false;
  }
  void readBlock(std::vector<Event>&) override {}
};

void BM_WakeAfterExternalPrint(benchmark::State& state) {
  EventQueue queue;
  std::binary_semaphore go(0);
  std::atomic<bool> done{false};
  std::thread printer([&] {
    while (true) {
      go.acquire();
      if (done) return;
      std::this_thread::sleep_for(kSettle);
      queue.post(ExternalPrint{std::to_string(Clock::now().time_since_epoch().count())});
    }
  });
  IdleSource idle;
  for (auto _ : state) {
    go.release();
    const Event e = keyEventLoop(idle, queue);
    state.SetIterationTime(secondsSince(std::stoll(std::get<ExternalPrint>(e).text)));
  }
  done = true;
  go.release();
  printer.join();
}

// The reference: a thread blocked in poll on a pipe, woken by one byte.
void BM_WakeFromPollReference(benchmark::State& state) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  std::binary_semaphore go(0);
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> stamp{0};
  std::thread writer([&] {
    while (true) {
      go.acquire();
      if (done) return;
      std::this_thread::sleep_for(kSettle);
      stamp = Clock::now().time_since_epoch().count();
      const char byte = 1;
      if (::write(fds[1], &byte, 1) != 1) return;
    }
  });
  for (auto _ : state) {
    go.release();
    pollfd p{fds[0], POLLIN, 0};
    ::poll(&p, 1, -1);
    const double waited = secondsSince(stamp);
    char byte;
    if (::read(fds[0], &byte, 1) != 1) break;
    state.SetIterationTime(waited);
  }
  done = true;
  go.release();
  writer.join();
  ::close(fds[0]);
  ::close(fds[1]);
}

BENCHMARK(BM_WakeAfterExternalPrint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_WakeFromPollReference)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
