// Where the native backend's faster methods overtake the slower ones: each method at
// the top level on the same operands, at sizes around its threshold, in one run. The
// ratios close the output (faster method / slower method: below 1, the faster method
// has taken over). The thresholds in backend/native/mul.hpp and div.hpp come from here;
// run with --benchmark_repetitions=5 or so on a busy machine.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "backend/native/div.hpp"
#include "backend/native/mul.hpp"
#include "bench_support.hpp"

namespace {

using karnix::Word;
using Words = std::vector<Word>;
namespace native = karnix::native;

Words randomWords(std::size_t n, std::uint64_t seed) {
  karnix::BigNatRaw a = karnix_bench::randomMagnitude(n, seed);
  return {a.words().begin(), a.words().end()};
}

std::size_t words(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

template <void (*Method)(Word*, const Word*, const Word*, std::size_t)>
void BM_Mul(benchmark::State& state) {
  Words a = randomWords(words(state), 1), b = randomWords(words(state), 2), r(2 * words(state));
  for (auto _ : state) {
    Method(r.data(), a.data(), b.data(), words(state));
    benchmark::DoNotOptimize(r.data());
  }
}
template <void (*Method)(Word*, const Word*, std::size_t)>
void BM_Sqr(benchmark::State& state) {
  Words a = randomWords(words(state), 3), r(2 * words(state));
  for (auto _ : state) {
    Method(r.data(), a.data(), words(state));
    benchmark::DoNotOptimize(r.data());
  }
}

void mulBasecase(Word* r, const Word* a, const Word* b, std::size_t n) { native::mulBasecase(r, a, n, b, n); }

// 2n words by n; the dividend is restored before each division (both methods pay it).
template <bool divideAndConquer>
void BM_Div(benchmark::State& state) {
  std::size_t n = words(state);
  Words num = randomWords(2 * n, 4), d = randomWords(n, 5), work(2 * n), q(n);
  num.back() = d.back() - 1;  // below d * 2^(64 n): a quotient of n words
  for (auto _ : state) {
    work = num;
    if (divideAndConquer) {
      native::divDivideAndConquer(q.data(), work.data(), d.data(), n);
    } else {
      native::divSchoolbook(q.data(), work.data(), 2 * n, d.data(), n);
    }
    benchmark::DoNotOptimize(q.data());
  }
}

const std::vector<long> kMulSizes{20, 24, 28, 32, 36, 40, 48};
const std::vector<long> kToomSizes{100, 130, 160, 200, 250, 300, 400};
const std::vector<long> kSqrSizes{40, 48, 56, 64, 80, 96, 128};
const std::vector<long> kSqrToomSizes{130, 160, 200, 250, 300, 400};
const std::vector<long> kDivSizes{12, 16, 20, 24, 30, 40, 60};

void sizes(benchmark::internal::Benchmark* b, const std::vector<long>& list) {
  for (long n : list) b->Arg(n);
}

BENCHMARK(BM_Mul<mulBasecase>)->Name("MulBasecase")->Apply([](auto* b) { sizes(b, kMulSizes); });
BENCHMARK(BM_Mul<native::mulKaratsuba>)->Name("MulKaratsuba")->Apply([](auto* b) {
  sizes(b, kMulSizes);
  sizes(b, kToomSizes);
});
BENCHMARK(BM_Mul<native::mulToom3>)->Name("MulToom3")->Apply([](auto* b) { sizes(b, kToomSizes); });
BENCHMARK(BM_Sqr<native::sqrBasecase>)->Name("SqrBasecase")->Apply([](auto* b) { sizes(b, kSqrSizes); });
BENCHMARK(BM_Sqr<native::sqrKaratsuba>)->Name("SqrKaratsuba")->Apply([](auto* b) {
  sizes(b, kSqrSizes);
  sizes(b, kSqrToomSizes);
});
BENCHMARK(BM_Sqr<native::sqrToom3>)->Name("SqrToom3")->Apply([](auto* b) { sizes(b, kSqrToomSizes); });
BENCHMARK(BM_Div<false>)->Name("DivSchoolbook")->Apply([](auto* b) { sizes(b, kDivSizes); });
BENCHMARK(BM_Div<true>)->Name("DivDivideAndConquer")->Apply([](auto* b) { sizes(b, kDivSizes); });

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios;
  auto compare = [&](const std::string& faster, const std::string& slower, const std::vector<long>& list) {
    for (long n : list) {
      std::string at = std::to_string(n);
      at.insert(at.begin(), '/');
      std::string label = faster;
      label.append(" / ").append(slower).append(at);
      ratios.push_back({label, faster + at, slower + at});
    }
  };
  compare("MulKaratsuba", "MulBasecase", kMulSizes);
  compare("MulToom3", "MulKaratsuba", kToomSizes);
  compare("SqrKaratsuba", "SqrBasecase", kSqrSizes);
  compare("SqrToom3", "SqrKaratsuba", kSqrToomSizes);
  compare("DivDivideAndConquer", "DivSchoolbook", kDivSizes);
  return karnix_bench::runWithRatios(argc, argv, "faster method / slower method (below 1: faster takes over)",
                                     ratios);
}
