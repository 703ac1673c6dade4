// Whole workloads, karnix against GMP's mpz (reusing its destinations, its best case),
// each run in a fresh child process so that one workload's heap does not help or
// hinder the next; the child's processor time is taken from outside. Then additions at
// 10 and 100 limbs, in this process. The ratios close the output (karnix / mpz).
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "karnix/integer.hpp"

namespace {

using namespace karnix;

constexpr int kPiDigits = 10'000;
constexpr Word kFactorialOf = 100'000;
// The last ten of the first 10,000 digits of pi (the leading 3 counted, so these end
// at the 9,999th decimal), and the digit count of 100000!.
constexpr const char* kPiTail = "5525637567";
constexpr std::size_t kFactorialDigits = 456'574;

// ---- The digits of pi, by the unbounded spigot ----

std::string piKarnix(int count) {
  std::string digits;
  Integer acc = 0, den = 1, num = 1;
  auto extract = [&](Int nth) { return integerToInt((num * nth + acc) / den); };
  for (Int k = 1; static_cast<int>(digits.size()) < count; ++k) {
    Int k2 = 2 * k + 1;
    acc += num * 2;
    acc *= k2;
    den *= k2;
    num *= k;
    if (num > acc) continue;
    Int d = extract(3);
    if (d != extract(4)) continue;
    digits.push_back(static_cast<char>('0' + d));
    acc -= den * d;
    acc *= 10;
    num *= 10;
  }
  return digits;
}

std::string piMpz(int count) {
  std::string digits;
  mpz_t acc, den, num, t1, t2;
  mpz_init_set_ui(acc, 0);
  mpz_init_set_ui(den, 1);
  mpz_init_set_ui(num, 1);
  mpz_inits(t1, t2, nullptr);
  auto extract = [&](unsigned long nth) {
    mpz_mul_ui(t1, num, nth);
    mpz_add(t2, t1, acc);
    mpz_tdiv_q(t1, t2, den);
    return mpz_get_ui(t1);
  };
  for (unsigned long k = 1; static_cast<int>(digits.size()) < count; ++k) {
    unsigned long k2 = 2 * k + 1;
    mpz_addmul_ui(acc, num, 2);
    mpz_mul_ui(acc, acc, k2);
    mpz_mul_ui(den, den, k2);
    mpz_mul_ui(num, num, k);
    if (mpz_cmp(num, acc) > 0) continue;
    unsigned long d = extract(3);
    if (d != extract(4)) continue;
    digits.push_back(static_cast<char>('0' + d));
    mpz_submul_ui(acc, den, d);
    mpz_mul_ui(acc, acc, 10);
    mpz_mul_ui(num, num, 10);
  }
  mpz_clears(acc, den, num, t1, t2, nullptr);
  return digits;
}

// ---- n! by a product tree: adjacent factors multiplied pairwise, level by level ----

Integer factorialKarnix(Word n) {
  std::vector<Integer> level;
  for (Word i = 1; i <= n; ++i) level.emplace_back(i);
  while (level.size() > 1) {
    std::size_t half = level.size() / 2;
    for (std::size_t i = 0; i < half; ++i) level[i] = level[2 * i] * level[2 * i + 1];
    if (level.size() % 2 != 0) level[half++] = std::move(level.back());
    level.resize(half);
  }
  return level.front();
}

std::size_t factorialMpzDigits(Word n) {
  std::vector<mpz_t> level(n);
  for (Word i = 0; i < n; ++i) mpz_init_set_ui(level[i], i + 1);
  std::size_t size = n;
  while (size > 1) {
    std::size_t half = size / 2;
    for (std::size_t i = 0; i < half; ++i) mpz_mul(level[i], level[2 * i], level[2 * i + 1]);
    if (size % 2 != 0) mpz_swap(level[half++], level[size - 1]);
    size = half;
  }
  std::size_t digits = mpz_sizeinbase(level[0], 10);
  for (mpz_t& z : level) mpz_clear(z);
  return digits;
}

// mpz's size in base 10 may be one too high; the exact count is checked through text.
bool factorialDigitsPlausible(std::size_t digits) { return digits == kFactorialDigits || digits == kFactorialDigits + 1; }

// ---- Each measurement in a child process ----

// Runs work in a fresh child and takes, from outside, the processor time the child
// used, user and system (the system part is where returning and refaulting memory
// shows); wall time is printed beside it. A child that finds a wrong result exits
// with status 1, which stops the benchmark with an error.
template <class Work>
void inChild(benchmark::State& state, Work work) {
  double wall = 0;
  for (auto _ : state) {
    std::fflush(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    pid_t waited = wait4(pid, &status, 0, &usage);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (pid < 0 || waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the workload failed or gave a wrong result");
      break;
    }
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
  }
  state.counters["wall_ms"] = 1e3 * wall / static_cast<double>(state.iterations());
}

bool piIsRight(const std::string& digits) {
  return digits.size() == kPiDigits && digits.compare(0, 5, "31415") == 0 &&
         digits.compare(digits.size() - 10, 10, kPiTail) == 0;
}

void BM_PiSpigot_Karnix(benchmark::State& state) {
  inChild(state, [] { return piIsRight(piKarnix(kPiDigits)); });
}
void BM_PiSpigot_Mpz(benchmark::State& state) {
  inChild(state, [] { return piIsRight(piMpz(kPiDigits)); });
}
void BM_Factorial_Karnix(benchmark::State& state) {
  inChild(state, [] { return integerSizeInBaseRaw(10, factorialKarnix(kFactorialOf)) == kFactorialDigits; });
}
void BM_Factorial_Mpz(benchmark::State& state) {
  inChild(state, [] { return factorialDigitsPlausible(factorialMpzDigits(kFactorialOf)); });
}

// One child per repetition; the fastest of five counts.
#define WORKLOAD(bm) \
  BENCHMARK(bm)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)
WORKLOAD(BM_PiSpigot_Karnix);
WORKLOAD(BM_PiSpigot_Mpz);
WORKLOAD(BM_Factorial_Karnix);
WORKLOAD(BM_Factorial_Mpz);

// ---- Addition of two numbers of n limbs, a fresh result each time ----

Integer randomInteger(std::size_t limbs, std::uint64_t seed) {
  return integerFromBigNatRaw(karnix_bench::randomMagnitude(limbs, seed, 62));
}

void BM_Add_Karnix(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  Integer a = randomInteger(n, 1), b = randomInteger(n, 2);
  for (auto _ : state) benchmark::DoNotOptimize(a + b);
}
void BM_Add_Mpz(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  Integer ka = randomInteger(n, 1), kb = randomInteger(n, 2);
  mpz_t a, b, r;
  mpz_inits(a, b, r, nullptr);
  mpz_import(a, n, -1, sizeof(Word), 0, 0, ka.magnitude().data());
  mpz_import(b, n, -1, sizeof(Word), 0, 0, kb.magnitude().data());
  for (auto _ : state) {
    mpz_add(r, a, b);
    benchmark::DoNotOptimize(r->_mp_d);
  }
  mpz_clears(a, b, r, nullptr);
}
BENCHMARK(BM_Add_Karnix)->Arg(10)->Arg(100)->Repetitions(12)->MinTime(0.05);
BENCHMARK(BM_Add_Mpz)->Arg(10)->Arg(100)->Repetitions(12)->MinTime(0.05);

// ---- Modular power of one-word operands (an odd modulus) ----

constexpr Word kPowBase = 0x123456789abcdefULL, kPowExp = 0xfedcba987654321ULL, kPowMod = 0xffffffffffffffc5ULL;

void BM_PowModWord_Karnix(benchmark::State& state) {
  Integer b(kPowBase), e(kPowExp);
  Natural m(kPowMod);
  for (auto _ : state) benchmark::DoNotOptimize(integerPowModRaw(b, e, m));
}
void BM_PowModWord_Mpz(benchmark::State& state) {
  mpz_t b, e, m, r;
  mpz_init_set_ui(b, kPowBase);
  mpz_init_set_ui(e, kPowExp);
  mpz_init_set_ui(m, kPowMod);
  mpz_init(r);
  for (auto _ : state) {
    mpz_powm(r, b, e, m);
    benchmark::DoNotOptimize(r->_mp_d);
  }
  mpz_clears(b, e, m, r, nullptr);
}
BENCHMARK(BM_PowModWord_Karnix)->Repetitions(12)->MinTime(0.05);
BENCHMARK(BM_PowModWord_Mpz)->Repetitions(12)->MinTime(0.05);

}  // namespace

int main(int argc, char** argv) {
  const std::string workload = "/iterations:1/repeats:5/manual_time";
  std::vector<bench::Ratio> ratios;
  for (std::string w : {"PiSpigot", "Factorial"}) ratios.push_back({w, "BM_" + w + "_Karnix" + workload, "BM_" + w + "_Mpz" + workload});
  for (std::string n : {"10", "100"}) {
    std::string tail = "/" + n + "/min_time:0.050/repeats:12";
    ratios.push_back({"Add/" + n, "BM_Add_Karnix" + tail, "BM_Add_Mpz" + tail});
  }
  ratios.push_back({"PowModWord", "BM_PowModWord_Karnix/min_time:0.050/repeats:12",
                    "BM_PowModWord_Mpz/min_time:0.050/repeats:12"});
  return karnix_bench::runWithRatios(
      argc, argv, "karnix / mpz, fastest repetitions (lower is better; targets 1.1 workloads, 1.3 additions)", ratios);
}
