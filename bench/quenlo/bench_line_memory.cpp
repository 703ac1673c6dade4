// What a long edited line costs the host, measured on a real pseudo-terminal (80x24,
// TERM=xterm), quenlo beside a minimal GNU readline host in one run:
//   - heap allocations and CPU per typed key, each key written alone and its echo
//     awaited, at columns 50 / 1,000 / 5,000 and over line ends of 0-60 / 100-600 /
//     1500-1700 characters;
//   - heap bytes in use per character of a line of 5,000 characters typed;
//   - resident memory after a 1 MB paste has been accepted (the host back at its
//     prompt), and its peak;
//   - pressing Up onto a history line of 1 MB, 4 MB and 50 MB: the time until its end
//     shows, and resident and peak memory then;
//   - pressing Up onto a history line of 8 MB and 51 MB whose graphemes each carry a
//     run of marks of their own, then Down and Enter: resident memory before Up, while
//     the line shows, and once it is left (the host back at its prompt).
// Each host is this program forked on a terminal of its own. Every malloc the host
// makes is counted (malloc is wrapped below); a helper thread in the host answers the
// driver with its counters, so the figures cover exactly the keys between two asks.
// Each figure is printed as a counter, and the program ends with quenlo / readline.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <poll.h>
#include <pty.h>
#include <readline/history.h>
#include <readline/readline.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "quenlo/quenlo.hpp"

// ---- counting every allocation of the process ----

extern "C" {
void* __libc_malloc(std::size_t n);              // NOLINT(bugprone-reserved-identifier)
void* __libc_calloc(std::size_t n, std::size_t m);  // NOLINT(bugprone-reserved-identifier)
void* __libc_realloc(void* p, std::size_t n);    // NOLINT(bugprone-reserved-identifier)
}

namespace {
std::atomic<std::uint64_t> gAllocations{0};
}

extern "C" void* malloc(std::size_t n) {  // NOLINT(cert-dcl58-cpp)
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t m) {  // NOLINT(cert-dcl58-cpp)
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, std::size_t n) {  // NOLINT(cert-dcl58-cpp)
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---- the hosts ----

// Each host answers a line with its length, after the prompt "> ".
std::string answerFor(std::size_t bytes) { return "[len=" + std::to_string(bytes) + "]"; }

// In the host: for every byte read from `ask`, writes "allocations cpu_ns heap_bytes\n"
// to `answer`, the last the bytes of the heap in use.
void startCounterThread(int ask, int answer) {
  std::thread([ask, answer] {
    char c = 0;
    while (::read(ask, &c, 1) == 1) {
      rusage u{};
      ::getrusage(RUSAGE_SELF, &u);
      const long long cpu = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000000LL +
                            (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1000LL;
      const struct mallinfo2 heap = ::mallinfo2();
      char line[96];
      const int n = std::snprintf(line, sizeof line, "%llu %lld %zu\n",
                                  static_cast<unsigned long long>(gAllocations.load()), cpu, heap.uordblks + heap.hblkhd);
      if (::write(answer, line, static_cast<std::size_t>(n)) != n) return;
    }
  }).detach();
}

int quenloHost(const std::string& historyFile) {
  quenlo::Settings settings = quenlo::defaultSettings();
  if (!historyFile.empty()) settings.historyFile = historyFile;
  settings.autoAddHistory = false;
  quenlo::runInputT(settings, [](quenlo::InputT& in) {
    while (auto line = in.getInputLine("> ")) in.outputStrLn(answerFor(line->size()));
  });
  return 0;
}

int readlineHost(const std::string& historyFile) {
  std::setlocale(LC_ALL, "");
  rl_variable_bind("enable-bracketed-paste", "off");
  if (!historyFile.empty() && read_history(historyFile.c_str()) != 0) return 1;
  while (char* line = readline("> ")) {
    std::printf("%s\n", answerFor(std::strlen(line)).c_str());
    std::fflush(stdout);
    std::free(line);
  }
  return 0;
}

enum class Host { Quenlo, Readline };
const char* hostName(Host h) { return h == Host::Quenlo ? "quenlo" : "readline"; }

// ---- one host on a terminal ----

struct Counters {
  double allocations = 0;
  double cpuSeconds = 0;
  double heapBytes = 0;
};

class HostSession {
 public:
  HostSession(Host host, const std::string& historyFile) {
    int ask[2], answer[2];
    if (::pipe(ask) != 0 || ::pipe(answer) != 0) throw std::runtime_error("pipe");
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    std::fflush(nullptr);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == -1) throw std::runtime_error("forkpty");
    if (pid_ == 0) {
      ::setenv("TERM", "xterm", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::setenv("HOME", "/nonexistent", 1);  // no preferences file
      ::close(ask[1]);
      ::close(answer[0]);
      startCounterThread(ask[0], answer[1]);
      ::_exit(host == Host::Quenlo ? quenloHost(historyFile) : readlineHost(historyFile));
    }
    ::close(ask[0]);
    ::close(answer[1]);
    ask_ = ask[1];
    answer_ = answer[0];
    if (!waitFor("> ", std::chrono::seconds(30))) throw std::runtime_error("no prompt");
  }
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  ~HostSession() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(master_);
    ::close(ask_);
    ::close(answer_);
  }

  void write(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) throw std::runtime_error("write to the terminal");
      done += static_cast<std::size_t>(n);
    }
  }

  // Reads the terminal's output until `needle` has arrived (since the last wait).
  bool waitFor(const std::string& needle, std::chrono::seconds deadline) {
    const auto end = Clock::now() + deadline;
    char buf[65536];
    for (;;) {
      if (auto at = seen_.find(needle); at != std::string::npos) {
        seen_.erase(0, at + needle.size());
        return true;
      }
      if (Clock::now() > end) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      seen_.append(buf, static_cast<std::size_t>(n));
      // Only the tail can still hold the start of the needle.
      if (seen_.size() > 2 * sizeof buf) seen_.erase(0, seen_.size() - sizeof buf);
    }
  }

  // Writes bytes and waits for `echo`, reading the output all the while.
  void send(const std::string& bytes, const std::string& echo, std::chrono::seconds deadline) {
    std::thread feeder([&] { write(bytes); });
    const bool ok = waitFor(echo, deadline);
    feeder.join();
    if (!ok) throw std::runtime_error("the host did not show what was sent");
  }

  Counters counters() const {
    if (::write(ask_, "?", 1) != 1) throw std::runtime_error("ask the host");
    std::string line;
    char c = 0;
    while (::read(answer_, &c, 1) == 1 && c != '\n') line += c;
    unsigned long long allocations = 0;
    long long cpu = 0;
    std::size_t heap = 0;
    if (std::sscanf(line.c_str(), "%llu %lld %zu", &allocations, &cpu, &heap) != 3) throw std::runtime_error("host counters");
    return {static_cast<double>(allocations), static_cast<double>(cpu) / 1e9, static_cast<double>(heap)};
  }

  // "VmRSS" (resident now) or "VmHWM" (the peak), in MB.
  double memoryMB(const char* field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field) + 1)) / 1024.0;
    }
    return 0;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int ask_ = -1;
  int answer_ = -1;
  std::string seen_;
};

// ---- typing ----

// Brings the line to n characters in one burst (the last one a mark to wait for).
void typeUpTo(HostSession& s, std::size_t n) {
  if (n == 0) return;
  s.send(std::string(n - 1, 'a') + "#", "#", std::chrono::seconds(120));
}

// Types `keys` keys one at a time, each echo awaited; gives the counters' growth per key.
Counters perKey(HostSession& s, std::size_t keys) {
  const Counters before = s.counters();
  for (std::size_t i = 0; i < keys; ++i) {
    const std::string key(1, static_cast<char>('b' + i % 24));
    s.send(key, key, std::chrono::seconds(30));
  }
  const Counters after = s.counters();
  const auto n = static_cast<double>(keys);
  return {(after.allocations - before.allocations) / n, (after.cpuSeconds - before.cpuSeconds) / n,
          (after.heapBytes - before.heapBytes) / n};
}

std::map<std::string, double> gFigures;  // "measure/host" -> value

void record(benchmark::State& state, const std::string& measure, Host host, const std::string& counter, double value) {
  state.counters[counter] = value;
  gFigures[measure + "/" + hostName(host)] = value;
}

void BM_AllocationsPerKey(benchmark::State& state, Host host) {
  const auto column = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    HostSession s(host, "");
    typeUpTo(s, column);
    const Counters c = perKey(s, 40);
    record(state, "allocations per key at column " + std::to_string(column), host, "allocs_per_key", c.allocations);
  }
}

void BM_CpuPerKey(benchmark::State& state, Host host) {
  const auto from = static_cast<std::size_t>(state.range(0));
  const auto to = static_cast<std::size_t>(state.range(1));
  for (auto _ : state) {
    HostSession s(host, "");
    typeUpTo(s, from);
    const Counters c = perKey(s, to - from);
    record(state, "CPU us per key, line ends " + std::to_string(from) + "-" + std::to_string(to), host, "cpu_us_per_key",
           c.cpuSeconds * 1e6);
  }
}

void BM_HeapBytesPerChar(benchmark::State& state, Host host) {
  const auto chars = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    HostSession s(host, "");
    const Counters before = s.counters();
    typeUpTo(s, chars);
    const Counters after = s.counters();
    record(state, "heap bytes per character, " + std::to_string(chars) + " typed", host, "bytes_per_char",
           (after.heapBytes - before.heapBytes) / static_cast<double>(chars));
  }
}

// ---- memory of long lines ----

constexpr std::size_t kMB = 1 << 20;

// Printable ASCII that ends in a mark seen nowhere else in it: one character, which a
// wrap of the row cannot cut.
std::string longLine(std::size_t bytes) {
  std::string out;
  out.reserve(bytes);
  const std::string piece = "git commit -m \"fix\" && make -j4 && ls -la | grep x ";
  while (out.size() + piece.size() < bytes) out += piece;
  out.resize(bytes - 1, 'y');
  return out + "@";
}

void BM_Paste1MB(benchmark::State& state, Host host) {
  const std::string text = longLine(kMB);
  for (auto _ : state) {
    HostSession s(host, "");
    s.send(text + "\r", answerFor(text.size()), std::chrono::seconds(600));
    if (!s.waitFor("> ", std::chrono::seconds(30))) throw std::runtime_error("no prompt after the paste");
    record(state, "paste 1 MB: resident MB after accept", host, "rss_mb", s.memoryMB("VmRSS"));
    record(state, "paste 1 MB: peak MB", host, "peak_mb", s.memoryMB("VmHWM"));
  }
}

std::string historyWithLine(std::size_t bytes) {
  const fs::path path = fs::temp_directory_path() / ("quenlo_bench_one_long_line_" + std::to_string(bytes));
  if (!fs::exists(path)) {
    std::ofstream out(path);
    out << longLine(bytes) << '\n';  // alone: the two hosts' files list entries in opposite orders
  }
  return path.string();
}

void BM_UpOntoLongLine(benchmark::State& state, Host host) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) * kMB;
  const std::string file = historyWithLine(bytes);
  const std::string label = "Up onto a " + std::to_string(state.range(0)) + " MB line: ";
  for (auto _ : state) {
    HostSession s(host, file);
    const auto start = Clock::now();
    s.send("\x1b[A", "@", std::chrono::seconds(600));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    record(state, label + "seconds", host, "seconds", seconds);
    record(state, label + "resident MB", host, "rss_mb", s.memoryMB("VmRSS"));
    record(state, label + "peak MB", host, "peak_mb", s.memoryMB("VmHWM"));
  }
}

// n bytes (or a little less) of graphemes that each carry a run of four marks of their
// own, U+0300..U+036F counted in base 112, then "@".
std::string distinctMarksLine(std::size_t bytes) {
  std::string out;
  out.reserve(bytes);
  for (std::size_t i = 0; out.size() + 10 < bytes; ++i) {
    out += 'a';
    for (std::size_t k = i, d = 0; d < 4; ++d, k /= 112) {
      const auto mark = static_cast<unsigned>(0x300 + k % 112);
      out += static_cast<char>(0xC0 | (mark >> 6));
      out += static_cast<char>(0x80 | (mark & 0x3F));
    }
  }
  return out + "@";
}

void BM_MarksLineLeft(benchmark::State& state, Host host) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) * kMB;
  const fs::path path = fs::temp_directory_path() / ("quenlo_bench_distinct_marks_" + std::to_string(bytes));
  if (!fs::exists(path)) std::ofstream(path) << distinctMarksLine(bytes) << '\n';
  const std::string label = "marks line of " + std::to_string(state.range(0)) + " MB: ";
  for (auto _ : state) {
    HostSession s(host, path.string());
    record(state, label + "resident MB before Up", host, "rss_before_mb", s.memoryMB("VmRSS"));
    const auto start = Clock::now();
    s.send("\x1b[A", "@", std::chrono::seconds(600));
    record(state, label + "seconds to show", host, "seconds", std::chrono::duration<double>(Clock::now() - start).count());
    record(state, label + "resident MB shown", host, "rss_shown_mb", s.memoryMB("VmRSS"));
    s.send("\x1b[B\r", answerFor(0), std::chrono::seconds(600));
    if (!s.waitFor("> ", std::chrono::seconds(60))) throw std::runtime_error("no prompt after the line was left");
    record(state, label + "resident MB after leaving", host, "rss_after_mb", s.memoryMB("VmRSS"));
  }
}

void registerAll() {
  for (Host h : {Host::Quenlo, Host::Readline}) {
    const std::string name = hostName(h);
    benchmark::RegisterBenchmark(("BM_AllocationsPerKey_" + name).c_str(), BM_AllocationsPerKey, h)
        ->Arg(50)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_HeapBytesPerChar_" + name).c_str(), BM_HeapBytesPerChar, h)
        ->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_CpuPerKey_" + name).c_str(), BM_CpuPerKey, h)
        ->Args({0, 60})->Args({100, 600})->Args({1500, 1700})->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Paste1MB_" + name).c_str(), BM_Paste1MB, h)
        ->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_UpOntoLongLine_" + name).c_str(), BM_UpOntoLongLine, h)
        ->Arg(1)->Arg(4)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_MarksLineLeft_" + name).c_str(), BM_MarksLineLeft, h)
        ->Arg(8)->Arg(51)->Iterations(1)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%-52s %12s %12s %8s\n", "measure", "quenlo", "readline", "ratio");
  std::map<std::string, std::pair<double, double>> rows;
  for (const auto& [key, value] : gFigures) {
    const auto slash = key.rfind('/');
    auto& row = rows[key.substr(0, slash)];
    (key.substr(slash + 1) == "quenlo" ? row.first : row.second) = value;
  }
  for (const auto& [measure, v] : rows) {
    std::printf("%-52s %12.2f %12.2f %8.2f\n", measure.c_str(), v.first, v.second, v.second > 0 ? v.first / v.second : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
