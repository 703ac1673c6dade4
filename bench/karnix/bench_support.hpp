#pragma once
// Shared by the number benchmarks: random operands, and the run that ends with ratios of
// fastest repetitions in processor time, which other processes on a busy machine disturb
// less than wall time.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "karnix/bignat.hpp"
#include "ratio_reporter.hpp"

namespace karnix_bench {

// A magnitude of exactly `limbs` random words whose top word has the given bit set.
inline karnix::BigNatRaw randomMagnitude(std::size_t limbs, std::uint64_t seed, unsigned topBit = 63) {
  std::mt19937_64 gen(seed);
  return karnix::withNewWordArrayRaw(limbs, [&](karnix::MutableWordArray& m) {
    for (std::size_t i = 0; i < limbs; ++i) m[i] = gen() | (i + 1 == limbs ? karnix::Word{1} << topBit : 0);
  });
}

// Runs the benchmarks named on the command line, then prints the ratios under the title.
// Repetitions of different benchmarks are interleaved at random (the command line may
// say otherwise), so that a busy spell of the machine does not fall on one side only.
inline int runWithRatios(int argc, char** argv, const char* title, const std::vector<bench::Ratio>& ratios) {
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave.data());
  argc = static_cast<int>(args.size());
  argv = args.data();
  return bench::runWithRatios(argc, argv, title, ratios, bench::Clock::Cpu);
}

}  // namespace karnix_bench
