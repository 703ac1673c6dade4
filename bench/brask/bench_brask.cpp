// Opening and temporary files against the plain system calls, in one run, with the
// ratio of each pair printed at the end; and many threads creating temporary files
// in one folder, checked for distinct names and lost files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "brask/os_path.hpp"
#include "ratio_reporter.hpp"

namespace {

// Makes one folder per run with mkdtemp, which fills in the X's of the writable array in place,
// and writes a small file there that the open benchmarks reopen; the destructor deletes the folder
// and all its contents.
struct Scratch {
  std::string dir;
  std::string file;
  Scratch() {
    char tmpl[] = "/tmp/bench_brask.XXXXXX";
    dir = ::mkdtemp(tmpl);
    file = dir + "/existing";
    brask::writeFile(file, "contents");
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
};

// A function-local static, so it is built on the first call and shared by every benchmark, and
// destroyed at exit, which deletes the folder.
Scratch& scratch() {
  static Scratch s;
  return s;
}

void OpenClose_brask(benchmark::State& state) {
  const std::string& path = scratch().file;
  // Each iteration times both the open and the close of the returned handle.
  for (auto _ : state) brask::openExistingFile(path, brask::IOMode::ReadMode).close();
}

void OpenClose_posix(benchmark::State& state) {
  const std::string& path = scratch().file;
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    // Passing fd to DoNotOptimize keeps the compiler from dropping the open.
    benchmark::DoNotOptimize(fd);
    ::close(fd);
  }
}

// The reference plus the one file-type query that making a handle needs.
void OpenClose_posix_fstat(benchmark::State& state) {
  const std::string& path = scratch().file;
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    // Zero-initialised; DoNotOptimize on it keeps the fstat call from being dropped.
    struct stat st {};
    ::fstat(fd, &st);
    benchmark::DoNotOptimize(st);
    ::close(fd);
  }
}

void TempCreateRemove_brask(benchmark::State& state) {
  const std::string& dir = scratch().dir;
  for (auto _ : state) {
    // The handle is closed and the file unlinked in every iteration, so the folder does not grow
    // during the run.
    auto [path, h] = brask::openTempFile(dir, "t.tmp");
    h.close();
    ::unlink(path.c_str());
  }
}

void TempCreateRemove_posix(benchmark::State& state) {
  // With a suffix length of 4, mkstemps keeps ".tmp" fixed and replaces the six X's before it.
  // Because the replacement happens in place, each iteration copies the template first.
  const std::string tmpl = scratch().dir + "/tXXXXXX.tmp";
  for (auto _ : state) {
    std::string path = tmpl;
    int fd = ::mkstemps(path.data(), 4);
    benchmark::DoNotOptimize(fd);
    ::close(fd);
    ::unlink(path.c_str());
  }
}

// 16 threads create 10^4 temporary files each in one folder.
void TempFilesFromManyThreads(benchmark::State& state) {
  // The checks below expect 16 × 10000 = 160000 files.
  constexpr int kThreads = 16, kEach = 10000;
  for (auto _ : state) {
    // A fresh subfolder for each iteration, removed after the checks, so the on-disk count sees
    // only this iteration's files.
    std::string dir = scratch().dir + "/many";
    std::filesystem::create_directory(dir);
    std::vector<std::vector<std::string>> names(kThreads);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        names[t].reserve(kEach);
        for (int i = 0; i < kEach; ++i) {
          try {
            auto [path, h] = brask::openTempFile(dir, "m.tmp");
            h.close();
            names[t].push_back(std::move(path));
          } catch (...) {
            ++failures;
          }
        }
      });
    for (auto& th : threads) th.join();
    // The checks and the cleanup are left out of the timing.
    state.PauseTiming();
    std::set<std::string> distinct;
    // Names repeated across threads merge in the set, so a repeat shows up as fewer than 160000.
    for (const auto& v : names) distinct.insert(v.begin(), v.end());
    // A file lost on disk, for example one overwritten under a shared name, leaves fewer entries
    // than names.
    auto onDisk = std::distance(std::filesystem::directory_iterator(dir), {});
    state.counters["distinct"] = double(distinct.size());
    state.counters["on_disk"] = double(onDisk);
    if (failures != 0 || distinct.size() != std::size_t(kThreads * kEach) || onDisk != kThreads * kEach)
      state.SkipWithError("temporary files lost or names repeated");
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}

BENCHMARK(OpenClose_brask);
BENCHMARK(OpenClose_posix);
BENCHMARK(OpenClose_posix_fstat);
BENCHMARK(TempCreateRemove_brask);
BENCHMARK(TempCreateRemove_posix);
// Real time is used because the work runs on the spawned threads while the timing thread waits in
// join.
BENCHMARK(TempFilesFromManyThreads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv, "brask over the plain system calls (processor time, same run):",
                              {{"OpenClose_brask / OpenClose_posix", "OpenClose_brask", "OpenClose_posix"},
                               {"OpenClose_brask / OpenClose_posix_fstat", "OpenClose_brask", "OpenClose_posix_fstat"},
                               {"TempCreateRemove_brask / TempCreateRemove_posix", "TempCreateRemove_brask",
                                "TempCreateRemove_posix"}},
                              bench::Clock::Cpu);
}
