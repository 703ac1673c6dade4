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

// The first operand has `scale` times the words of the second: 2 for a quotient of 2n by n.
template <NatBinary op, std::size_t scale = 1>
void binaryKarnix(benchmark::State& state) {
  BigNatRaw a = randomNat(scale * words(state), 1), b = randomNat(words(state), 2);
  for (auto _ : state) benchmark::DoNotOptimize(op(a, b));
}
// compute(r) into a fresh mpz_t at every iteration.
template <class Compute>
void intoFreshMpz(benchmark::State& state, Compute compute) {
  for (auto _ : state) {
    mpz_t r;
    mpz_init(r);
    compute(r);
    benchmark::DoNotOptimize(r->_mp_d);
    mpz_clear(r);
  }
}
template <MpzBinary op, std::size_t scale = 1>
void binaryMpzFresh(benchmark::State& state) {
  MpzCopy a(randomNat(scale * words(state), 1)), b(randomNat(words(state), 2));
  intoFreshMpz(state, [&](mpz_ptr r) { op(r, a.z, b.z); });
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

// ---- small operands through the C entry points over GMP, whose precondition checks
// must stay lost in the noise: shifts by a word and a bit, bitwise and, and the
// quotient and the remainder alone of 2n by n words ----
constexpr Word kShift = 65;
using NatShift = BigNatRaw (*)(const BigNatRaw&, Word);
using MpzShift = void (*)(mpz_ptr, mpz_srcptr, mp_bitcnt_t);
template <NatShift op>
void shiftKarnix(benchmark::State& state) {
  BigNatRaw a = randomNat(words(state), 1);
  for (auto _ : state) benchmark::DoNotOptimize(op(a, kShift));
}
template <MpzShift op>
void shiftMpzFresh(benchmark::State& state) {
  MpzCopy a(randomNat(words(state), 1));
  intoFreshMpz(state, [&](mpz_ptr r) { op(r, a.z, kShift); });
}
void BM_ShiftL_Karnix(benchmark::State& state) { shiftKarnix<bigNatShiftLRaw>(state); }
void BM_ShiftL_MpzFresh(benchmark::State& state) { shiftMpzFresh<mpz_mul_2exp>(state); }
void BM_ShiftR_Karnix(benchmark::State& state) { shiftKarnix<bigNatShiftRRaw>(state); }
void BM_ShiftR_MpzFresh(benchmark::State& state) { shiftMpzFresh<mpz_tdiv_q_2exp>(state); }
void BM_And_Karnix(benchmark::State& state) { binaryKarnix<bigNatAnd>(state); }
void BM_And_MpzFresh(benchmark::State& state) { binaryMpzFresh<mpz_and>(state); }
void BM_Quot_Karnix(benchmark::State& state) { binaryKarnix<bigNatQuot, 2>(state); }
void BM_Quot_MpzFresh(benchmark::State& state) { binaryMpzFresh<mpz_tdiv_q, 2>(state); }
void BM_Rem_Karnix(benchmark::State& state) { binaryKarnix<bigNatRem, 2>(state); }
void BM_Rem_MpzFresh(benchmark::State& state) { binaryMpzFresh<mpz_tdiv_r, 2>(state); }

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
#define SMALL_SIZES(bm) BENCHMARK(bm)->Arg(2)->Arg(10)
SMALL_SIZES(BM_ShiftL_Karnix);
SMALL_SIZES(BM_ShiftL_MpzFresh);
SMALL_SIZES(BM_ShiftR_Karnix);
SMALL_SIZES(BM_ShiftR_MpzFresh);
SMALL_SIZES(BM_And_Karnix);
SMALL_SIZES(BM_And_MpzFresh);
SMALL_SIZES(BM_Quot_Karnix);
SMALL_SIZES(BM_Quot_MpzFresh);
SMALL_SIZES(BM_Rem_Karnix);
SMALL_SIZES(BM_Rem_MpzFresh);
#define BYTE_SIZES(bm) BENCHMARK(bm)->ArgsProduct({{1024, 1 << 20}, {0, 1}})
BYTE_SIZES(BM_Import_Karnix);
BYTE_SIZES(BM_Import_MpzFresh);
BYTE_SIZES(BM_Export_Karnix);
BYTE_SIZES(BM_Export_Mpz);

}  // namespace

BENCHMARK_MAIN();
