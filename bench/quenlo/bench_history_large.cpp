// A long history in memory, side by side with GNU readline's history list: loading a
// file of n lines of 40 characters, starting a line edit over it, stepping up 100
// times from the newest line (each step taking the entry into the edited line), and a
// substring search that finds nothing (the longest walk). In-process; the whole-terminal figures need the pty benchmarks.
// The program ends with the ratios (quenlo time / readline time; below 1 is faster).
#include <benchmark/benchmark.h>
#include <readline/history.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "command/hist_log.hpp"
#include "command/history_search.hpp"
#include "history.hpp"
#include "ratio_reporter.hpp"

namespace {

using namespace quenlo;

std::string historyFile(std::size_t n) {
  const auto path = std::filesystem::temp_directory_path() / ("quenlo_bench_hist_" + std::to_string(n));
  if (!std::filesystem::exists(path)) {
    std::ofstream out(path);
    for (std::size_t i = 0; i < n; ++i) {
      std::string line = "cd /src/project && make -j4 target_" + std::to_string(i);
      line.resize(40, 'x');
      out << line << '\n';
    }
  }
  return path.string();
}

void BM_Load_Quenlo(benchmark::State& state) {
  const std::string file = historyFile(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(readHistory(file));
}

void BM_Load_Readline(benchmark::State& state) {
  const std::string file = historyFile(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    read_history(file.c_str());
    clear_history();
  }
}

void BM_StartAndUp100_Quenlo(benchmark::State& state) {
  const History h = readHistory(historyFile(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    HistLog at = histLog(h);
    Graphemes shown;
    for (int i = 0; i < 100; ++i) {
      auto step = prevHistoryM(shown, at);
      shown = std::move(step->first);
      at = std::move(step->second);
    }
    benchmark::DoNotOptimize(shown);
  }
}

void BM_StartAndUp100_Readline(benchmark::State& state) {
  read_history(historyFile(static_cast<std::size_t>(state.range(0))).c_str());
  // Like the quenlo side, each step takes the entry's text into the edited line, as
  // readline does when it shows an entry (moving the index alone is not a step).
  std::string line;
  for (auto _ : state) {
    using_history();
    for (int i = 0; i < 100; ++i) {
      const HIST_ENTRY* e = previous_history();
      if (e != nullptr) line.assign(e->line);
    }
    benchmark::DoNotOptimize(line);
  }
  clear_history();
}

void BM_SearchMiss_Quenlo(benchmark::State& state) {
  const History h = readHistory(historyFile(static_cast<std::size_t>(state.range(0))));
  const HistLog at = histLog(h);
  const Graphemes term = stringToGraphemes(U"nomatch");
  for (auto _ : state) benchmark::DoNotOptimize(searchHistoryFor(term, Direction::Reverse, Graphemes{}, at));
}

void BM_SearchMiss_Readline(benchmark::State& state) {
  read_history(historyFile(static_cast<std::size_t>(state.range(0))).c_str());
  for (auto _ : state) {
    using_history();
    benchmark::DoNotOptimize(history_search("nomatch", -1));
  }
  clear_history();
}

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Load_Quenlo) SIZES;
BENCHMARK(BM_Load_Readline) SIZES;
BENCHMARK(BM_StartAndUp100_Quenlo) SIZES;
BENCHMARK(BM_StartAndUp100_Readline) SIZES;
BENCHMARK(BM_SearchMiss_Quenlo) SIZES;
BENCHMARK(BM_SearchMiss_Readline) SIZES;

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios;
  for (const char* what : {"Load", "StartAndUp100", "SearchMiss"}) {
    for (const char* n : {"1000", "10000", "100000", "1000000"}) {
      const std::string base = std::string("BM_") + what;
      ratios.push_back({std::string(what) + " " + n, base + "_Quenlo/" + n, base + "_Readline/" + n});
    }
  }
  return bench::runWithRatios(argc, argv, "ratios (quenlo / readline, same run):", ratios);
}
