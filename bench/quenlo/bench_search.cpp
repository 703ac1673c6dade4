// Incremental history search and completion listing, side by side with GNU readline.
// Readline runs in this process on a real pseudo-terminal (its input and output on the
// terminal side, the keys typed and its output drained on the controlling side); the
// quenlo side walks the same keys through its commands and turns every drawn line and
// printed line into text, without a terminal.
// The program ends with the ratios (quenlo / readline; below 1 is faster) and the bytes
// of one page of a listing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <readline/history.h>
#include <readline/readline.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "command/completion_commands.hpp"
#include "command/history_search.hpp"
#include "editor.hpp"
#include "platform/utf8.hpp"
#include "ratio_reporter.hpp"

namespace {

using namespace quenlo;

constexpr int kLines = 100000;
constexpr int kCandidates = 100000;

// Shell-like lines; only the oldest contains "deploy", so its first key scans them all.
std::vector<std::string> historySample() {
  std::vector<std::string> lines;  // oldest first
  lines.emplace_back("deploy --target=prod");
  for (int i = 1; i < kLines; ++i) lines.push_back("git commit -m 'change " + std::to_string(i) + "'");
  return lines;
}
const char* const kSearchKeys = "\x12" "deploy ";  // ctrl-r and seven characters: eight keys

std::string candidateName(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "cand%05d", i);
  return buf;
}

// ---- quenlo: the commands walked over the keys, each effect turned into text ----

struct EngineContext {
  Prefs preferences;
  std::vector<Completion> candidates;
  KillRing ring;
  // A fresh line editor whose completer offers the candidates for the word before the cursor.
  LineEditor editor() {
    return LineEditor(preferences, Layout{80, 24}, History{}, ring,
                      [this](std::string_view left, std::string_view) -> CompletionResult {
                        return {std::string(left.substr(0, left.size() < 4 ? left.size() : 4)), candidates};
                      });
  }
};

// Bytes of what the effects show: drawn lines as UTF-8, printed lines with their line ends.
struct Drawn {
  std::size_t bytes = 0;
  std::size_t printed = 0;
  void operator()(const Effect& e) {
    if (const auto* lc = std::get_if<LineChange>(&e)) {
      const auto [before, after] = lc->lineChars(Graphemes{});
      bytes += platform::toUtf8(graphemesToString(before)).size() + platform::toUtf8(graphemesToString(after)).size();
    } else if (const auto* p = std::get_if<PrintLines>(&e)) {
      for (const auto& l : p->lines) printed += l.size() + 1;
    }
  }
};

std::deque<Key> keysOf(const char* bytes) {
  std::deque<Key> keys;
  for (const char* p = bytes; *p; ++p) keys.push_back(simpleChar(static_cast<unsigned char>(*p)));
  return keys;
}

void BM_Search_Quenlo(benchmark::State& state) {
  // Newest first.
  const auto& sample = historySample();
  const History stored = History::fromLines(std::vector<std::string>(sample.rbegin(), sample.rend()), std::nullopt);
  const auto program = keyCommand(searchHistory())(emptyIM);
  for (auto _ : state) {
    EngineContext base;
    LineEditor ctx = base.editor();
    ctx.histLog = histLog(stored);
    std::deque<Key> keys = keysOf(kSearchKeys);
    Drawn drawn;
    auto result = runWithKeys(ctx, program, keys, drawn, [](const Key&) {});
    benchmark::DoNotOptimize(result);
    if (!keys.empty() || drawn.bytes == 0) state.SkipWithError("the search did not take the keys");
  }
  state.counters["per_key_us"] =
      benchmark::Counter(8, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
}

EngineContext& completionBase() {
  static EngineContext base = [] {
    EngineContext b;
    for (int i = 0; i < kCandidates; ++i) b.candidates.push_back(Completion{candidateName(i), candidateName(i), true});
    return b;
  }();
  return base;
}

std::size_t gQuenloPageBytes = 0;

void BM_TabToQuestion_Quenlo(benchmark::State& state) {
  EngineContext& base = completionBase();
  const auto program = keyCommand(completionCmd(simpleChar(U'\t')))(InsertMode{
      detail::reverse(stringToGraphemes(U"cand")), Graphemes{}});
  for (auto _ : state) {
    LineEditor ctx = base.editor();
    std::deque<Key> keys = keysOf("\t");
    Drawn drawn;
    auto result = runWithKeys(ctx, program, keys, drawn, [](const Key&) {});
    benchmark::DoNotOptimize(result);
  }
  // One page after y, for the byte count.
  LineEditor ctx = base.editor();
  std::deque<Key> keys = keysOf("\ty");
  Drawn drawn;
  runWithKeys(ctx, program, keys, drawn, [](const Key&) {});
  gQuenloPageBytes = drawn.printed;
}

void BM_MenuNext_Quenlo(benchmark::State& state) {
  EngineContext& base = completionBase();
  base.preferences.completionType = CompletionType::MenuCompletion;
  const auto program = keyCommand(completionCmd(simpleChar(U'\t')))(InsertMode{
      detail::reverse(stringToGraphemes(U"cand")), Graphemes{}});
  const std::int64_t presses = state.range(0);
  for (auto _ : state) {
    LineEditor ctx = base.editor();
    std::deque<Key> keys(static_cast<std::size_t>(presses), simpleChar(U'\t'));
    Drawn drawn;
    auto result = runWithKeys(ctx, program, keys, drawn, [](const Key&) {});
    benchmark::DoNotOptimize(result);
  }
  base.preferences.completionType = CompletionType::ListCompletion;
}

// ---- readline on a pseudo-terminal ----

class ReadlinePty {
 public:
  ReadlinePty() {
    struct winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) std::abort();
    ::setenv("TERM", "xterm", 1);
    in_ = ::fdopen(slave_, "r");
    out_ = ::fdopen(::dup(slave_), "w");
    rl_instream = in_;
    rl_outstream = out_;
    rl_catch_signals = 0;
    rl_catch_sigwinch = 0;
    rl_variable_bind("bell-style", "none");
    drainer_ = std::thread([this] { drain(); });
  }
  ~ReadlinePty() {
    stop_ = true;
    drainer_.join();
  }

  // Types the bytes and lets readline handle them, as many calls as it takes: a call
  // may read further bytes itself (the answer to a question, the pager's keys).
  void type(const char* bytes) {
    const std::size_t n = std::strlen(bytes);
    if (::write(master_, bytes, n) != static_cast<ssize_t>(n)) std::abort();
    for (;;) {
      int pending = 0;
      if (::ioctl(slave_, FIONREAD, &pending) != 0 || pending == 0) return;
      rl_callback_read_char();
    }
  }

  std::size_t outputBytes() {
    fflush(out_);
    settle();
    return bytes_.load();
  }
  void settle() {
    for (;;) {
      const std::size_t before = bytes_.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (bytes_.load() == before) return;
    }
  }

 private:
  void drain() {
    char buf[65536];
    while (!stop_) {
      struct pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      const ssize_t got = ::read(master_, buf, sizeof buf);
      if (got > 0) bytes_ += static_cast<std::size_t>(got);
    }
  }
  int master_ = -1, slave_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  std::thread drainer_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> bytes_{0};
};

ReadlinePty& readlinePty() {
  static ReadlinePty pty;
  return pty;
}

void lineHandler(char* line) { std::free(line); }

char* candidateGenerator(const char*, int state) {
  static int next = 0;
  if (state == 0) next = 0;
  if (next >= kCandidates) return nullptr;
  return ::strdup(candidateName(next++).c_str());
}

char** attemptCompletion(const char* text, int, int) {
  rl_attempted_completion_over = 1;
  return rl_completion_matches(text, candidateGenerator);
}

void BM_Search_Readline(benchmark::State& state) {
  ReadlinePty& pty = readlinePty();
  clear_history();
  for (const auto& l : historySample()) add_history(l.c_str());
  rl_callback_handler_install("> ", lineHandler);
  for (auto _ : state) {
    pty.type(kSearchKeys);
    state.PauseTiming();
    pty.type("\x07\x15\r");  // leave the search, empty the line, end it
    rl_callback_handler_install("> ", lineHandler);
    state.ResumeTiming();
  }
  rl_callback_handler_remove();
  clear_history();
  state.counters["per_key_us"] =
      benchmark::Counter(8, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
}

std::size_t gReadlinePageBytes = 0;

void BM_TabToQuestion_Readline(benchmark::State& state) {
  ReadlinePty& pty = readlinePty();
  rl_attempted_completion_function = attemptCompletion;
  rl_variable_bind("page-completions", "on");
  rl_variable_bind("show-all-if-ambiguous", "on");  // list at the first press, as quenlo does
  rl_callback_handler_install("> ", lineHandler);
  for (auto _ : state) {
    // The question is shown and answered inside the call that handles Tab, so the time
    // is Tab to the question plus reading the answer n.
    pty.type("cand\tn");
    state.PauseTiming();
    pty.type("\x15\r");
    rl_callback_handler_install("> ", lineHandler);
    state.ResumeTiming();
  }
  // One page after y: everything written from y to the pager's prompt, left with q.
  const std::size_t before = pty.outputBytes();
  pty.type("cand\tyq");
  gReadlinePageBytes = pty.outputBytes() - before;
  pty.type("\x15\r");
  rl_callback_handler_remove();
  rl_attempted_completion_function = nullptr;
}

void BM_MenuNext_Readline(benchmark::State& state) {
  ReadlinePty& pty = readlinePty();
  rl_attempted_completion_function = attemptCompletion;
  rl_bind_key('\t', rl_menu_complete);
  rl_callback_handler_install("> ", lineHandler);
  const std::string presses(static_cast<std::size_t>(state.range(0)), '\t');
  const std::string typed = "cand" + presses;
  for (auto _ : state) {
    pty.type(typed.c_str());
    state.PauseTiming();
    pty.type("\x15\r");
    rl_callback_handler_install("> ", lineHandler);
    state.ResumeTiming();
  }
  rl_callback_handler_remove();
  rl_bind_key('\t', rl_complete);
  rl_attempted_completion_function = nullptr;
}

BENCHMARK(BM_Search_Quenlo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_Readline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabToQuestion_Quenlo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabToQuestion_Readline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuNext_Quenlo)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuNext_Readline)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratios (quenlo / readline, same run):\n");
  reporter.printRatio("ctrl-r search, 8 keys over 10^5 lines", "BM_Search_Quenlo", "BM_Search_Readline");
  reporter.printRatio("Tab to the question, 10^5 candidates", "BM_TabToQuestion_Quenlo", "BM_TabToQuestion_Readline");
  reporter.printRatio("menu completion, first press", "BM_MenuNext_Quenlo/1", "BM_MenuNext_Readline/1");
  reporter.printRatio("menu completion, ten presses", "BM_MenuNext_Quenlo/10", "BM_MenuNext_Readline/10");
  std::printf("\nbytes of one page of the listing: quenlo %zu, readline %zu\n", gQuenloPageBytes, gReadlinePageBytes);
  benchmark::Shutdown();
  return 0;
}
