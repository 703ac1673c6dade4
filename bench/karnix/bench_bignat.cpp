// Magnitudes against raw mpz in one run. Each karnix operation builds a new immutable
// result, so the mpz reference is measured twice: into a fresh mpz_t (the same work:
// allocate the result, compute, release it) and into a destination reused across
// iterations (mpz's best case, no allocation at all).
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <random>
#include <vector>

#include "karnix/bignat.hpp"

namespace {

using namespace karnix;

BigNatRaw randomNat(std::size_t words, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  return withNewWordArrayRaw(words, [&](MutableWordArray& m) {
    for (std::size_t i = 0; i < words; ++i) m[i] = gen() | (i + 1 == words ? Word{1} << 63 : 0);
  });
}

// A read-only mpz over a magnitude's words, as GMP users would hold the same number.
struct MpzCopy {
  explicit MpzCopy(const BigNatRaw& a) {
    mpz_init(z);
    mpz_import(z, a.size(), -1, sizeof(Word), 0, 0, a.data());
  }
  ~MpzCopy() { mpz_clear(z); }
  mpz_t z;
};

std::size_t words(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

using MpzBinary = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);
using NatBinary = BigNatRaw (*)(const BigNatRaw&, const BigNatRaw&);

template <NatBinary op>
void binaryKarnix(benchmark::State& state) {
  BigNatRaw a = randomNat(words(state), 1), b = randomNat(words(state), 2);
  for (auto _ : state) benchmark::DoNotOptimize(op(a, b));
}
template <MpzBinary op>
void binaryMpzFresh(benchmark::State& state) {
  MpzCopy a(randomNat(words(state), 1)), b(randomNat(words(state), 2));
  for (auto _ : state) {
    mpz_t r;
    mpz_init(r);
    op(r, a.z, b.z);
    benchmark::DoNotOptimize(r->_mp_d);
    mpz_clear(r);
  }
}
template <MpzBinary op>
void binaryMpzReused(benchmark::State& state) {
  MpzCopy a(randomNat(words(state), 1)), b(randomNat(words(state), 2));
  mpz_t r;
  mpz_init(r);
  for (auto _ : state) {
    op(r, a.z, b.z);
    benchmark::DoNotOptimize(r->_mp_d);
  }
  mpz_clear(r);
}

// ---- add and multiply ----
void BM_Add_Karnix(benchmark::State& state) { binaryKarnix<bigNatAdd>(state); }
void BM_Add_MpzFresh(benchmark::State& state) { binaryMpzFresh<mpz_add>(state); }
void BM_Add_MpzReused(benchmark::State& state) { binaryMpzReused<mpz_add>(state); }
void BM_Mul_Karnix(benchmark::State& state) { binaryKarnix<bigNatMul>(state); }
void BM_Mul_MpzFresh(benchmark::State& state) { binaryMpzFresh<mpz_mul>(state); }
void BM_Mul_MpzReused(benchmark::State& state) { binaryMpzReused<mpz_mul>(state); }

// ---- 2n by n quotient and remainder ----
void BM_QuotRem_Karnix(benchmark::State& state) {
  BigNatRaw n = randomNat(2 * words(state), 5), d = randomNat(words(state), 6);
  for (auto _ : state) benchmark::DoNotOptimize(bigNatQuotRemRaw(n, d));
}
void BM_QuotRem_MpzFresh(benchmark::State& state) {
  MpzCopy n(randomNat(2 * words(state), 5)), d(randomNat(words(state), 6));
  for (auto _ : state) {
    mpz_t q, r;
    mpz_init(q);
    mpz_init(r);
    mpz_tdiv_qr(q, r, n.z, d.z);
    benchmark::DoNotOptimize(q->_mp_d);
    benchmark::DoNotOptimize(r->_mp_d);
    mpz_clear(q);
    mpz_clear(r);
  }
}
void BM_QuotRem_MpzReused(benchmark::State& state) {
  MpzCopy n(randomNat(2 * words(state), 5)), d(randomNat(words(state), 6));
  mpz_t q, r;
  mpz_init(q);
  mpz_init(r);
  for (auto _ : state) {
    mpz_tdiv_qr(q, r, n.z, d.z);
    benchmark::DoNotOptimize(q->_mp_d);
  }
  mpz_clear(q);
  mpz_clear(r);
}

// ---- bytes: range(0) is the byte count, range(1) 1 for most significant first ----
std::vector<std::uint8_t> randomBytes(std::size_t n) {
  std::mt19937_64 gen(7);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
  bytes[0] = bytes[n - 1] = 0x5A;
  return bytes;
}
void BM_Import_Karnix(benchmark::State& state) {
  auto bytes = randomBytes(words(state));
  bool be = state.range(1) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(bigNatFromAddrRaw(bytes.size(), bytes.data(), be));
}
void BM_Import_MpzFresh(benchmark::State& state) {
  auto bytes = randomBytes(words(state));
  int order = state.range(1) != 0 ? 1 : -1;
  for (auto _ : state) {
    mpz_t r;
    mpz_init(r);
    mpz_import(r, bytes.size(), order, 1, 0, 0, bytes.data());
    benchmark::DoNotOptimize(r->_mp_d);
    mpz_clear(r);
  }
}
void BM_Export_Karnix(benchmark::State& state) {
  auto bytes = randomBytes(words(state));
  BigNatRaw a = bigNatFromAddrLERaw(bytes.size(), bytes.data());
  bool be = state.range(1) != 0;
  std::vector<std::uint8_t> out(bytes.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(bigNatToAddrRaw(a, out.data(), be));
    benchmark::ClobberMemory();
  }
}
void BM_Export_Mpz(benchmark::State& state) {
  auto bytes = randomBytes(words(state));
  mpz_t a;
  mpz_init(a);
  mpz_import(a, bytes.size(), -1, 1, 0, 0, bytes.data());
  int order = state.range(1) != 0 ? 1 : -1;
  std::vector<std::uint8_t> out(bytes.size());
  for (auto _ : state) {
    std::size_t count = 0;
    mpz_export(out.data(), &count, order, 1, 0, 0, a);
    benchmark::DoNotOptimize(count);
    benchmark::ClobberMemory();
  }
  mpz_clear(a);
}

#define ARITH_SIZES(bm, ...) BENCHMARK(bm)->Arg(10)->Arg(1000)__VA_ARGS__
ARITH_SIZES(BM_Add_Karnix);
ARITH_SIZES(BM_Add_MpzFresh);
ARITH_SIZES(BM_Add_MpzReused);
ARITH_SIZES(BM_Mul_Karnix, ->Arg(100000));
ARITH_SIZES(BM_Mul_MpzFresh, ->Arg(100000));
ARITH_SIZES(BM_Mul_MpzReused, ->Arg(100000));
ARITH_SIZES(BM_QuotRem_Karnix, ->Arg(100000));
ARITH_SIZES(BM_QuotRem_MpzFresh, ->Arg(100000));
ARITH_SIZES(BM_QuotRem_MpzReused, ->Arg(100000));
#define BYTE_SIZES(bm) BENCHMARK(bm)->ArgsProduct({{1024, 1 << 20}, {0, 1}})
BYTE_SIZES(BM_Import_Karnix);
BYTE_SIZES(BM_Import_MpzFresh);
BYTE_SIZES(BM_Export_Karnix);
BYTE_SIZES(BM_Export_Mpz);

}  // namespace

BENCHMARK_MAIN();
