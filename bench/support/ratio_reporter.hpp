#pragma once
// The benchmark programs' common ending: a console reporter that keeps each run's
// time per iteration, so that a program can print the ratios of runs made side by
// side in the same process.
//
// Over repetitions the fastest one counts: on a shared machine it is the least
// disturbed. A benchmark that sets its own time (manual time) is taken as it set it,
// whatever clock the reporter was asked to compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

enum class Clock { Real, Cpu };

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(Clock clock = Clock::Real) : clock_(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
      const bool manual = run.run_name.time_type == "manual_time";
      const double total = clock_ == Clock::Cpu && !manual ? run.cpu_accumulated_time : run.real_accumulated_time;
      const double perIteration = total / static_cast<double>(run.iterations);
      auto [it, fresh] = seconds_.emplace(run.benchmark_name(), perIteration);
      if (!fresh) it->second = std::min(it->second, perIteration);
    }
  }

  // Seconds per iteration of the run of that name (as the console shows it), if it ran.
  std::optional<double> seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    if (it == seconds_.end()) return std::nullopt;
    return it->second;
  }

  // Prints time(a) / (time(b) * scaleB) under the label, when both ran.
  void printRatio(const std::string& label, const std::string& a, const std::string& b, double scaleB = 1) const {
    auto ta = seconds(a), tb = seconds(b);
    if (!ta || !tb || *tb <= 0) return;
    std::printf("%-56s %8.3f\n", label.c_str(), *ta / (*tb * scaleB));
  }

 private:
  Clock clock_;
  std::map<std::string, double> seconds_;
};

// A ratio to print after the run: time(a) / time(b).
struct Ratio {
  std::string label, a, b;
};

// Runs the benchmarks the command line selects, then prints the ratios under the title.
inline int runWithRatios(int argc, char** argv, const std::string& title, const std::vector<Ratio>& ratios,
                         Clock clock = Clock::Real) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(clock);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%s\n", title.c_str());
  for (const Ratio& r : ratios) reporter.printRatio(r.label, r.a, r.b);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
