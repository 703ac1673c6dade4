// Text conversion of a 10^6-digit number, squaring, arithmetic on one-limb values of
// 2^63 and up, and fresh sums and differences of 10 to 10^4 limbs (of the same and of
// opposite signs): karnix beside mpz in one run. The "allocs" counter of the one-limb
// runs is heap allocations per operation.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "backend/native/text.hpp"
#include "bench_support.hpp"
#include "karnix/integer.hpp"
#include "karnix/natural.hpp"
#include "malloc_counter.hpp"

namespace {

using namespace karnix;

// An owning mpz of a magnitude's value.
struct MpzOf {
  // Copies the magnitude into z: order -1 takes the lowest word first, each of sizeof(Word) bytes
  // in native byte order with no nail bits, so z gets the same value.
  explicit MpzOf(const BigNatRaw& m) {
    mpz_init(z);
    mpz_import(z, m.size(), -1, sizeof(Word), 0, 0, m.data());
  }
  // The destination-only form: z starts at 0 and is overwritten by the benchmark's mpz calls.
  MpzOf() { mpz_init(z); }
  ~MpzOf() { mpz_clear(z); }
  // Copying is refused because two copies would clear the same mpz twice in their destructors.
  MpzOf(const MpzOf&) = delete;
  MpzOf& operator=(const MpzOf&) = delete;
  mpz_t z;
};

// ---- Text of 10^6 digits ----

const std::string& millionDigits() {
  // Built once, on the first call, and shared by every text benchmark, so parsing and printing see
  // the same digits.
  static const std::string digits = [] {
    std::mt19937_64 gen(36);
    std::string s(1'000'000, '0');
    for (char& c : s) c = static_cast<char>('0' + gen() % 10);
    // A nonzero leading digit keeps the text at exactly 10^6 significant digits, with no leading
    // zero.
    s[0] = '7';
    return s;
  }();
  return digits;
}

void BM_Parse_Karnix(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Natural(millionDigits()));
}
void BM_Parse_Mpz(benchmark::State& state) {
  MpzOf r;
  for (auto _ : state) {
    // Parses into the one destination r kept across iterations, so mpz may reuse its limbs.
    mpz_set_str(r.z, millionDigits().c_str(), 10);
    benchmark::DoNotOptimize(r.z->_mp_d);
  }
}
void BM_Print_Karnix(benchmark::State& state) {
  Natural x(millionDigits());
  for (auto _ : state) benchmark::DoNotOptimize(show(x));
}
void BM_Print_Mpz(benchmark::State& state) {
  MpzOf x;
  mpz_set_str(x.z, millionDigits().c_str(), 10);
  for (auto _ : state) {
    // mpz_sizeinbase may give one digit more than there are; the extra byte leaves room for the
    // terminating NUL that mpz_get_str writes.
    std::string s(mpz_sizeinbase(x.z, 10) + 1, '\0');
    mpz_get_str(s.data(), 10, x.z);
    benchmark::DoNotOptimize(s.data());
  }
}
// The native backend's conversions by halves, whatever the backend built: over the
// GMP backend they show what the halving itself costs once multiplication and division
// are as fast as GMP's.
void BM_ParseByHalves_Karnix(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(native::magnitudeOfDecimal(millionDigits()));
}
void BM_PrintByHalves_Karnix(benchmark::State& state) {
  Natural x(millionDigits());
  for (auto _ : state) benchmark::DoNotOptimize(native::decimalOfMagnitude(x.bigNat()));
}
// One iteration per repetition and three repetitions; main appends "/iterations:1/repeats:3" to
// these names to find their results.
#define TEXT(bm) BENCHMARK(bm)->Repetitions(3)->Iterations(1)->Unit(benchmark::kMillisecond)
TEXT(BM_Parse_Karnix);
TEXT(BM_Parse_Mpz);
TEXT(BM_Print_Karnix);
TEXT(BM_Print_Mpz);
TEXT(BM_ParseByHalves_Karnix);
TEXT(BM_PrintByHalves_Karnix);

// ---- Squaring ----

void BM_Square_Karnix(benchmark::State& state) {
  // range(0) words with the top bit set, so the operand has exactly that many words (16384 here).
  Natural a = naturalFromBigNatRaw(karnix_bench::randomMagnitude(static_cast<std::size_t>(state.range(0)), 1));
  for (auto _ : state) benchmark::DoNotOptimize(a * a);
}
void BM_Square_Mpz(benchmark::State& state) {
  MpzOf a(karnix_bench::randomMagnitude(static_cast<std::size_t>(state.range(0)), 1)), r;
  for (auto _ : state) {
    mpz_mul(r.z, a.z, a.z);
    benchmark::DoNotOptimize(r.z->_mp_d);
  }
}
BENCHMARK(BM_Square_Karnix)->Arg(16384)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Square_Mpz)->Arg(16384)->Repetitions(5)->Unit(benchmark::kMillisecond);

// ---- One-limb values of 2^63 and up, over 1024 prepared pairs ----

constexpr std::size_t kPairs = 1024;

// Bit 63 is set in each word, so every value is at least 2^63: a single word, yet beyond the
// signed 64-bit range.
std::vector<Word> largeWords(std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::vector<Word> out(kPairs);
  for (Word& w : out) w = gen() | (Word{1} << 63);
  return out;
}

template <class Op>
void runPairs(benchmark::State& state, Op op) {
  // Only allocations made between here and the end of the loop are counted, so the vectors built
  // by the callers before runPairs do not count.
  std::size_t before = gMallocs.load();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPairs; ++i) op(i);
  }
  // Allocations per operation: for example 2048 allocations over 2 iterations give 2048 / (2 ×
  // 1024) = 1.
  auto ops = static_cast<double>(state.iterations() * kPairs);
  state.counters["allocs"] = static_cast<double>(gMallocs.load() - before) / ops;
}

template <class Op>
void oneLimbKarnix(benchmark::State& state, Op op) {
  std::vector<Word> x = largeWords(1), y = largeWords(2);
  // Each Word becomes an Integer once, outside the timed loop.
  std::vector<Integer> a(x.begin(), x.end()), b(y.begin(), y.end());
  Integer r;
  runPairs(state, [&](std::size_t i) {
    // Each result is assigned into the one r, as mpz writes into its one destination.
    r = op(a[i], b[i]);
    benchmark::DoNotOptimize(r);
  });
}
template <class Op>
void oneLimbMpz(benchmark::State& state, Op op) {
  std::vector<Word> x = largeWords(1), y = largeWords(2);
  std::vector<mpz_t> a(kPairs), b(kPairs);
  for (std::size_t i = 0; i < kPairs; ++i) {
    mpz_init_set_ui(a[i], x[i]);
    mpz_init_set_ui(b[i], y[i]);
  }
  MpzOf r;
  runPairs(state, [&](std::size_t i) {
    op(r.z, a[i], b[i]);
    benchmark::DoNotOptimize(r.z->_mp_d);
  });
  // mpz_clears takes a list ended by a null pointer; here each pair is cleared in turn.
  for (std::size_t i = 0; i < kPairs; ++i) mpz_clears(a[i], b[i], nullptr);
}

void BM_OneLimbAdd_Karnix(benchmark::State& s) { oneLimbKarnix(s, [](auto& x, auto& y) { return x + y; }); }
void BM_OneLimbAdd_Mpz(benchmark::State& s) { oneLimbMpz(s, mpz_add); }
void BM_OneLimbMul_Karnix(benchmark::State& s) { oneLimbKarnix(s, [](auto& x, auto& y) { return x * y; }); }
void BM_OneLimbMul_Mpz(benchmark::State& s) { oneLimbMpz(s, mpz_mul); }
void BM_OneLimbDiv_Karnix(benchmark::State& s) { oneLimbKarnix(s, [](auto& x, auto& y) { return x / y; }); }
void BM_OneLimbDiv_Mpz(benchmark::State& s) { oneLimbMpz(s, mpz_tdiv_q); }
// main matches these runs by the suffix "/min_time:0.050/repeats:9" that these settings add to the
// names.
#define PAIRS(bm) BENCHMARK(bm)->Repetitions(9)->MinTime(0.05)
PAIRS(BM_OneLimbAdd_Karnix);
PAIRS(BM_OneLimbAdd_Mpz);
PAIRS(BM_OneLimbMul_Karnix);
PAIRS(BM_OneLimbMul_Mpz);
PAIRS(BM_OneLimbDiv_Karnix);
PAIRS(BM_OneLimbDiv_Mpz);

// ---- A fresh sum `c = a + b` beside mpz_add into an existing destination ----

void BM_Add_Karnix(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  // Top bit 62 keeps each operand below 2^(64n - 1), so a sum of two stays below 2^(64n) and both
  // libraries compare sums of the same n-word inputs without a carry into a new word.
  Integer a = integerFromBigNatRaw(karnix_bench::randomMagnitude(n, 1, 62));
  Integer b = integerFromBigNatRaw(karnix_bench::randomMagnitude(n, 2, 62));
  Integer c;
  for (auto _ : state) {
    c = a + b;
    benchmark::DoNotOptimize(c);
  }
}
void BM_Add_Mpz(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  MpzOf a(karnix_bench::randomMagnitude(n, 1, 62)), b(karnix_bench::randomMagnitude(n, 2, 62)), r;
  for (auto _ : state) {
    mpz_add(r.z, a.z, b.z);
    benchmark::DoNotOptimize(r.z->_mp_d);
  }
}
// Four sizes, 10 to 10^4 limbs; main builds the matching names from the same sizes and the pairs
// suffix.
#define SUM_SIZES(bm) bm->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Repetitions(9)->MinTime(0.05)
SUM_SIZES(BENCHMARK(BM_Add_Karnix));
SUM_SIZES(BENCHMARK(BM_Add_Mpz));

// ---- Sums of opposite signs: the magnitudes compared, the smaller taken from the larger ----

// How many top words the second magnitude takes from the first: none; all (equal
// values); all but the lowest (a one-word difference that only a comparison of every
// word finds); the upper half (a difference of half the words).
enum class Apart { Random, Equal, LowWord, LowHalf };

// Two random magnitudes of n words, as far apart as said.
std::pair<BigNatRaw, BigNatRaw> apartMagnitudes(std::size_t n, Apart apart) {
  BigNatRaw a = karnix_bench::randomMagnitude(n, 1, 62), other = karnix_bench::randomMagnitude(n, 2, 62);
  // The count of top words b takes from a: 0, n, n - 1, or n - n / 2; for n = 1000, lowHalf shares
  // 500, and for n = 5 it shares 3.
  std::size_t shared = apart == Apart::Random    ? 0
                       : apart == Apart::Equal   ? n
                       : apart == Apart::LowWord ? n - 1
                                                 : n - n / 2;
  BigNatRaw b = withNewWordArrayRaw(n, [&](MutableWordArray& m) {
    // Word i comes from a when i >= n - shared; for n = 4 and shared = 3, words 1 to 3 are a's and
    // word 0 is other's.
    for (std::size_t i = 0; i < n; ++i) m[i] = i + shared >= n ? a[i] : other[i];
  });
  return {a, b};
}

void BM_AddMixed_Karnix(benchmark::State& state, Apart apart) {
  auto [a, b] = apartMagnitudes(static_cast<std::size_t>(state.range(0)), apart);
  // Negating the second operand makes x + y a sum of opposite signs, which compares the magnitudes
  // and subtracts the smaller.
  Integer x = integerFromBigNatRaw(a), y = -integerFromBigNatRaw(b), c;
  for (auto _ : state) {
    c = x + y;
    benchmark::DoNotOptimize(c);
  }
}
void BM_AddMixed_Mpz(benchmark::State& state, Apart apart) {
  auto [a, b] = apartMagnitudes(static_cast<std::size_t>(state.range(0)), apart);
  MpzOf x(a), y(b), r;
  // Negated in place so mpz_add below also sees opposite signs.
  mpz_neg(y.z, y.z);
  for (auto _ : state) {
    mpz_add(r.z, x.z, y.z);
    benchmark::DoNotOptimize(r.z->_mp_d);
  }
}
// A difference of two positive values takes the same path as a sum of opposite signs.
void BM_Sub_Karnix(benchmark::State& state) {
  // Both operands stay positive; their difference goes the same way as the mixed sums above.
  auto [a, b] = apartMagnitudes(static_cast<std::size_t>(state.range(0)), Apart::Random);
  Integer x = integerFromBigNatRaw(a), y = integerFromBigNatRaw(b), c;
  for (auto _ : state) {
    c = x - y;
    benchmark::DoNotOptimize(c);
  }
}
void BM_Sub_Mpz(benchmark::State& state) {
  auto [a, b] = apartMagnitudes(static_cast<std::size_t>(state.range(0)), Apart::Random);
  MpzOf x(a), y(b), r;
  for (auto _ : state) {
    mpz_sub(r.z, x.z, y.z);
    benchmark::DoNotOptimize(r.z->_mp_d);
  }
}
// The captured name "random" sits between the function name and the size, giving names such as
// BM_AddMixed_Karnix/random/1000 that main looks up.
SUM_SIZES(BENCHMARK_CAPTURE(BM_AddMixed_Karnix, random, Apart::Random));
SUM_SIZES(BENCHMARK_CAPTURE(BM_AddMixed_Mpz, random, Apart::Random));
SUM_SIZES(BENCHMARK(BM_Sub_Karnix));
SUM_SIZES(BENCHMARK(BM_Sub_Mpz));
// The three prepared gaps are run at 1000 limbs only, the size main pairs them at.
#define APART(bm, name, apart) BENCHMARK_CAPTURE(bm, name, apart)->Arg(1000)->Repetitions(9)->MinTime(0.05)
APART(BM_AddMixed_Karnix, equal, Apart::Equal);
APART(BM_AddMixed_Mpz, equal, Apart::Equal);
APART(BM_AddMixed_Karnix, lowWord, Apart::LowWord);
APART(BM_AddMixed_Mpz, lowWord, Apart::LowWord);
APART(BM_AddMixed_Karnix, lowHalf, Apart::LowHalf);
APART(BM_AddMixed_Mpz, lowHalf, Apart::LowHalf);

}  // namespace

int main(int argc, char** argv) {
  // These suffixes must equal those the library appends for the registered settings, or a ratio
  // finds no run and is left out.
  const std::string text = "/iterations:1/repeats:3", pairs = "/min_time:0.050/repeats:9";
  std::vector<bench::Ratio> ratios;
  for (std::string op : {"Parse", "Print"}) {
    ratios.push_back({op, "BM_" + op + "_Karnix" + text, "BM_" + op + "_Mpz" + text});
    // The halving conversions are set against the same mpz parse and print as the default ones.
    ratios.push_back({op + "ByHalves", "BM_" + op + "ByHalves_Karnix" + text, "BM_" + op + "_Mpz" + text});
  }
  ratios.push_back({"Square/16384", "BM_Square_Karnix/16384/repeats:5", "BM_Square_Mpz/16384/repeats:5"});
  for (std::string op : {"Add", "Mul", "Div"}) {
    ratios.push_back({"OneLimb" + op, "BM_OneLimb" + op + "_Karnix" + pairs, "BM_OneLimb" + op + "_Mpz" + pairs});
  }
  for (std::string n : {"10", "100", "1000", "10000"}) {
    ratios.push_back({"Add/" + n, "BM_Add_Karnix/" + n + pairs, "BM_Add_Mpz/" + n + pairs});
    ratios.push_back({"AddMixed/random/" + n, "BM_AddMixed_Karnix/random/" + n + pairs,
                      "BM_AddMixed_Mpz/random/" + n + pairs});
    ratios.push_back({"Sub/" + n, "BM_Sub_Karnix/" + n + pairs, "BM_Sub_Mpz/" + n + pairs});
  }
  for (std::string apart : {"equal", "lowWord", "lowHalf"}) {
    // The capture name comes before the size, as BENCHMARK_CAPTURE registered it.
    std::string tail = "/" + apart + "/1000" + pairs;
    ratios.push_back({"AddMixed/" + apart + "/1000", "BM_AddMixed_Karnix" + tail, "BM_AddMixed_Mpz" + tail});
  }
  // Goes through karnix_bench's wrapper, which turns on random interleaving of repetitions and
  // compares processor times.
  return karnix_bench::runWithRatios(argc, argv, "karnix / mpz, fastest repetitions (lower is better)", ratios);
}
