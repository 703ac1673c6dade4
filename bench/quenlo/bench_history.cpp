// History file reading and writing, side by side with GNU readline's read_history and
// write_history on the same 10^5-line file, and adding under a cap over up to 10^6 lines.
// The program ends with the ratios (quenlo time / readline time; below 1 is faster).
#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"
#include <readline/history.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "history.hpp"

namespace {

using namespace quenlo;

// Sets the line count of the sample file; both read benchmarks compare the loaded count against it
// and mark the run as failed on any other count.
constexpr int kFileLines = 100000;
// Sets the cap for the capped adds, and also the number of distinct sample lines the adds cycle
// through.
constexpr std::int64_t kCap = 1000;

// Lines of mixed length, some with non-ASCII characters, as a shell history has.
std::vector<std::string> sampleLines(int n) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string line = "git commit -m \"change " + std::to_string(i) + "\"";
    if (i % 3 == 0) line += " && make -j3 test";
    if (i % 7 == 0) line += " # caf\xC3\xA9 \xE2\x82\xAC";
    lines.push_back(std::move(line));
  }
  return lines;
}

// Makes a fresh temporary folder, writes the source file once, and removes the folder with every
// output file in the destructor.
struct Files {
  std::filesystem::path dir;
  std::string source, quenloOut, readlineOut;
  Files() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-history-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX inside tmpl's own buffer, so tmpl then holds the
    // created folder's path; without a folder no benchmark can run, so it aborts.
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    source = (dir / "source").string();
    quenloOut = (dir / "quenlo").string();
    readlineOut = (dir / "readline").string();
    std::ofstream out(source, std::ios::binary);
    for (const std::string& line : sampleLines(kFileLines)) out << line << '\n';
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

// The function-local static is built on the first call only and destroyed after main returns,
// which removes the folder.
Files& files() {
  static Files f;
  return f;
}

void BM_Read_Quenlo(benchmark::State& state) {
  for (auto _ : state) {
    History h = readHistory(files().source);
    if (h.size() != kFileLines) state.SkipWithError("wrong line count");
    benchmark::DoNotOptimize(h);
  }
}

void BM_Read_Readline(benchmark::State& state) {
  for (auto _ : state) {
    // read_history appends to readline's global list, so it is emptied first; otherwise
    // history_length would grow past kFileLines after the first iteration.
    clear_history();
    if (read_history(files().source.c_str()) != 0 || history_length != kFileLines) {
      state.SkipWithError("read_history failed");
    }
  }
  // Leaves readline's global list empty so the next benchmark starts from nothing.
  clear_history();
}

void BM_Write_Quenlo(benchmark::State& state) {
  // The history is read once before the timed loop, so only writing is measured.
  History h = readHistory(files().source);
  for (auto _ : state) {
    if (!writeHistory(files().quenloOut, h)) state.SkipWithError("writeHistory failed");
  }
}

void BM_Write_Readline(benchmark::State& state) {
  clear_history();
  read_history(files().source.c_str());
  for (auto _ : state) {
    if (write_history(files().readlineOut.c_str()) != 0) state.SkipWithError("write_history failed");
  }
  clear_history();
}

// Adds range(0) lines under a cap: the time per line must not grow with the count.
void BM_AddCapped_Quenlo(benchmark::State& state) {
  std::vector<std::string> lines = sampleLines(static_cast<int>(kCap));
  for (auto _ : state) {
    // Each iteration starts from an empty capped history; addHistory returns a new History, which
    // is assigned back.
    History h = stifleHistory(kCap, emptyHistory);
    // i % kCap cycles through the 1000 sample lines: with range 10000, each line is added 10
    // times.
    for (std::int64_t i = 0; i < state.range(0); ++i) h = addHistory(lines[static_cast<std::size_t>(i % kCap)], h);
    benchmark::DoNotOptimize(h);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AddCapped_Readline(benchmark::State& state) {
  std::vector<std::string> lines = sampleLines(static_cast<int>(kCap));
  for (auto _ : state) {
    clear_history();
    // Caps readline's list at kCap entries; unstifle_history after the loop lifts the cap for
    // later benchmarks.
    stifle_history(static_cast<int>(kCap));
    for (std::int64_t i = 0; i < state.range(0); ++i) add_history(lines[static_cast<std::size_t>(i % kCap)].c_str());
  }
  unstifle_history();
  clear_history();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Read_Quenlo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Readline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Quenlo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Readline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddCapped_Quenlo)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddCapped_Readline)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  files();  // the sample file is written before any timing starts
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratios (quenlo / readline, same run):\n");
  reporter.printRatio("read 10^5-line history", "BM_Read_Quenlo", "BM_Read_Readline");
  reporter.printRatio("write 10^5-line history", "BM_Write_Quenlo", "BM_Write_Readline");
  for (const char* n : {"10000", "100000", "1000000"}) {
    // The names carry the argument suffix the library gives each run, for example
    // BM_AddCapped_Quenlo/10000.
    reporter.printRatio(std::string("add under a cap, ") + n + " lines", std::string("BM_AddCapped_Quenlo/") + n,
               std::string("BM_AddCapped_Readline/") + n);
  }
  std::printf("\nper-line cost of capped adds, 10^6 lines against 10^4 (1 = constant):\n");
  // The 10^6 run adds 100 times as many lines as the 10^4 run; 100 is passed as that factor, and
  // the heading reads a result of 1 as constant per-line cost.
  reporter.printRatio("quenlo", "BM_AddCapped_Quenlo/1000000", "BM_AddCapped_Quenlo/10000", 100);
  benchmark::Shutdown();
  return 0;
}
