// The native backend's word-array algorithms beside GMP's mpn functions in one run:
// addition, multiplication, squaring, quotient and remainder, and gcd, at the sizes
// where users meet them, and an RSA-2048 modular power through Integer beside mpz_powm.
// The word-array algorithms are built into libkarnix whichever backend the build
// selected, so both are called directly; the modular power goes through the selected
// backend (build with -DKARNIX_BACKEND=native to measure the native one). The program
// ends with the ratios native / GMP (above 1: the native backend is slower); run it with
// --benchmark_repetitions=5 or so on a busy machine.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <random>
#include <string>
#include <vector>

#include "backend/native/word_ops.hpp"
#include "bench_support.hpp"
#include "karnix/integer.hpp"

namespace {

using karnix::Word;
using Words = std::vector<Word>;
namespace native = karnix::native;

// n random words with the top bit set; odd when asked (GMP's gcd wants one odd operand).
Words randomWords(std::size_t n, std::uint64_t seed, bool odd = false) {
  karnix::BigNatRaw a = karnix_bench::randomMagnitude(n, seed);
  Words w(a.words().begin(), a.words().end());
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
  for (auto _ : state) benchmark::DoNotOptimize(mpn_add_n(r.data(), a.data(), b.data(), n));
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
  for (auto _ : state) {
    mpn_mul_n(r.data(), a.data(), b.data(), n);
    benchmark::DoNotOptimize(r.data());
  }
}

void BM_Sqr_Native(benchmark::State& state) {
  Words a = randomWords(words(state), 3), r(2 * words(state));
  for (auto _ : state) {
    native::mul(r.data(), a.data(), a.size(), a.data(), a.size());
    benchmark::DoNotOptimize(r.data());
  }
}
void BM_Sqr_Gmp(benchmark::State& state) {
  Words a = randomWords(words(state), 3), r(2 * words(state));
  for (auto _ : state) {
    mpn_sqr(r.data(), a.data(), static_cast<mp_size_t>(a.size()));
    benchmark::DoNotOptimize(r.data());
  }
}

// A dividend of 2n words by a divisor of n words.
void BM_QuotRem_Native(benchmark::State& state) {
  std::size_t n = words(state);
  Words num = randomWords(2 * n, 5), d = randomWords(n, 6), q(n + 1), r(n);
  native::ScratchWords scratch(native::divRemScratchWords(num.size(), n));
  for (auto _ : state) {
    native::divRem(q.data(), r.data(), num.data(), num.size(), d.data(), n, scratch.data());
    benchmark::DoNotOptimize(q.data());
  }
}
void BM_QuotRem_Gmp(benchmark::State& state) {
  std::size_t n = words(state);
  Words num = randomWords(2 * n, 5), d = randomWords(n, 6), q(n + 1), r(n);
  for (auto _ : state) {
    mpn_tdiv_qr(q.data(), r.data(), 0, num.data(), static_cast<mp_size_t>(2 * n), d.data(),
                static_cast<mp_size_t>(n));
    benchmark::DoNotOptimize(q.data());
  }
}

// Two operands of n words (GMP's gcd destroys its operands, so both work on copies).
void BM_Gcd_Native(benchmark::State& state) {
  std::size_t n = words(state);
  Words a = randomWords(n, 7), b = randomWords(n, 8, true), r(n), x(n), y(n);
  if (a < b) std::swap(a, b);
  native::ScratchWords scratch(native::gcdScratchWords(n, n));
  for (auto _ : state) {
    x = a;
    y = b;
    benchmark::DoNotOptimize(native::gcd(r.data(), x.data(), n, y.data(), n, scratch.data()));
  }
}
void BM_Gcd_Gmp(benchmark::State& state) {
  std::size_t n = words(state);
  Words a = randomWords(n, 7), b = randomWords(n, 8, true), r(n), x(n), y(n);
  if (a < b) std::swap(a, b);
  for (auto _ : state) {
    x = a;
    y = b;
    benchmark::DoNotOptimize(
        mpn_gcd(r.data(), x.data(), static_cast<mp_size_t>(n), y.data(), static_cast<mp_size_t>(n)));
  }
}

// An RSA-2048 private-key power: base, exponent and odd modulus of 2048 bits each.
struct Rsa {
  karnix::Integer base = karnix::integerFromBigNatRaw(karnix_bench::randomMagnitude(32, 9, 62));
  karnix::Integer exponent = karnix::integerFromBigNatRaw(karnix_bench::randomMagnitude(32, 10, 62));
  karnix::Natural modulus = karnix::naturalFromBigNatRaw(withOddBottom(karnix_bench::randomMagnitude(32, 11)));

  static karnix::BigNatRaw withOddBottom(const karnix::BigNatRaw& m) {
    return karnix::withNewWordArrayRaw(m.size(), [&](karnix::MutableWordArray& w) {
      for (std::size_t i = 0; i < m.size(); ++i) w[i] = m[i] | (i == 0 ? 1 : 0);
    });
  }
};

void setMpz(mpz_t z, const karnix::BigNatRaw& a) { mpz_import(z, a.size(), -1, sizeof(Word), 0, 0, a.data()); }

void BM_PowModRsa_Native(benchmark::State& state) {
  Rsa rsa;
  for (auto _ : state) benchmark::DoNotOptimize(karnix::integerPowModRaw(rsa.base, rsa.exponent, rsa.modulus));
}
void BM_PowModRsa_Gmp(benchmark::State& state) {
  Rsa rsa;
  mpz_t b, e, m, r;
  mpz_inits(b, e, m, r, nullptr);
  setMpz(b, rsa.base.magnitude());
  setMpz(e, rsa.exponent.magnitude());
  setMpz(m, karnix::integerFromNatural(rsa.modulus).magnitude());
  for (auto _ : state) mpz_powm(r, b, e, m);
  mpz_clears(b, e, m, r, nullptr);
}

BENCHMARK(BM_Add_Native)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Add_Gmp)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Mul_Native)->Arg(10)->Arg(100)->Arg(1000)->Arg(16384);
BENCHMARK(BM_Mul_Gmp)->Arg(10)->Arg(100)->Arg(1000)->Arg(16384);
BENCHMARK(BM_Sqr_Native)->Arg(1000)->Arg(16384);
BENCHMARK(BM_Sqr_Gmp)->Arg(1000)->Arg(16384);
BENCHMARK(BM_QuotRem_Native)->Arg(10)->Arg(100)->Arg(1000)->Arg(16384);
BENCHMARK(BM_QuotRem_Gmp)->Arg(10)->Arg(100)->Arg(1000)->Arg(16384);
BENCHMARK(BM_Gcd_Native)->Arg(10)->Arg(100)->Arg(1000)->Arg(16384);
BENCHMARK(BM_Gcd_Gmp)->Arg(10)->Arg(100)->Arg(1000)->Arg(16384);
BENCHMARK(BM_PowModRsa_Native);
BENCHMARK(BM_PowModRsa_Gmp);

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios;
  auto sizes = [&](const std::string& op, std::initializer_list<const char*> list) {
    for (const char* n : list) {
      std::string label = op;
      label.append("/").append(n);
      ratios.push_back({label, "BM_" + op + "_Native/" + n, "BM_" + op + "_Gmp/" + n});
    }
  };
  sizes("Add", {"10", "100", "1000"});
  sizes("Mul", {"10", "100", "1000", "16384"});
  sizes("Sqr", {"1000", "16384"});
  sizes("QuotRem", {"10", "100", "1000", "16384"});
  sizes("Gcd", {"10", "100", "1000", "16384"});
  ratios.push_back({"PowMod RSA-2048", "BM_PowModRsa_Native", "BM_PowModRsa_Gmp"});
  return karnix_bench::runWithRatios(argc, argv, "native / GMP time per operation", ratios);
}
