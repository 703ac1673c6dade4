// Each vostra operation beside the karnix operation it forwards to, on one-word and
// 100-limb operands; the closing ratios are vostra / karnix (target: within 5%).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.hpp"
#include "vostra/internals.hpp"

namespace {

using namespace karnix;

using karnix_bench::randomMagnitude;

// Repetitions for every benchmark in this file; main writes this same count into the "repeats:"
// part of each name, so the two always agree.
constexpr int kReps = 12;

// Operands are built once per benchmark function, before its timing loop, so generating them is
// never timed; each of the four gets a distinct last argument to randomMagnitude.
struct Operands {
  BigNat a, b;
  Integer x, y;
  // limbs comes from state.range(0), so 1 or 100; b takes half of that (100 gives 50), except that
  // 1 keeps 1 rather than falling to 0.
  explicit Operands(std::size_t limbs)
      : a{randomMagnitude(limbs, 1)},
        b{randomMagnitude(limbs == 1 ? 1 : limbs / 2, 2)},
        x(integerFromBigNatRaw(randomMagnitude(limbs, 3))),
        y(integerFromBigNatRaw(randomMagnitude(limbs, 4))) {}
};

// One pair per operation: the vostra call and the karnix call it stands for.
#define PAIR(name, vostraCall, karnixCall)                          \
  void BM_##name##_Vostra(benchmark::State& state) {                \
    Operands o(static_cast<std::size_t>(state.range(0)));           \
    for (auto _ : state) benchmark::DoNotOptimize(vostraCall);      \
  }                                                                 \
  void BM_##name##_Karnix(benchmark::State& state) {                \
    Operands o(static_cast<std::size_t>(state.range(0)));           \
    for (auto _ : state) benchmark::DoNotOptimize(karnixCall);      \
  }                                                                 \
  BENCHMARK(BM_##name##_Vostra)->Arg(1)->Arg(100)->Repetitions(kReps)->MinTime(0.05); \
  BENCHMARK(BM_##name##_Karnix)->Arg(1)->Arg(100)->Repetitions(kReps)->MinTime(0.05);

// The karnix side calls on the raw .unBigNat and wraps results back in BigNat{}, so that wrapping
// is inside its timed loop; note integerSizeInBaseRaw takes the base before the number.
PAIR(Plus, vostra::plusBigNat(o.a, o.b), BigNat{bigNatAdd(o.a.unBigNat, o.b.unBigNat)})
PAIR(TimesWord, vostra::timesBigNatWord(o.a, 12345), BigNat{bigNatMulWordRaw(o.a.unBigNat, 12345)})
PAIR(QuotRem, vostra::quotRemBigNat(o.a, o.b), bigNatQuotRemRaw(o.a.unBigNat, o.b.unBigNat))
PAIR(Compare, vostra::compareBigNat(o.a, o.b), bigNatCompare(o.a.unBigNat, o.b.unBigNat))
PAIR(ShiftL, vostra::shiftLBigNat(o.a, 77), BigNat{bigNatShiftLRaw(o.a.unBigNat, 77)})
PAIR(And, vostra::andBigNat(o.a, o.b), BigNat{bigNatAnd(o.a.unBigNat, o.b.unBigNat)})
PAIR(GcdInteger, vostra::gcdInteger(o.x, o.y), integerGcd(o.x, o.y))
PAIR(SizeInBase, vostra::sizeInBaseInteger(o.x, 10), integerSizeInBaseRaw(10, o.x))
PAIR(ToInteger, vostra::bigNatToInteger(o.a), integerFromBigNatRaw(o.a.unBigNat))

const char* const kPairs[] = {"Plus",   "TimesWord",  "QuotRem",    "Compare",  "ShiftL",
                              "And",    "GcdInteger", "SizeInBase", "ToInteger"};

}  // namespace

// kPairs must list every PAIR above, or a pair gets no ratio line; each name yields two triples,
// one per limb count.
int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios;
  for (std::string name : kPairs) {
    for (std::string limbs : {"1", "100"}) {
      // Rebuilds the name the library gives a run, e.g. "/100/min_time:0.050/repeats:12"; if
      // MinTime's formatting or the arguments change, this suffix must change too, or the times
      // are not found.
      std::string tail = "/" + limbs + "/min_time:0.050/repeats:" + std::to_string(kReps);
      // Label such as "Plus/100", with the vostra run first and the karnix run second.
      ratios.push_back({name + "/" + limbs, "BM_" + name + "_Vostra" + tail, "BM_" + name + "_Karnix" + tail});
    }
  }
  return karnix_bench::runWithRatios(argc, argv, "vostra / karnix, fastest repetitions (target: at most 1.05)", ratios);
}
