// The cost of a key as the user's program pays it: quenlo's example host, and the same
// host built against GNU readline and against libedit, each on a real 80x24
// pseudo-terminal (TERM=xterm), typed at in turns in one run.
//
// Every host is a separate process; its figures are read from outside: processor time
// from /proc/<pid>/task/*/schedstat, thread switches from the tasks' status, resident
// memory from /proc/<pid>/status, heap allocations through a preloaded counter
// (keypath/alloc_counter.c) and system calls through strace -c. Keys are typed one at
// a time, each after the echo of the one before, as a person types.
//
// Measured, per host:
//   - typing: host CPU, allocations and thread switches per key, at the end of lines of
//     0-60, 100-600 and 1500-1700 characters, and allocations at columns 50, 1000 and 5000;
//   - system calls (and futex calls) per key in steady typing: the difference of two
//     runs under strace typing 50 and 150 keys;
//   - resident memory after a 1 MB paste is accepted;
//   - Up onto a 1 MB and a 4 MB history line (resident memory, peak memory, CPU, wall),
//     and onto a 50 MB line (--benchmark_filter=Recall50MB, not in the default run:
//     a host over 4 GB of memory is stopped and reported as such);
//   - at a 10^3-line history: host CPU of Enter to the next prompt, and of Up x100.
// The program ends with a table of the figures and the ratios quenlo/readline and
// quenlo/libedit (below 1: quenlo costs less).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// ---- the hosts ----

enum class Host { Quenlo, Readline, Libedit };
constexpr Host kHosts[] = {Host::Quenlo, Host::Readline, Host::Libedit};
const char* hostName(Host h) { return h == Host::Quenlo ? "quenlo" : h == Host::Readline ? "readline" : "libedit"; }
const char* hostPath(Host h) {
  return h == Host::Quenlo ? KEYPATH_QUENLO_HOST : h == Host::Readline ? KEYPATH_READLINE_HOST : KEYPATH_LIBEDIT_HOST;
}

// The scratch folder: the hosts' home (quenlo's preferences keep every history line),
// the history files and the allocation counter.
class Scratch {
 public:
  Scratch() {
    std::string templ = (fs::temp_directory_path() / "quenlo_keypath_XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    std::ofstream(dir_ / ".quenlo") << "maxHistorySize: Nothing\n";
    const fs::path counter = dir_ / "allocations";
    std::ofstream(counter).write("\0\0\0\0\0\0\0\0", 8);
    const int fd = ::open(counter.c_str(), O_RDWR);
    void* p = ::mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) throw std::runtime_error("mmap of the allocation counter failed");
    allocations_ = static_cast<volatile std::uint64_t*>(p);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string home() const { return dir_.string(); }
  std::string counterPath() const { return (dir_ / "allocations").string(); }
  std::uint64_t allocations() const { return *allocations_; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A history file of the lines given oldest first, in the order the host reads it
  // (quenlo's file holds the newest line first).
  std::string history(const std::string& name, Host host, const std::vector<std::string>& oldestFirst) {
    const fs::path file = dir_ / (name + (host == Host::Quenlo ? ".newest_first" : ".oldest_first"));
    if (!fs::exists(file)) {
      std::ofstream out(file);
      if (host == Host::Quenlo) {
        for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) out << *it << '\n';
      } else {
        for (const std::string& line : oldestFirst) out << line << '\n';
      }
    }
    return file.string();
  }

 private:
  fs::path dir_;
  volatile std::uint64_t* allocations_ = nullptr;
};
Scratch* gScratch = nullptr;

// ---- a host on a pseudo-terminal ----

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sums a field over the process's tasks (threads included).
template <class F>
std::uint64_t sumOverTasks(pid_t pid, F&& field) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  std::uint64_t total = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      total += field(dir + "/" + e->d_name);
    }
    ::closedir(d);
  }
  return total;
}

std::uint64_t cpuNs(pid_t pid) {
  return sumOverTasks(pid, [](const std::string& task) { return std::strtoull(readFile(task + "/schedstat").c_str(), nullptr, 10); });
}

std::uint64_t statusField(const std::string& status, const char* name) {
  const auto at = status.find(name);
  return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + std::strlen(name), nullptr, 10);
}

std::uint64_t threadSwitches(pid_t pid) {
  return sumOverTasks(pid, [](const std::string& task) {
    const std::string status = readFile(task + "/status");
    return statusField(status, "\nvoluntary_ctxt_switches:") + statusField(status, "\nnonvoluntary_ctxt_switches:");
  });
}

std::uint64_t memoryKB(pid_t pid, const char* field) {
  return statusField(readFile("/proc/" + std::to_string(pid) + "/status"), field);
}

// Control bytes as \xHH, for messages.
std::string escaped(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7f ? "\\x%02x" : "%c", c);
    out += hex;
  }
  return out;
}

class Pty {
 public:
  Pty(const std::vector<std::string>& argv, bool countAllocations = true) {
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == -1) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      ::setenv("TERM", "xterm", 1);
      ::setenv("HOME", gScratch->home().c_str(), 1);
      ::setenv("INPUTRC", "/dev/null", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      if (countAllocations) {
        ::setenv("LD_PRELOAD", KEYPATH_ALLOC_COUNTER, 1);
        ::setenv("KEYPATH_ALLOC_COUNTER", gScratch->counterPath().c_str(), 1);
      }
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (!exited_) {
      ::kill(pid_, SIGKILL);
      int st = 0;
      ::waitpid(pid_, &st, 0);
    }
    ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  pid_t pid() const { return pid_; }

  // Writes everything, reading the host's output meanwhile so that neither side blocks.
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), std::min<std::size_t>(bytes.size(), 4096));
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        throw std::runtime_error("writing to the host failed");
      } else {
        pump(1ms);
      }
    }
  }

  // Reads until needle appears after what earlier waits found, or the deadline passes.
  // A host whose resident memory passes memoryLimitKB is stopped.
  void waitFor(std::string_view needle, std::chrono::milliseconds deadline = 60s) {
    const auto end = Clock::now() + deadline;
    auto nextCheck = Clock::now() + 200ms;
    for (;;) {
      const auto at = output_.find(needle, searched_ > needle.size() ? searched_ - needle.size() : 0);
      if (at != std::string::npos) {
        searched_ = at + needle.size();
        output_.erase(0, searched_);
        searched_ = 0;
        return;
      }
      searched_ = output_.size();
      if (Clock::now() >= end) throw std::runtime_error("timed out waiting for \"" + std::string(needle.substr(0, 40)) + "\"");
      if (memoryLimitKB > 0 && Clock::now() >= nextCheck) {
        nextCheck = Clock::now() + 200ms;
        if (memoryKB(pid_, "VmRSS:") > memoryLimitKB) throw std::runtime_error("over the memory limit");
      }
      pump(10ms);
    }
  }
  // Reads until some output arrives.
  void waitForOutput(std::chrono::milliseconds deadline = 60s) {
    const auto end = Clock::now() + deadline;
    while (!pump(10ms)) {
      if (Clock::now() >= end) throw std::runtime_error("timed out waiting for output");
    }
  }
  // Forgets the output read so far: the next wait looks only at what comes after.
  void skip() {
    while (pump(0ms)) {
    }
    output_.clear();
    searched_ = 0;
  }
  // Reads until nothing has arrived for `quiet`.
  void settle(std::chrono::milliseconds quiet = 100ms) {
    while (pump(quiet)) {
    }
  }
  // Ends the input with ctrl-d once the host has set the terminal up for its next line
  // (typed before, libedit takes it for a character), and waits for the host to end.
  void endInput() {
    settle(200ms);
    send("\x04");
    for (int i = 0; i < 6000 && !exited_; ++i) {
      pump(5ms);
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) exited_ = true;
    }
    if (!exited_) throw std::runtime_error("the host did not end; its last output: " + escaped(output_.substr(output_.size() > 60 ? output_.size() - 60 : 0)));
  }

  std::uint64_t memoryLimitKB = 0;

 private:
  bool pump(std::chrono::milliseconds timeout) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buf[65536];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  std::string output_;
  std::size_t searched_ = 0;
};

std::vector<std::string> hostArgv(Host host, const std::optional<std::string>& history = std::nullopt) {
  std::vector<std::string> argv{hostPath(host)};
  if (history) argv.insert(argv.end(), {"--history", *history});
  return argv;
}

// ---- the figures ----

// Figures by row name, then by host: medians over the iterations.
std::map<std::string, std::map<Host, std::vector<double>>> gSamples;
std::vector<std::string> gRowOrder;

void record(const std::string& row, Host host, double value) {
  if (!gSamples.count(row)) gRowOrder.push_back(row);
  gSamples[row][host].push_back(value);
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

char letter(int i) { return static_cast<char>('a' + i % 26); }

struct Snapshot {
  std::uint64_t cpu, allocations, switches;
  explicit Snapshot(pid_t pid) : cpu(cpuNs(pid)), allocations(gScratch->allocations()), switches(threadSwitches(pid)) {}
};

// Types keys from..to one at a time at the end of a line of `from` characters (typed
// first in one burst) and records the host's cost per key.
void typeAtLineEnd(Host host, int from, int to, const std::string& rowCpu, const std::string& rowAlloc,
                   const std::string& rowSwitches) {
  Pty pty(hostArgv(host));
  pty.waitFor("> ");
  std::string burst;
  for (int i = 0; i < from; ++i) burst += letter(i);
  pty.send(burst);
  pty.settle(150ms);
  pty.skip();
  const Snapshot before(pty.pid());
  for (int i = from; i < to; ++i) {
    const char c = letter(i);
    pty.send(std::string_view(&c, 1));
    pty.waitFor(std::string_view(&c, 1));
  }
  pty.settle(50ms);
  const Snapshot after(pty.pid());
  const double keys = to - from;
  if (!rowCpu.empty()) record(rowCpu, host, static_cast<double>(after.cpu - before.cpu) / keys / 1e3);
  if (!rowAlloc.empty()) record(rowAlloc, host, static_cast<double>(after.allocations - before.allocations) / keys);
  if (!rowSwitches.empty()) record(rowSwitches, host, static_cast<double>(after.switches - before.switches) / keys);
}

// The calls of one session under strace typing n keys at a short line: (all, futex).
std::pair<double, double> straceSession(Host host, int keys) {
  const std::string out = gScratch->path(std::string("strace.") + hostName(host));
  std::vector<std::string> argv{"strace", "-f", "-qq", "-c", "-o", out};
  for (const std::string& a : hostArgv(host)) argv.push_back(a);
  {
    Pty pty(argv, false);
    pty.waitFor("> ", 20s);
    pty.settle(100ms);
    for (int i = 0; i < keys; ++i) {
      const char c = letter(i);
      pty.send(std::string_view(&c, 1));
      pty.waitFor(std::string_view(&c, 1));
    }
    pty.settle(50ms);
    pty.send("\r");
    pty.waitFor("]");
    pty.waitFor("> ");
    pty.endInput();
  }
  // The summary's rows end in the count, the errors (if any) and the call's name.
  std::ifstream in(out);
  double total = 0, futex = 0;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < line.size();) {
      const auto start = line.find_first_not_of(' ', i);
      if (start == std::string::npos) break;
      const auto end = line.find(' ', start);
      words.push_back(line.substr(start, end - start));
      i = end == std::string::npos ? line.size() : end;
    }
    if (words.size() < 5 || words[0].find_first_not_of("0123456789.") != std::string::npos) continue;
    const double calls = std::strtod(words[3].c_str(), nullptr);
    if (words.back() == "total") total = calls;
    if (words.back() == "futex") futex = calls;
  }
  return {total, futex};
}

// ---- the benchmarks: each iteration runs every host, in an order that turns ----

template <class F>
void eachHost(benchmark::State& state, F&& measure) {
  int turn = 0;
  try {
    for (auto _ : state) {
      for (int i = 0; i < 3; ++i) measure(kHosts[(i + turn) % 3]);
      ++turn;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_Typing(benchmark::State& state) {
  eachHost(state, [](Host h) {
    typeAtLineEnd(h, 0, 60, "CPU us per key, line end 0-60", "", "thread switches per key, 0-60");
    typeAtLineEnd(h, 100, 600, "CPU us per key, line end 100-600", "", "");
    typeAtLineEnd(h, 1500, 1700, "CPU us per key, line end 1500-1700", "", "thread switches per key, 1500-1700");
  });
}
BENCHMARK(BM_Typing)->Iterations(3)->Unit(benchmark::kSecond);

void BM_Allocations(benchmark::State& state) {
  eachHost(state, [](Host h) {
    for (int column : {50, 1000, 5000})
      typeAtLineEnd(h, column, column + 20, "", "allocations per key, column " + std::to_string(column), "");
  });
}
BENCHMARK(BM_Allocations)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SystemCalls(benchmark::State& state) {
  eachHost(state, [](Host h) {
    const auto few = straceSession(h, 50);
    const auto more = straceSession(h, 150);
    record("system calls per key", h, (more.first - few.first) / 100);
    record("futex calls per key", h, (more.second - few.second) / 100);
  });
}
BENCHMARK(BM_SystemCalls)->Iterations(1)->Unit(benchmark::kSecond);

void BM_Paste1MB(benchmark::State& state) {
  eachHost(state, [](Host h) {
    Pty pty(hostArgv(h));
    pty.memoryLimitKB = 4u << 20;
    pty.waitFor("> ");
    pty.settle(50ms);
    const auto t = Clock::now();
    pty.send(std::string(1 << 20, 'x') + "\r");
    pty.waitFor("]", 600s);
    pty.waitFor("> ", 60s);
    record("paste 1 MB and accept: wall s", h, std::chrono::duration<double>(Clock::now() - t).count());
    pty.settle(200ms);
    record("paste 1 MB and accept: resident MB after", h, static_cast<double>(memoryKB(pty.pid(), "VmRSS:")) / 1024);
    record("paste 1 MB and accept: peak MB", h, static_cast<double>(memoryKB(pty.pid(), "VmHWM:")) / 1024);
  });
}
BENCHMARK(BM_Paste1MB)->Iterations(1)->Unit(benchmark::kSecond);

// Up onto a history line of `bytes` characters (the newest of 21 lines).
void recallLongLine(Host h, std::size_t bytes) {
  const std::string size = std::to_string(bytes >> 20) + " MB";
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("short line " + std::to_string(i));
  std::string longLine(bytes, 'y');
  longLine += "<END>";
  lines.push_back(std::move(longLine));
  Pty pty(hostArgv(h, gScratch->history("long" + std::to_string(bytes), h, lines)));
  pty.memoryLimitKB = 4u << 20;
  pty.waitFor("> ", 600s);
  pty.settle(100ms);
  const std::uint64_t cpu = cpuNs(pty.pid());
  const auto t = Clock::now();
  pty.send("\x1b[A");
  pty.waitFor("<END>", 600s);
  pty.settle(100ms);
  record("Up onto a " + size + " line: wall s", h, std::chrono::duration<double>(Clock::now() - t).count() - 0.1);
  record("Up onto a " + size + " line: host CPU s", h, static_cast<double>(cpuNs(pty.pid()) - cpu) / 1e9);
  record("Up onto a " + size + " line: resident MB", h, static_cast<double>(memoryKB(pty.pid(), "VmRSS:")) / 1024);
  record("Up onto a " + size + " line: peak MB", h, static_cast<double>(memoryKB(pty.pid(), "VmHWM:")) / 1024);
}

void BM_Recall(benchmark::State& state) {
  eachHost(state, [&](Host h) { recallLongLine(h, static_cast<std::size_t>(state.range(0)) << 20); });
}
BENCHMARK(BM_Recall)->Name("BM_Recall1MB")->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Recall)->Name("BM_Recall4MB")->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Recall)->Name("BM_Recall50MB")->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);

// Line i of the 10^3-line history, oldest first: unique, 40 characters.
std::string historyLine(int i) {
  std::string line = "cd /src/proj && make -j4 target_" + std::to_string(i);
  line.resize(40, 'x');
  return line;
}

void BM_History1000(benchmark::State& state) {
  eachHost(state, [](Host h) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) lines.push_back(historyLine(i));
    Pty pty(hostArgv(h, gScratch->history("history1000", h, lines)));
    pty.waitFor("> ", 60s);
    pty.settle(100ms);
    constexpr int kLines = 20;
    std::uint64_t enterNs = 0;
    for (int i = 0; i < kLines; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "echo bench %03d", i);
      pty.send(text);
      pty.waitFor(text);
      pty.settle(20ms);
      const std::uint64_t cpu = cpuNs(pty.pid());
      pty.send("\r");
      pty.waitFor(std::string("[") + text + "]");
      pty.waitFor("> ");
      pty.settle(20ms);
      enterNs += cpuNs(pty.pid()) - cpu;
    }
    record("Enter to next prompt, 10^3 history: CPU ms", h, static_cast<double>(enterNs) / kLines / 1e6);
    // Up x100, one key at a time, each after the redraw of the one before (a redraw
    // writes only what changed, so it is waited for as any output); accepting the line
    // then shows that every host went 80 lines into the file.
    pty.skip();
    const std::uint64_t cpu = cpuNs(pty.pid());
    for (int k = 1; k <= 100; ++k) {
      pty.send("\x1b[A");
      pty.waitForOutput();
      pty.settle(2ms);
    }
    record("Up x100, 10^3 history: CPU ms", h, static_cast<double>(cpuNs(pty.pid()) - cpu) / 1e6);
    pty.send("\r");
    pty.waitFor("[" + historyLine(1000 - (100 - kLines)) + "]");
  });
}
BENCHMARK(BM_History1000)->Iterations(3)->Unit(benchmark::kSecond);

void printTable() {
  std::printf("\nThe key path, host processes on 80x24 pseudo-terminals (medians over the runs)\n");
  std::printf("%-46s %11s %11s %11s %9s %9s\n", "figure", "quenlo", "readline", "libedit", "q/rl", "q/edit");
  for (const std::string& row : gRowOrder) {
    auto& byHost = gSamples[row];
    const double q = median(byHost[Host::Quenlo]), r = median(byHost[Host::Readline]), e = median(byHost[Host::Libedit]);
    auto ratio = [q](double ref) {
      char text[16] = "-";
      if (q >= 0 && ref > 0) std::snprintf(text, sizeof text, "%.2f", q / ref);
      return std::string(text);
    };
    std::printf("%-46s %11.3f %11.3f %11.3f %9s %9s\n", row.c_str(), q, r, e, ratio(r).c_str(), ratio(e).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  Scratch scratch;
  gScratch = &scratch;
  // The 50 MB recall is asked for by name: it is long for every host.
  std::vector<char*> args(argv, argv + argc);
  std::string defaultFilter = "--benchmark_filter=-BM_Recall50MB";
  bool filtered = false;
  for (int i = 1; i < argc; ++i) filtered |= std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
  if (!filtered) args.push_back(defaultFilter.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTable();
  return 0;
}
