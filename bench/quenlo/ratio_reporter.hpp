#pragma once
// A console reporter that keeps the time per iteration of each run, so that a
// benchmark program can end with the ratios of runs made side by side.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      times[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }

  // Prints the time of run a over that of run b (b scaled by scaleB), when both ran.
  void printRatio(const std::string& label, const std::string& a, const std::string& b, double scaleB = 1) const {
    auto ia = times.find(a), ib = times.find(b);
    if (ia == times.end() || ib == times.end()) return;
    std::printf("%-52s %.3f\n", label.c_str(), ia->second / (ib->second * scaleB));
  }

  std::map<std::string, double> times;
};

}  // namespace bench
