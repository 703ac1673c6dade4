// Vi motions and operators on a line of 10^5 graphemes beside the same keys on a line
// of 10, in one run. The cursor stands in the middle of the long line and each key
// moves it a few graphemes, so the ratios show whether a motion costs by the distance
// it moves or by the length of the line. 'c$' moves to the end of the line: its cost
// follows the half line it takes.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

#include "editor.hpp"
#include "ratio_reporter.hpp"
#include "vi/vi_commands.hpp"

namespace {

using namespace quenlo;

// A unit of 8 graphemes: a word, a brace pair around a word, a letter to search for.
constexpr std::u32string_view kUnit = U"ab(cd)x ";
constexpr std::size_t kLong = 100000;
constexpr std::size_t kShort = 10;

// The line of n graphemes with the command-mode cursor on grapheme `offset` of the
// unit in the middle of the line.
CommandMode lineOf(std::size_t n, std::size_t offset) {
  std::u32string text;
  while (text.size() < n) text += kUnit;
  text.resize(n);
  const std::size_t middle = (n / 2) / kUnit.size() * kUnit.size();
  const std::size_t at = middle + offset;
  std::vector<Grapheme> before, after;
  for (std::size_t i = 0; i < text.size(); ++i) (i < at ? before : after).push_back(baseGrapheme(text[i]));
  Graphemes left;
  for (const Grapheme& g : before) left = left.cons(g);
  Graphemes right = Graphemes::fromRange(after.begin() + 1, after.end());
  return CMode{left, after.front(), right};
}

void runKeys(benchmark::State& state, std::size_t n, std::size_t offset, std::u32string_view keys) {
  const CommandMode line = lineOf(n, offset);
  std::deque<Key> typed;
  for (char32_t c : keys) typed.push_back(simpleChar(c));
  const Prefs prefs;
  for (auto _ : state) {
    KillRing ring;
    LineEditor editor(prefs, Layout{80, 24}, History{}, ring, noCompletion);
    std::deque<Key> queue = typed;
    auto result = runWithKeys(
        editor, vi::viCommandActions(line), queue, [](const Effect&) {}, [](const Key&) {});
    benchmark::DoNotOptimize(result);
  }
}

struct Case {
  const char* name;
  std::size_t offset;
  std::u32string_view keys;
};
const Case kCases[] = {
    {"w", 0, U"w"}, {"e", 0, U"e"}, {"fx", 0, U"fx"}, {"%", 2, U"%"}, {"dw", 0, U"dw"}, {"c$", 0, U"c$"},
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Ratio> ratios;
  for (const Case& c : kCases) {
    const std::string base = std::string("BM_Vi_") + c.name + "/";
    for (std::size_t n : {kShort, kLong}) {
      benchmark::RegisterBenchmark((base + std::to_string(n)).c_str(),
                                   [c, n](benchmark::State& s) { runKeys(s, n, c.offset, c.keys); })
          ->Unit(benchmark::kMicrosecond);
    }
    ratios.push_back({std::string("'") + c.name + "'", base + std::to_string(kLong), base + std::to_string(kShort)});
  }
  return bench::runWithRatios(argc, argv, "time on a line of 10^5 graphemes / time on a line of 10:", ratios);
}
