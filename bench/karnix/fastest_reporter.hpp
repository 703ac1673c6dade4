#pragma once
// A console reporter that keeps each benchmark's fastest repetition, so that ratios
// taken on a busy machine compare best cases rather than whoever was interrupted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace karnix_bench {

class FastestReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
      double t = run.real_accumulated_time / static_cast<double>(run.iterations);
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

}  // namespace karnix_bench
