// The terminfo renderer side by side with GNU readline, both writing to a real
// pseudo-terminal (80x24, TERM=xterm) whose controlling side is drained and counted.
// Readline runs in this process through its callback interface, one call per typed
// byte; the quenlo side makes the same line with the edit primitives and draws every
// change with the renderer's drawLineDiff, as the command loop does. Key decoding and
// the loop itself are not part of either side.
//
// Reported: bytes written per key and CPU per key when typing 1500 characters at the end
// of the line; wall, CPU and bytes of a 1 MB paste (quenlo: one edit, one redraw;
// readline: its own byte-by-byte handling); and the CPU of one redraw against the line's
// length (linear, see the BigO row). The program ends with the ratios (quenlo / readline).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <readline/readline.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "backend/posix/encoder.hpp"
#include "backend/terminfo/draw.hpp"
#include "backend/terminfo/renderer.hpp"
#include "edit_primitives.hpp"

namespace {

using namespace quenlo;

constexpr int kTyped = 1500;
constexpr std::size_t kPaste = 1 << 20;

// A pseudo-terminal whose output is read away and counted on a thread of its own.
class CountingPty {
 public:
  CountingPty() {
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) std::abort();
    reader_ = std::thread([this] {
      char buf[65536];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) bytes_ += static_cast<std::size_t>(n);
      }
    });
  }
  ~CountingPty() {
    stop_ = true;
    reader_.join();
    ::close(master_);
    ::close(slave_);
  }
  int master() const { return master_; }
  int slave() const { return slave_; }
  // The count once the output has stopped arriving.
  std::size_t settledBytes() {
    for (;;) {
      const std::size_t before = bytes_.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (bytes_.load() == before) return before;
    }
  }

 private:
  int master_ = -1, slave_ = -1;
  std::atomic<std::size_t> bytes_{0};
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

double threadCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Figures {
  double bytesPerKey = 0, cpuPerKey = 0;
  double pasteWall = 0, pasteCpu = 0, pasteBytes = 0;
};
Figures gQuenlo, gReadline;

// ---- quenlo ----

// The renderer over the slave side, as the back end sets it up.
struct Renderer {
  explicit Renderer(CountingPty& pty)
      : out(platform::Handle::fromFd(::dup(pty.slave()), platform::IOMode::WriteMode, "tty-out")),
        terminal(setupTerm("xterm", pty.slave())),
        actions(std::make_shared<const Actions>(*getActions(terminal))),
        term(layout, actions, terminal, Handles{externalHandle(out), externalHandle(out), [] {}}),
        draw(term.draw()) {}

  platform::Handle out;
  std::shared_ptr<const Terminal> terminal;
  std::shared_ptr<const Actions> actions;
  Layout layout{80, 24};
  TerminfoRenderer term;
  Draw& draw;
};

const Graphemes& prompt() {
  static const Graphemes p = stringToGraphemes(U"> ");
  return p;
}

void BM_Type1500_Quenlo(benchmark::State& state) {
  CountingPty pty;
  Renderer r(pty);
  double cpu = 0;
  for (auto _ : state) {
    r.draw.termPos = originTermPos;
    r.draw.termRows = emptyTermRows;
    InsertMode s = emptyIM;
    LineChars shown = lineChars(prompt(), s);
    r.term.drawLineDiff(LineChars{}, shown);
    const std::size_t before = pty.settledBytes();
    const double start = threadCpuSeconds();
    for (int i = 0; i < kTyped; ++i) {
      s = insertChar(static_cast<char32_t>(U'a' + i % 26), s);
      LineChars next = lineChars(prompt(), s);
      r.term.drawLineDiff(shown, next);
      shown = std::move(next);
    }
    cpu = threadCpuSeconds() - start;
    gQuenlo.bytesPerKey = static_cast<double>(pty.settledBytes() - before) / kTyped;
    r.term.moveToNextLine(shown);
  }
  gQuenlo.cpuPerKey = cpu / kTyped;
  state.counters["bytes_per_key"] = gQuenlo.bytesPerKey;
  state.counters["cpu_us_per_key"] = gQuenlo.cpuPerKey * 1e6;
}

void BM_Paste1MB_Quenlo(benchmark::State& state) {
  CountingPty pty;
  Renderer r(pty);
  const std::u32string text(kPaste, U'x');
  for (auto _ : state) {
    r.draw.termPos = originTermPos;
    r.draw.termRows = emptyTermRows;
    const LineChars empty = lineChars(prompt(), emptyIM);
    r.term.drawLineDiff(LineChars{}, empty);
    const std::size_t before = pty.settledBytes();
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = threadCpuSeconds();
    const InsertMode s = insertString(text, emptyIM);
    r.term.drawLineDiff(empty, lineChars(prompt(), s));
    gQuenlo.pasteCpu = threadCpuSeconds() - cpu;
    gQuenlo.pasteWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    gQuenlo.pasteBytes = static_cast<double>(pty.settledBytes() - before);
    r.term.moveToNextLine(LineChars{});
  }
  state.counters["bytes"] = gQuenlo.pasteBytes;
}

// One redraw after a key typed at the end of a line of n graphemes.
void BM_RedrawAtLength_Quenlo(benchmark::State& state) {
  CountingPty pty;
  Renderer r(pty);
  const InsertMode s = insertString(std::u32string(static_cast<std::size_t>(state.range(0)), U'x'), emptyIM);
  const InsertMode longer = insertChar(U'y', s);
  const LineChars a = lineChars(prompt(), s);
  const LineChars b = lineChars(prompt(), longer);
  r.term.drawLineDiff(LineChars{}, a);
  for (auto _ : state) {
    r.term.drawLineDiff(a, b);
    r.term.drawLineDiff(b, a);
  }
  state.SetComplexityN(state.range(0));
}

// ---- readline ----

class Readline {
 public:
  explicit Readline(CountingPty& pty) : pty_(pty) {
    ::setenv("TERM", "xterm", 1);
    in_ = ::fdopen(::dup(pty.slave()), "r");
    out_ = ::fdopen(::dup(pty.slave()), "w");
    rl_instream = in_;
    rl_outstream = out_;
    rl_catch_signals = 0;
    rl_catch_sigwinch = 0;
    rl_callback_handler_install("> ", [](char* line) { std::free(line); });
  }
  ~Readline() {
    rl_callback_handler_remove();
    std::fclose(in_);
    std::fclose(out_);
  }
  // Keys typed one at a time: each is read and shown before the next arrives.
  void type(const std::string& bytes) {
    for (char c : bytes) {
      if (::write(pty_.master(), &c, 1) != 1) std::abort();
      rl_callback_read_char();
    }
    std::fflush(out_);
  }
  // A burst: a feeder keeps the terminal's input queue full while readline reads what
  // is waiting (it may take several bytes in one call).
  void paste(const std::string& bytes) {
    std::atomic<bool> fed{false};
    std::thread feeder([&] {
      std::size_t done = 0;
      while (done < bytes.size()) {
        ssize_t n = ::write(pty_.master(), bytes.data() + done, std::min<std::size_t>(4096, bytes.size() - done));
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
      }
      fed = true;
    });
    for (;;) {
      pollfd p{fileno(in_), POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        rl_callback_read_char();
      } else if (fed) {
        break;
      }
    }
    feeder.join();
    std::fflush(out_);
  }
  // Ends the line (ctrl-u clears it, so the accepted line is empty and not kept).
  void finish() { type("\x15\r"); }

 private:
  CountingPty& pty_;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

void BM_Type1500_Readline(benchmark::State& state) {
  CountingPty pty;  // in its default modes: readline sets its own, and echoes only where echo is on
  double cpu = 0;
  std::string keys;
  for (int i = 0; i < kTyped; ++i) keys.push_back(static_cast<char>('a' + i % 26));
  for (auto _ : state) {
    Readline rl(pty);
    const std::size_t before = pty.settledBytes();
    const double start = threadCpuSeconds();
    rl.type(keys);
    cpu = threadCpuSeconds() - start;
    gReadline.bytesPerKey = static_cast<double>(pty.settledBytes() - before) / kTyped;
    rl.finish();
  }
  gReadline.cpuPerKey = cpu / kTyped;
  state.counters["bytes_per_key"] = gReadline.bytesPerKey;
  state.counters["cpu_us_per_key"] = gReadline.cpuPerKey * 1e6;
}

void BM_Paste1MB_Readline(benchmark::State& state) {
  CountingPty pty;
  const std::string text(kPaste, 'x');
  for (auto _ : state) {
    Readline rl(pty);
    const std::size_t before = pty.settledBytes();
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = threadCpuSeconds();
    rl.paste(text);
    gReadline.pasteCpu = threadCpuSeconds() - cpu;
    gReadline.pasteWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    gReadline.pasteBytes = static_cast<double>(pty.settledBytes() - before);
    rl.finish();
  }
  state.counters["bytes"] = gReadline.pasteBytes;
}

BENCHMARK(BM_Type1500_Quenlo)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Type1500_Readline)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste1MB_Quenlo)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste1MB_Readline)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAtLength_Quenlo)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto ratio = [](double q, double r) { return r > 0 ? q / r : 0.0; };
  std::printf("\nratios (quenlo / readline, same run; below 1 is less):\n");
  std::printf(
      "  typing 1500 keys at 80 columns: bytes per key %.3f / %.3f = %.3f; CPU per key %.2f us / %.2f us = %.3f\n",
      gQuenlo.bytesPerKey, gReadline.bytesPerKey, ratio(gQuenlo.bytesPerKey, gReadline.bytesPerKey),
      gQuenlo.cpuPerKey * 1e6, gReadline.cpuPerKey * 1e6, ratio(gQuenlo.cpuPerKey, gReadline.cpuPerKey));
  std::printf("  1 MB paste: wall %.3f s / %.3f s = %.4f; CPU %.3f s / %.3f s = %.4f; bytes %.0f / %.0f = %.3f\n",
              gQuenlo.pasteWall, gReadline.pasteWall, ratio(gQuenlo.pasteWall, gReadline.pasteWall), gQuenlo.pasteCpu,
              gReadline.pasteCpu, ratio(gQuenlo.pasteCpu, gReadline.pasteCpu), gQuenlo.pasteBytes, gReadline.pasteBytes,
              ratio(gQuenlo.pasteBytes, gReadline.pasteBytes));
  return 0;
}
