// A 1 MB paste in one burst through a real pseudo-terminal (80x24, TERM=xterm) into a
// host program, measured from outside as a user sees it: from the first byte written
// to the host's answer for the accepted line. Two hosts, each forked on a terminal of
// its own: the quenlo line loop (the whole path: decoding, command loop, drawing) and a
// minimal GNU readline host with bracketed paste off, so that it takes the paste key by
// key as quenlo does. Reported: wall time (manual time) and the host's CPU; the program
// ends with the ratios (quenlo / readline).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <readline/history.h>
#include <readline/readline.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "quenlo/quenlo.hpp"
#include "ratio_reporter.hpp"

namespace {

constexpr std::size_t kPaste = 1 << 20;

// Printable text with accents and wide characters, and no key that does more than insert.
std::string pasteText() {
  const std::string pieces[] = {"git commit -m \"caf\xC3\xA9\" ", "\xE4\xB8\x80\xE4\xBA\x8C ", "ls -la | grep x ",
                                "make -j4 && ./run "};
  std::string out;
  for (std::size_t i = 0; out.size() < kPaste; ++i) out += pieces[i % 4];
  out.resize(kPaste);
  while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
  while (!out.empty() && static_cast<unsigned char>(out.back()) >= 0x80) out.pop_back();
  return out;
}

// The answer both hosts give for a line: its length in bytes.
std::string answerFor(std::size_t bytes) { return "[len=" + std::to_string(bytes) + "]"; }

int quenloHost() {
  quenlo::runInputT(quenlo::defaultSettings(), [](quenlo::InputT& in) {
    while (auto line = in.getInputLine("> ")) in.outputStrLn(answerFor(line->size()));
  });
  return 0;
}

int readlineHost() {
  std::setlocale(LC_ALL, "");
  rl_variable_bind("enable-bracketed-paste", "off");
  while (char* line = readline("> ")) {
    std::printf("%s\n", answerFor(std::strlen(line)).c_str());
    std::fflush(stdout);
    std::free(line);
  }
  return 0;
}

struct PasteResult {
  double wall = 0;  // seconds
  double cpu = 0;   // the host's user + system seconds, for the whole run
};

// Reads the master until `needle` has arrived or the deadline passes.
bool drainUntil(int master, const std::string& needle, std::string& seen, std::chrono::seconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  char buf[65536];
  while (seen.find(needle) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(n));
    // Only the tail can still hold the start of the needle.
    if (seen.size() > 4 * needle.size() + sizeof buf) seen.erase(0, seen.size() - 4 * needle.size());
  }
  return true;
}

PasteResult pasteInto(const std::function<int()>& host, const std::string& text) {
  winsize ws{};
  ws.ws_row = 24;
  ws.ws_col = 80;
  int master = -1;
  std::fflush(nullptr);
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid == -1) throw std::runtime_error("forkpty");
  if (pid == 0) {
    ::setenv("TERM", "xterm", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("HOME", "/nonexistent", 1);  // no preferences file
    ::_exit(host());
  }
  std::string seen;
  PasteResult r;
  if (!drainUntil(master, "> ", seen, std::chrono::seconds(10))) throw std::runtime_error("no prompt");
  const auto start = std::chrono::steady_clock::now();
  std::thread feeder([&] {
    std::string all = text + "\r";
    std::size_t done = 0;
    while (done < all.size()) {
      ssize_t n = ::write(master, all.data() + done, all.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  });
  const bool answered = drainUntil(master, answerFor(text.size()), seen, std::chrono::seconds(300));
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  feeder.join();
  seen.clear();
  // Typed before the next read has the terminal, the end of input would meet cooked mode.
  if (answered && drainUntil(master, "> ", seen, std::chrono::seconds(10))) {
    const char eof = 4;
    [[maybe_unused]] ssize_t n = ::write(master, &eof, 1);
  } else {
    ::kill(pid, SIGKILL);
  }
  std::thread drain([&] { drainUntil(master, "\x01never", seen, std::chrono::seconds(5)); });
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  ::close(master);
  drain.join();
  if (!answered) throw std::runtime_error("the host did not answer the paste");
  r.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return r;
}

double gHostCpu[2] = {0, 0};  // quenlo, readline

void runPaste(benchmark::State& state, const std::function<int()>& host, double& hostCpu) {
  const std::string text = pasteText();
  PasteResult r;
  for (auto _ : state) {
    r = pasteInto(host, text);
    state.SetIterationTime(r.wall);
  }
  state.counters["host_cpu_s"] = r.cpu;
  hostCpu = r.cpu;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Paste1MB_QuenloHost(benchmark::State& state) { runPaste(state, quenloHost, gHostCpu[0]); }
void BM_Paste1MB_ReadlineHost(benchmark::State& state) { runPaste(state, readlineHost, gHostCpu[1]); }

BENCHMARK(BM_Paste1MB_QuenloHost)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste1MB_ReadlineHost)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratios (quenlo / readline, same run; below 1 is faster):\n");
  reporter.printRatio("1 MB paste, wall from outside", "BM_Paste1MB_QuenloHost/iterations:1/manual_time",
                      "BM_Paste1MB_ReadlineHost/iterations:1/manual_time");
  if (gHostCpu[0] > 0 && gHostCpu[1] > 0) {
    std::printf("%-52s %.3f\n", "1 MB paste, host CPU", gHostCpu[0] / gHostCpu[1]);
  }
  benchmark::Shutdown();
  return 0;
}
