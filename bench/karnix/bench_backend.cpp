// The native backend's word-array algorithms beside GMP's mpn functions in one run:
// addition, multiplication, quotient and remainder, and gcd at 1, 10, 100 and 1,000
// words. The native algorithms are built into libkarnix whichever backend the build
// selected, so both are called directly here. The program ends with the ratios
// native / GMP (above 1: the native backend is slower); run it with
// --benchmark_repetitions=5 or so on a busy machine.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "backend/native/word_ops.hpp"
#include "ratio_reporter.hpp"

namespace {

using karnix::Word;
using Words = std::vector<Word>;
namespace native = karnix::native;

// n random words with the top word non-zero; odd when asked (GMP's gcd wants one odd operand).
Words randomWords(std::size_t n, std::uint64_t seed, bool odd = false) {
  std::mt19937_64 gen(seed);
  Words w(n);
  for (Word& x : w) x = gen();
  w.back() |= Word{1} << 63;
  if (odd) w.front() |= 1;
  return w;
}

std::size_t words(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

void BM_Add_Native(benchmark::State& state) {
  Words a = randomWords(words(state), 1), b = randomWords(words(state), 2), r(words(state));
  for (auto _ : state) benchmark::DoNotOptimize(native::add(r.data(), a.data(), a.size(), b.data(), b.size()));
}
void BM_Add_Gmp(benchmark::State& state) {
  Words a = randomWords(words(state), 1), b = randomWords(words(state), 2), r(words(state));
  auto n = static_cast<mp_size_t>(a.size());
  for (auto _ : state) benchmark::DoNotOptimize(mpn_add(r.data(), a.data(), n, b.data(), n));
}

void BM_Mul_Native(benchmark::State& state) {
  Words a = randomWords(words(state), 3), b = randomWords(words(state), 4), r(2 * words(state));
  for (auto _ : state) {
    native::mul(r.data(), a.data(), a.size(), b.data(), b.size());
    benchmark::DoNotOptimize(r.data());
  }
}
void BM_Mul_Gmp(benchmark::State& state) {
  Words a = randomWords(words(state), 3), b = randomWords(words(state), 4), r(2 * words(state));
  auto n = static_cast<mp_size_t>(a.size());
  for (auto _ : state) benchmark::DoNotOptimize(mpn_mul(r.data(), a.data(), n, b.data(), n));
}

// A dividend of 2n words by a divisor of n words (one word: the word division).
void BM_QuotRem_Native(benchmark::State& state) {
  std::size_t n = words(state);
  Words num = randomWords(2 * n, 5), d = randomWords(n, 6), q(n + 1), r(n);
  for (auto _ : state) {
    if (n == 1) {
      benchmark::DoNotOptimize(native::divRemWord(q.data(), num.data(), num.size(), d[0]));
    } else {
      native::ScratchWords scratch(native::divRemScratchWords(num.size(), n));
      native::divRem(q.data(), r.data(), num.data(), num.size(), d.data(), n, scratch.data());
    }
    benchmark::DoNotOptimize(q.data());
  }
}
void BM_QuotRem_Gmp(benchmark::State& state) {
  std::size_t n = words(state);
  Words num = randomWords(2 * n, 5), d = randomWords(n, 6), q(n + 1), r(n);
  for (auto _ : state) {
    if (n == 1) {
      benchmark::DoNotOptimize(mpn_divrem_1(q.data(), 0, num.data(), 2, d[0]));
    } else {
      mpn_tdiv_qr(q.data(), r.data(), 0, num.data(), static_cast<mp_size_t>(2 * n), d.data(),
                  static_cast<mp_size_t>(n));
    }
    benchmark::DoNotOptimize(q.data());
  }
}

// Two operands of n words (GMP's gcd destroys its operands, so it works on copies).
void BM_Gcd_Native(benchmark::State& state) {
  std::size_t n = words(state);
  Words a = randomWords(n, 7), b = randomWords(n, 8, true), r(n);
  if (a < b) std::swap(a, b);
  for (auto _ : state) {
    if (n == 1) {
      benchmark::DoNotOptimize(native::gcdWord(a[0], b[0]));
    } else {
      native::ScratchWords scratch(native::gcdScratchWords(n, n));
      benchmark::DoNotOptimize(native::gcd(r.data(), a.data(), n, b.data(), n, scratch.data()));
    }
  }
}
void BM_Gcd_Gmp(benchmark::State& state) {
  std::size_t n = words(state);
  Words a = randomWords(n, 7), b = randomWords(n, 8, true), r(n), x(n), y(n);
  if (a < b) std::swap(a, b);
  for (auto _ : state) {
    if (n == 1) {
      benchmark::DoNotOptimize(mpn_gcd_1(a.data(), 1, b[0]));
    } else {
      x = a;
      y = b;
      benchmark::DoNotOptimize(mpn_gcd(r.data(), x.data(), static_cast<mp_size_t>(n), y.data(),
                                       static_cast<mp_size_t>(n)));
    }
  }
}

#define SIZES(bm) BENCHMARK(bm)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)
SIZES(BM_Add_Native);
SIZES(BM_Add_Gmp);
SIZES(BM_Mul_Native);
SIZES(BM_Mul_Gmp);
SIZES(BM_QuotRem_Native);
SIZES(BM_QuotRem_Gmp);
SIZES(BM_Gcd_Native);
SIZES(BM_Gcd_Gmp);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nnative / GMP time per operation:\n%-10s %10s %10s %10s %10s\n", "words", "1", "10", "100", "1000");
  for (const char* op : {"Add", "Mul", "QuotRem", "Gcd"}) {
    std::printf("%-10s", op);
    for (const char* n : {"1", "10", "100", "1000"}) {
      std::string base = std::string("BM_") + op;
      auto mine = reporter.seconds(base + "_Native/" + n);
      auto gmp = reporter.seconds(base + "_Gmp/" + n);
      if (mine && gmp) {
        std::printf(" %10.2f", *mine / *gmp);
      } else {
        std::printf(" %10s", "-");
      }
    }
    std::printf("\n");
  }
  return 0;
}
