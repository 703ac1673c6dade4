#pragma once
// Shared by the number benchmarks: random operands, and a console reporter that keeps each benchmark's fastest repetition, so that ratios
// taken on a busy machine compare best cases rather than whoever was interrupted.
// It compares processor time, which other processes on the machine disturb less than
// wall time; a benchmark that sets its own time (manual_time) is taken as it set it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "karnix/bignat.hpp"

namespace karnix_bench {

// A magnitude of exactly `limbs` random words whose top word has the given bit set.
inline karnix::BigNatRaw randomMagnitude(std::size_t limbs, std::uint64_t seed, unsigned topBit = 63) {
  std::mt19937_64 gen(seed);
  return karnix::withNewWordArrayRaw(limbs, [&](karnix::MutableWordArray& m) {
    for (std::size_t i = 0; i < limbs; ++i) m[i] = gen() | (i + 1 == limbs ? karnix::Word{1} << topBit : 0);
  });
}

// A ratio to print after the run: time(a) / time(b).
struct Ratio {
  std::string label, a, b;
};

class FastestReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
      bool manual = run.run_name.time_type == "manual_time";
      double t = (manual ? run.real_accumulated_time : run.cpu_accumulated_time) / static_cast<double>(run.iterations);
      auto [it, fresh] = fastest_.emplace(run.run_name.str(), t);
      if (!fresh) it->second = std::min(it->second, t);
    }
  }

  // Prints time(a) / time(b) under the label, when both ran.
  void printRatio(const std::string& label, const std::string& a, const std::string& b) const {
    auto ia = fastest_.find(a), ib = fastest_.find(b);
    if (ia == fastest_.end() || ib == fastest_.end()) return;
    std::printf("%-44s %7.3f\n", label.c_str(), ia->second / ib->second);
  }

 private:
  std::map<std::string, double> fastest_;
};

// Runs the benchmarks named on the command line, then prints the ratios under the title.
// Repetitions of different benchmarks are interleaved at random (the command line may
// say otherwise), so that a busy spell of the machine does not fall on one side only.
inline int runWithRatios(int argc, char** argv, const char* title, const std::vector<Ratio>& ratios) {
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave.data());
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%s\n", title);
  for (const Ratio& r : ratios) reporter.printRatio(r.label, r.a, r.b);
  benchmark::Shutdown();
  return 0;
}

}  // namespace karnix_bench
