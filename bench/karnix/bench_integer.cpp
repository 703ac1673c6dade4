// Integer against int64 (with an overflow check), raw mpz and mpz_class in one run.
// Small values: each iteration runs one operation over 1024 prepared operand pairs;
// the "allocs" counter is heap allocations per operation. Large values: 10 to 10^5
// limbs. The modular power uses a one-limb exponent at every size.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <gmpxx.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_support.hpp"
#include "karnix/integer.hpp"
#include "malloc_counter.hpp"

namespace {

using namespace karnix;

// Every iteration of a small benchmark runs its operation once on each of these pairs.
constexpr std::size_t kPairs = 1024;

// Selects how far the random words are shifted down, so results stay in 64 bits for each kind of
// operation.
enum class Range { Add, Mul, Div };

struct SmallOperands {
  std::vector<Int> a, b;
  explicit SmallOperands(Range range) {
    // A fixed seed, so the four variants of one operation see the same operands.
    std::mt19937_64 gen(42);
    for (std::size_t i = 0; i < kPairs; ++i) {
      Int x = static_cast<Int>(gen());
      Int y = static_cast<Int>(gen());
      switch (range) {
        case Range::Add:
          // A shift by 2 leaves each magnitude below 2^61, so a sum or difference stays below 2^62
          // and the overflow branch is never taken.
          a.push_back(x >> 2);
          b.push_back(y >> 2);
          break;
        case Range::Mul:
          // A shift by 33 leaves each magnitude at most 2^30, so a product is at most 2^60.
          a.push_back(x >> 33);
          b.push_back(y >> 33);
          break;
        case Range::Div:
          a.push_back(x >> 1);
          // ORing in 1 makes the divisor odd and therefore never zero, so division cannot fault.
          b.push_back((y >> 33) | 1);
          break;
      }
    }
  }
};

std::vector<mpz_class> mpzClasses(const std::vector<Int>& values) {
  std::vector<mpz_class> out;
  for (Int v : values) out.emplace_back(static_cast<long>(v));
  return out;
}

// Noinline keeps the throw out of the hot loop. It returns Int only so that `r = overflowed()`
// compiles, and it never returns.
[[gnu::noinline]] Int overflowed() { throw std::overflow_error("int64 overflow"); }

template <class Op>
void runSmall(benchmark::State& state, std::size_t count, Op op) {
  // The allocs counter is the change in gMallocs over the timed loop divided by the number of
  // operations, so it takes in every allocation the loop makes.
  std::size_t before = gMallocs.load();
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) op(i);
  }
  auto ops = static_cast<double>(state.iterations() * count);
  state.SetItemsProcessed(static_cast<std::int64_t>(ops));
  state.counters["allocs"] = static_cast<double>(gMallocs.load() - before) / ops;
  // kIsRate divides by time and kInvert turns that into time per operation.
  state.counters["ns/op"] = benchmark::Counter(ops, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Generates four benchmarks for one operation. Each op argument is a statement pasted into a
// lambda, which may use x and y, plus r (and r2) for the int64 and mpz variants. The mpz variants
// reuse r and r2 across operations, while the Integer variant builds a new result every time.
#define SMALL_BENCH(name, range, int64Op, integerOp, mpzOp, mpzClassOp)                        \
  void BM_Small##name##_Int64(benchmark::State& state) {                                        \
    SmallOperands o(range);                                                                     \
    runSmall(state, kPairs, [&](std::size_t i) {                                                \
      Int x = o.a[i], y = o.b[i], r;                                                            \
      int64Op;                                                                                  \
      benchmark::DoNotOptimize(r);                                                              \
    });                                                                                         \
  }                                                                                             \
  void BM_Small##name##_Integer(benchmark::State& state) {                                      \
    SmallOperands o(range);                                                                     \
    std::vector<Integer> a, b;                                                                  \
    for (std::size_t i = 0; i < kPairs; ++i) {                                                  \
      a.emplace_back(o.a[i]);                                                                   \
      b.emplace_back(o.b[i]);                                                                   \
    }                                                                                           \
    runSmall(state, kPairs, [&](std::size_t i) {                                                \
      const Integer &x = a[i], &y = b[i];                                                       \
      integerOp;                                                                                \
    });                                                                                         \
  }                                                                                             \
  void BM_Small##name##_Mpz(benchmark::State& state) {                                          \
    SmallOperands o(range);                                                                     \
    std::vector<mpz_class> a = mpzClasses(o.a), b = mpzClasses(o.b);                            \
    mpz_class r, r2;                                                                            \
    runSmall(state, kPairs, [&](std::size_t i) {                                                \
      mpz_srcptr x = a[i].get_mpz_t(), y = b[i].get_mpz_t();                                    \
      mpzOp;                                                                                    \
      benchmark::DoNotOptimize(r.get_mpz_t()->_mp_d);                                           \
    });                                                                                         \
  }                                                                                             \
  void BM_Small##name##_MpzClass(benchmark::State& state) {                                     \
    SmallOperands o(range);                                                                     \
    std::vector<mpz_class> a = mpzClasses(o.a), b = mpzClasses(o.b);                            \
    mpz_class r, r2;                                                                            \
    runSmall(state, kPairs, [&](std::size_t i) {                                                \
      const mpz_class &x = a[i], &y = b[i];                                                     \
      mpzClassOp;                                                                               \
      benchmark::DoNotOptimize(r.get_mpz_t()->_mp_d);                                           \
    });                                                                                         \
  }                                                                                             \
  BENCHMARK(BM_Small##name##_Int64);                                                            \
  BENCHMARK(BM_Small##name##_Integer);                                                          \
  BENCHMARK(BM_Small##name##_Mpz);                                                              \
  BENCHMARK(BM_Small##name##_MpzClass);

// Semicolons inside one argument are allowed; only the commas split the macro arguments. In
// QuotRem, for example, `r = x / y; r2 = x % y` is one argument.
SMALL_BENCH(Add, Range::Add, if (__builtin_add_overflow(x, y, &r)) r = overflowed(),
            benchmark::DoNotOptimize(x + y), mpz_add(r.get_mpz_t(), x, y), r = x + y)
SMALL_BENCH(Sub, Range::Add, if (__builtin_sub_overflow(x, y, &r)) r = overflowed(),
            benchmark::DoNotOptimize(x - y), mpz_sub(r.get_mpz_t(), x, y), r = x - y)
SMALL_BENCH(Mul, Range::Mul, if (__builtin_mul_overflow(x, y, &r)) r = overflowed(),
            benchmark::DoNotOptimize(x * y), mpz_mul(r.get_mpz_t(), x, y), r = x * y)
SMALL_BENCH(QuotRem, Range::Div, r = x / y; benchmark::DoNotOptimize(x % y),
            benchmark::DoNotOptimize(integerQuotRemRaw(x, y)), mpz_tdiv_qr(r.get_mpz_t(), r2.get_mpz_t(), x, y),
            r = x / y; r2 = x % y)

// ---- Large values ----

Integer randomInteger(std::size_t limbs, std::uint64_t seed) {
  return integerFromBigNatRaw(karnix_bench::randomMagnitude(limbs, seed));
}

// mpz_import reads the magnitude's words least significant first (order -1) in native byte order,
// so the mpz is never negative whatever the sign of x.
struct MpzOf {
  explicit MpzOf(const Integer& x) {
    mpz_init(z);
    mpz_import(z, x.magnitude().size(), -1, sizeof(Word), 0, 0, x.magnitude().data());
  }
  ~MpzOf() { mpz_clear(z); }
  mpz_t z;
};

// range(0) gives the operand size in limbs.
std::size_t limbs(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

void BM_BigMul_Integer(benchmark::State& state) {
  Integer a = randomInteger(limbs(state), 1), b = randomInteger(limbs(state), 2);
  for (auto _ : state) benchmark::DoNotOptimize(a * b);
}
void BM_BigMul_Mpz(benchmark::State& state) {
  MpzOf a(randomInteger(limbs(state), 1)), b(randomInteger(limbs(state), 2));
  mpz_class r;
  // r is reused across iterations, so GMP can keep its buffer, while Integer builds a new result
  // each time.
  for (auto _ : state) mpz_mul(r.get_mpz_t(), a.z, b.z);
}
void BM_BigQuotRem_Integer(benchmark::State& state) {
  // The dividend has twice the limbs of the divisor, a 2n by n division.
  Integer n = randomInteger(2 * limbs(state), 3), d = randomInteger(limbs(state), 4);
  for (auto _ : state) benchmark::DoNotOptimize(integerQuotRemRaw(n, d));
}
void BM_BigQuotRem_Mpz(benchmark::State& state) {
  MpzOf n(randomInteger(2 * limbs(state), 3)), d(randomInteger(limbs(state), 4));
  mpz_class q, r;
  for (auto _ : state) mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), n.z, d.z);
}
void BM_BigGcd_Integer(benchmark::State& state) {
  Integer a = randomInteger(limbs(state), 5), b = randomInteger(limbs(state), 6);
  for (auto _ : state) benchmark::DoNotOptimize(integerGcd(a, b));
}
void BM_BigGcd_Mpz(benchmark::State& state) {
  MpzOf a(randomInteger(limbs(state), 5)), b(randomInteger(limbs(state), 6));
  mpz_class r;
  for (auto _ : state) mpz_gcd(r.get_mpz_t(), a.z, b.z);
}
void BM_BigPowMod_Integer(benchmark::State& state) {
  Integer b = randomInteger(limbs(state), 7), e = randomInteger(1, 8), m = randomInteger(limbs(state), 9);
  // The modulus is converted once, outside the timed loop, so the conversion is not measured.
  Natural mn = integerToNatural(m);
  for (auto _ : state) benchmark::DoNotOptimize(integerPowModRaw(b, e, mn));
}
void BM_BigPowMod_Mpz(benchmark::State& state) {
  MpzOf b(randomInteger(limbs(state), 7)), e(randomInteger(1, 8)), m(randomInteger(limbs(state), 9));
  mpz_class r;
  for (auto _ : state) mpz_powm(r.get_mpz_t(), b.z, e.z, m.z);
}
void BM_BigShow_Integer(benchmark::State& state) {
  Integer a = randomInteger(limbs(state), 10);
  for (auto _ : state) benchmark::DoNotOptimize(show(a));
}
void BM_BigShow_Mpz(benchmark::State& state) {
  MpzOf a(randomInteger(limbs(state), 10));
  for (auto _ : state) {
    // The values are never negative, so no room is needed for a sign, and the +1 is for the
    // terminating null. The string keeps its full length even when mpz_sizeinbase overstates by
    // one digit.
    std::string s(mpz_sizeinbase(a.z, 10) + 1, '\0');
    mpz_get_str(s.data(), 10, a.z);
    benchmark::DoNotOptimize(s.data());
  }
}

// Each big benchmark runs at 10, 1000 and 100000 limbs and is reported in microseconds.
#define BIG_SIZES(bm) BENCHMARK(bm)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BIG_SIZES(BM_BigMul_Integer);
BIG_SIZES(BM_BigMul_Mpz);
BIG_SIZES(BM_BigQuotRem_Integer);
BIG_SIZES(BM_BigQuotRem_Mpz);
BIG_SIZES(BM_BigGcd_Integer);
BIG_SIZES(BM_BigGcd_Mpz);
BIG_SIZES(BM_BigPowMod_Integer);
BIG_SIZES(BM_BigPowMod_Mpz);
BIG_SIZES(BM_BigShow_Integer);
BIG_SIZES(BM_BigShow_Mpz);

// Heap allocations of 10^7 small additions, subtractions, products and divisions.
std::size_t allocationsOfSmallOperations() {
  // The Mul range keeps products small, and the same operands serve for every operation below.
  SmallOperands o(Range::Mul);
  std::vector<Integer> a(o.a.begin(), o.a.end()), b(o.b.begin(), o.b.end());
  std::size_t before = gMallocs.load();
  // 2.5 million rounds of four operations make 10^7 operations, and i % kPairs cycles through the
  // 1024 pairs.
  for (std::size_t i = 0; i < 10'000'000 / 4; ++i) {
    const Integer& x = a[i % kPairs];
    const Integer& y = b[i % kPairs];
    benchmark::DoNotOptimize(x + y);
    benchmark::DoNotOptimize(x - y);
    benchmark::DoNotOptimize(x * y);
    benchmark::DoNotOptimize(integerQuotRemRaw(x, y | IS(1)));
  }
  // Returns the total count over all 10^7 operations, not a count per operation.
  return gMallocs.load() - before;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before benchmark::Initialize, so the count is printed before any benchmark starts and
  // whatever the command-line filter.
  std::printf("heap allocations in 10^7 small Integer operations: %zu\n", allocationsOfSmallOperations());
  benchmark::Initialize(&argc, argv);
  // Any argument the library does not recognise ends the program with status 1 before a benchmark
  // runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
