// Releasing and taking one unit against sem_post and sem_wait on the same semaphore,
// in one run, with their ratio printed at the end; and how long an interruptible
// wait takes to end once it is interrupted.
#include <benchmark/benchmark.h>
#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tolvar/semaphore.hpp"
#include "ratio_reporter.hpp"

namespace {

// One semaphore for the whole run, its name removed at the end.
struct Shared {
  tolvar::Semaphore sem = tolvar::createSemaphore(
      tolvar::SemaphoreName("tolvar_bench_" + std::to_string(::getpid())), 0);
  ~Shared() {
    try {
      tolvar::destroySemaphore(sem);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
};

Shared& shared() {
  static Shared s;
  return s;
}

void ReleaseWait_tolvar(benchmark::State& state) {
  const tolvar::Semaphore& s = shared().sem;
  for (auto _ : state) {
    tolvar::releaseSemaphore(s, 1);
    tolvar::waitOnSemaphore(s);
  }
}

void ReleaseWait_posix(benchmark::State& state) {
  sem_t* h = shared().sem.semaphore().get();
  for (auto _ : state) {
    ::sem_post(h);
    ::sem_wait(h);
  }
}

using Clock = std::chrono::steady_clock;

// Per-iteration latencies in microseconds: their median and 90th percentile become
// counters, since on a loaded machine the mean follows the slowest wake-ups.
void reportLatencies(benchmark::State& state, std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p90_us"] = micros[micros.size() * 9 / 10];
}

// From the interrupt call to the callback holding the outcome, the wait having been
// blocked in the system for a millisecond first.
void InterruptLatency(benchmark::State& state) {
  const tolvar::Semaphore& s = shared().sem;
  std::vector<double> micros;
  for (auto _ : state) {
    auto ended = std::make_shared<std::promise<Clock::time_point>>();
    auto endTime = ended->get_future();
    tolvar::WaitId id =
        tolvar::forkWaitOnSemaphoreInterruptible(s, [ended](tolvar::WaitOutcome) { ended->set_value(Clock::now()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto start = Clock::now();
    tolvar::interruptWaitOnSemaphore(id);
    std::chrono::duration<double> took = endTime.get() - start;
    state.SetIterationTime(took.count());
    micros.push_back(took.count() * 1e6);
  }
  reportLatencies(state, std::move(micros));
}

// The reference: from sem_post to a thread blocked in sem_wait running again, the
// quickest a blocked thread can be woken on this machine.
void WakeLatency_posix(benchmark::State& state) {
  sem_t* h = shared().sem.semaphore().get();
  std::vector<double> micros;
  for (auto _ : state) {
    Clock::time_point woken;
    std::thread waiter([&] {
      ::sem_wait(h);
      woken = Clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto start = Clock::now();
    ::sem_post(h);
    waiter.join();
    std::chrono::duration<double> took = woken - start;
    state.SetIterationTime(took.count());
    micros.push_back(took.count() * 1e6);
  }
  reportLatencies(state, std::move(micros));
}

BENCHMARK(ReleaseWait_tolvar);
BENCHMARK(ReleaseWait_posix);
BENCHMARK(InterruptLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(WakeLatency_posix)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

// Latencies compare wall-clock times (their benchmarks set them); the release-wait pair
// compares processor times, which a loaded machine disturbs less.
int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv, "tolvar over the plain system calls (same run):",
                              {{"ReleaseWait_tolvar / ReleaseWait_posix (CPU)", "ReleaseWait_tolvar", "ReleaseWait_posix"},
                               {"InterruptLatency / WakeLatency_posix (real)", "InterruptLatency/iterations:300/manual_time",
                                "WakeLatency_posix/iterations:300/manual_time"}},
                              bench::Clock::Cpu);
}
