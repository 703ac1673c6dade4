// Terminal input: decoding a paste into keys, the latency from a key arriving at a
// pseudo-terminal to its event, and the CPU an idle wait for keys uses. References in
// the same run: plain UTF-8 decoding of the same paste, and poll(2)+read(2) on the
// same pseudo-terminal. The program ends with the ratios (quenlo / reference).
#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "backend/posix/events.hpp"
#include "platform/utf8.hpp"

namespace {

using namespace quenlo;

// A paste as a terminal delivers it: text with accents, wide characters and arrows.
std::string paste(std::size_t bytes) {
  const std::string pieces[] = {"git commit -m \"caf\xC3\xA9\" ", "\xE4\xB8\x80\xE4\xBA\x8C ", "\x1b[D\x1b[C",
                                "\x1b" "b", "ls -la | grep x\t"};
  std::string out;
  for (std::size_t i = 0; out.size() < bytes; ++i) out += pieces[i % 5];
  out.resize(bytes);
  while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
  return out;
}

void BM_Decode_Quenlo(benchmark::State& state) {
  std::string bytes = paste(static_cast<std::size_t>(state.range(0)));
  KeyTrie trie = keyTrieFrom({&ansiKeys()});
  for (auto _ : state) {
    std::u32string chars = platform::decodeUtf8(bytes);
    benchmark::DoNotOptimize(lexKeys(trie, chars));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The floor: the same characters, each made a plain key without looking at sequences.
void BM_Decode_PlainKeys(benchmark::State& state) {
  std::string bytes = paste(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::u32string chars = platform::decodeUtf8(bytes);
    std::vector<Key> keys;
    keys.reserve(chars.size());
    for (char32_t c : chars) keys.push_back(simpleChar(c));
    benchmark::DoNotOptimize(keys);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Decode_Quenlo)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_PlainKeys)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

struct PtyPair {
  int master = -1, slave = -1;
  PtyPair() {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == -1) throw std::runtime_error("openpty");
  }
  ~PtyPair() {
    ::close(master);
    ::close(slave);
  }
  void type(char c) const {
    if (::write(master, &c, 1) != 1) throw std::runtime_error("write");
  }
};

using Clock = std::chrono::steady_clock;

// Types one key a while after each request, once the waiting side is surely blocked,
// and notes when the key went in.
class Typist {
 public:
  explicit Typist(const PtyPair& pty) : pty_(pty), thread_([this] { run(); }) {}
  ~Typist() {
    request(-1);
    thread_.join();
  }
  void requestKey() { request(1); }
  Clock::time_point typedAt() const { return typedAt_.load(); }

 private:
  void request(int what) {
    int expected = 0;
    while (!pending_.compare_exchange_weak(expected, what)) expected = 0;
  }
  void run() {
    for (;;) {
      int what;
      while ((what = pending_.load()) == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (what < 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      typedAt_.store(Clock::now());
      pty_.type('x');
      pending_.store(0);
    }
  }
  const PtyPair& pty_;
  std::atomic<int> pending_{0};
  std::atomic<Clock::time_point> typedAt_{};
  std::thread thread_;
};

// The time from a key entering the pseudo-terminal to its event, the reader already
// waiting; the terminal is set up once for the whole run.
void BM_KeyLatency_Quenlo(benchmark::State& state) {
  PtyPair pty;
  platform::Handle in = platform::Handle::fromFd(pty.slave, platform::IOMode::ReadMode, "in", platform::Ownership::Borrowed);
  platform::Handle out = platform::Handle::fromFd(pty.slave, platform::IOMode::WriteMode, "out", platform::Ownership::Borrowed);
  Handles hs{externalHandle(in), externalHandle(out), [] {}};
  EventQueue queue;
  Typist typist(pty);
  withPosixGetEvent(queue, hs, {}, Prefs{}, [&](const NextEvent& next) {
    for (auto _ : state) {
      typist.requestKey();
      benchmark::DoNotOptimize(next());
      state.SetIterationTime(std::chrono::duration<double>(Clock::now() - typist.typedAt()).count());
    }
  });
}

void BM_KeyLatency_Read(benchmark::State& state) {
  PtyPair pty;
  termios t{};
  ::tcgetattr(pty.slave, &t);
  cfmakeraw(&t);
  ::tcsetattr(pty.slave, TCSANOW, &t);
  Typist typist(pty);
  for (auto _ : state) {
    typist.requestKey();
    pollfd p{pty.slave, POLLIN, 0};
    ::poll(&p, 1, -1);
    char c;
    benchmark::DoNotOptimize(::read(pty.slave, &c, 1));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - typist.typedAt()).count());
  }
}

BENCHMARK(BM_KeyLatency_Quenlo)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_KeyLatency_Read)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseManualTime();

double cpuSeconds() {
  rusage r{};
  ::getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

constexpr auto kIdle = std::chrono::milliseconds(200);

// A wait for keys that none arrive at, ended by a print from another thread.
void BM_IdleWait_Quenlo(benchmark::State& state) {
  PtyPair pty;
  platform::Handle in = platform::Handle::fromFd(pty.slave, platform::IOMode::ReadMode, "in", platform::Ownership::Borrowed);
  platform::Handle out = platform::Handle::fromFd(pty.slave, platform::IOMode::WriteMode, "out", platform::Ownership::Borrowed);
  Handles hs{externalHandle(in), externalHandle(out), [] {}};
  EventQueue queue;
  double cpu = 0;
  withPosixGetEvent(queue, hs, {}, Prefs{}, [&](const NextEvent& next) {
    for (auto _ : state) {
      std::thread printer([&] {
        std::this_thread::sleep_for(kIdle);
        queue.post(ExternalPrint{"done"});
      });
      double before = cpuSeconds();
      benchmark::DoNotOptimize(next());
      cpu += cpuSeconds() - before;
      printer.join();
    }
  });
  state.counters["cpu_ms_per_wait"] = cpu * 1e3 / static_cast<double>(state.iterations());
}

void BM_IdleWait_Poll(benchmark::State& state) {
  double cpu = 0;
  for (auto _ : state) {
    double before = cpuSeconds();
    ::poll(nullptr, 0, static_cast<int>(kIdle.count()));
    cpu += cpuSeconds() - before;
  }
  state.counters["cpu_ms_per_wait"] = cpu * 1e3 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_IdleWait_Quenlo)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleWait_Poll)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shared ratio reporter, also keeping the CPU each idle-wait run measured.
class RatioReporter : public bench::RatioReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    bench::RatioReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto cpu = run.counters.find("cpu_ms_per_wait");
      if (run.run_type == Run::RT_Iteration && cpu != run.counters.end())
        idleCpuMs[run.benchmark_name()] = cpu->second.value;
    }
  }
  std::map<std::string, double> idleCpuMs;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratios (quenlo / reference, same run):\n");
  reporter.printRatio("decode a 1 MiB paste / one plain key per character", "BM_Decode_Quenlo/1048576",
             "BM_Decode_PlainKeys/1048576");
  reporter.printRatio("key latency / poll+read on the same pty", "BM_KeyLatency_Quenlo/iterations:200/manual_time",
             "BM_KeyLatency_Read/iterations:200/manual_time");
  std::printf("\nlinearity: cost per byte, 1 MiB against 64 KiB (1 = linear):\n");
  reporter.printRatio("decode", "BM_Decode_Quenlo/1048576", "BM_Decode_Quenlo/65536", 16);
  if (auto latency = reporter.seconds("BM_KeyLatency_Quenlo/iterations:200/manual_time"))
    std::printf("\nkey latency: %.1f us\n", *latency * 1e6);
  for (const auto& [name, ms] : reporter.idleCpuMs) {
    std::printf("CPU during a %lld ms idle wait, %s: %.3f ms\n", static_cast<long long>(kIdle.count()), name.c_str(), ms);
  }
  benchmark::Shutdown();
  return 0;
}
