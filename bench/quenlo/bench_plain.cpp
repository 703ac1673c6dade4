// The plain renderer under a paste of 10^5 characters arriving as one burst (one key
// event), beside the same insertions without the loop and the drawing; and a run of the
// input context with a 10^5-line history file, beside reading and writing that file
// directly. Ends with the ratios (below 1 is faster).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <fstream>

#include "backend/plain_renderer.hpp"
#include "command_loop.hpp"
#include "edit_primitives.hpp"
#include "editor.hpp"
#include "input_context.hpp"
#include "ratio_reporter.hpp"

namespace {

using namespace quenlo;

using Out = std::optional<std::u32string>;

// Number of characters in the burst; the key list holds this many letters plus one closing
// newline.
constexpr int kPaste = 100000;

// Declared ahead because the commands built inside the map must wait on that same map again.
KeyCommand<InsertMode, Out> typingMap();

Command<InsertMode, Out> waitAgain() {
  // typingMap is called only when this command runs, after the static map has been built, so the
  // map can refer to itself without recursing while it is built.
  return [](const InsertMode& s) { return keyCommand(typingMap())(s); };
}

// Built once, as a host's key map is; commands wait on it again through waitAgain.
KeyCommand<InsertMode, Out> typingMap() {
  using Cmd = Command<InsertMode, Out>;
  // Built on the first call; every later call, including the one each inserted character makes
  // through waitAgain, returns this same map.
  static const KeyCommand<InsertMode, Out> km = choiceCmd<Cmd>({
      useChar([](char32_t c) {
        // A character inserts itself and hands control back to the map, so N characters chain N
        // insertions before the newline finishes.
        return Cmd(andThen(change<InsertMode>([c](const InsertMode& s) { return insertChar(c, s); }), waitAgain()));
      }),
      useKey(simpleChar(U'\n'), Cmd([](const InsertMode& s) { return finish(s); })),
  });
  return km;
}

void BM_PasteBurst(benchmark::State& state) {
  std::vector<Key> keys;
  // Letters cycle through the alphabet: key i is 'a' + i % 26, so i = 26 gives 'a' again.
  for (int i = 0; i < kPaste; ++i) keys.push_back(simpleChar(U'a' + static_cast<char32_t>(i % 26)));
  keys.push_back(simpleChar(U'\n'));
  std::size_t bytes = 0, writes = 0;
  // A terminal whose one event is the whole paste, drawn by the plain renderer.
  struct PasteTerm final : TermOps {
    // Held by reference; the key vector lives in the enclosing benchmark and outlasts ops.
    const std::vector<Key>& keys;
    RendererMaker renderer;
    PasteTerm(const std::vector<Key>& k, RendererMaker r) : keys(k), renderer(std::move(r)) {}
    Layout getLayout() const override { return Layout{80, 24}; }
    void withGetEvent(const Prefs&, const std::function<void(const std::function<Event()>&)>& body) const override {
      // Each request for an event gets the whole paste as a single KeyInput.
      body([this]() -> Event { return KeyInput{keys}; });
    }
    std::unique_ptr<Renderer> newRenderer(const Layout& layout) const override { return renderer(layout); }
    void saveUnusedKeys(std::vector<Key>) const override {}
    std::function<void(std::string)> externalPrint() const override {
      return [](std::string) {};
    }
  };
  // Every renderer write adds to the two counters, showing how much output the burst produced.
  const PasteTerm ops(keys, dumbRenderer([&](const std::string& t) {
                        bytes += t.size();
                        ++writes;
                      }));
  const Graphemes prompt = stringToGraphemes(U"> ");
  for (auto _ : state) {
    // Reset each iteration, so the counters report the last iteration alone.
    bytes = writes = 0;
    const Prefs prefs;
    KillRing ring;
    // A fresh editor each iteration starts from an empty line and empty history.
    LineEditor m(prefs, Layout{80, 24}, History{}, ring, noCompletion);
    benchmark::DoNotOptimize(runCommandLoop(m, ops, prompt, typingMap(), emptyIM));
  }
  state.counters["bytes_written"] = static_cast<double>(bytes);
  state.counters["writes"] = static_cast<double>(writes);
}
BENCHMARK(BM_PasteBurst)->Unit(benchmark::kMillisecond);

void BM_PasteInsertionsOnly(benchmark::State& state) {
  for (auto _ : state) {
    InsertMode s = emptyIM;
    // The same insertions with no command loop or renderer; this is the denominator of the first
    // ratio.
    for (int i = 0; i < kPaste; ++i) s = insertChar(U'a' + static_cast<char32_t>(i % 26), s);
    benchmark::DoNotOptimize(toResult(s));
  }
}
BENCHMARK(BM_PasteInsertionsOnly)->Unit(benchmark::kMillisecond);

struct HistoryFiles {
  // The process id in the name keeps separate runs from sharing one file.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quenlo_bench_plain_" + std::to_string(::getpid()));
  std::string path = (dir / "history").string();
  HistoryFiles() {
    std::filesystem::create_directories(dir);
    std::ofstream out(path);
    // 10^5 lines are written once, when the object is constructed.
    for (int i = 0; i < 100000; ++i) out << "make -j3 test && ./run " << i << "\n";
  }
  ~HistoryFiles() { std::filesystem::remove_all(dir); }
};

HistoryFiles& files() {
  // Function-local static: the file is built on first use by either history benchmark and removed
  // at program exit.
  static HistoryFiles f;
  return f;
}

void BM_RunInputTWithHistory(benchmark::State& state) {
  Settings s;
  s.historyFile = files().path;
  Prefs p;
  p.maxHistorySize = std::nullopt;
  for (auto _ : state) {
    runInputTBehaviorWithPrefs(useFileHandle(platform::stdinHandle()), p, s,
                               [](detail::InputContext& c) { benchmark::DoNotOptimize(getHistory(c).size()); });
  }
}
BENCHMARK(BM_RunInputTWithHistory)->Unit(benchmark::kMillisecond);

void BM_ReadWriteHistoryOnly(benchmark::State& state) {
  for (auto _ : state) {
    // Baseline for the second ratio: the same file read and written back with what was read, so
    // each iteration sees identical contents.
    History h = readHistory(files().path);
    writeHistory(files().path, h);
  }
}
BENCHMARK(BM_ReadWriteHistoryOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Each entry names a ratio, its numerator benchmark and its denominator benchmark.
  return bench::runWithRatios(
      argc, argv, "ratios (same run):",
      {{"paste burst through loop+renderer / insertions only", "BM_PasteBurst", "BM_PasteInsertionsOnly"},
       {"runInputT with 10^5-line history / read+write only", "BM_RunInputTWithHistory", "BM_ReadWriteHistoryOnly"}});
}
