#pragma once
// A small line-editor context for walking commands without a terminal: fixed
// preferences and layout, a scripted completer, and an undo state above them. The
// walk records the effects as short texts.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "command.hpp"
#include "command/undo.hpp"
#include "completion.hpp"
#include "layers.hpp"
#include "line_fixtures.hpp"
#include "prefs.hpp"
#include "term.hpp"

namespace quenlo::testing {

struct ScriptedContext : CommandMonad {
  Prefs preferences;
  Layout size{80, 24};
  CompletionFunc completer = noCompletion;
  std::vector<std::pair<std::string, std::string>> asked;

  Prefs prefs() const override { return preferences; }
  Layout layout() const override { return size; }
  CompletionResult runCompletion(const std::pair<std::string, std::string>& around) override {
    asked.push_back(around);
    return completer(around.first, around.second);
  }
};

// "line before|after" for a line change (no prompt), "print a|b" for printed lines
// joined by '|', "bell", "clear".
inline std::string describe(const Effect& e) {
  if (const auto* lc = std::get_if<LineChange>(&e)) {
    const auto [before, after] = lc->lineChars(Graphemes{});
    return "line " + text(before) + "|" + text(after);
  }
  if (const auto* p = std::get_if<PrintLines>(&e)) {
    std::string out = "print ";
    for (std::size_t i = 0; i < p->lines.size(); ++i) out += (i ? "|" : "") + p->lines[i];
    return out;
  }
  return std::holds_alternative<ClearScreen>(e) ? "clear" : "bell";
}

struct Walked {
  std::vector<std::string> shown;  // effects, and "unbound" for each key no map took
  std::deque<Key> left;
  std::optional<std::string> result;
};

inline std::vector<Key> typed(std::u32string_view text) {
  std::vector<Key> keys;
  for (char32_t c : text) keys.push_back(simpleChar(c));
  return keys;
}

// Walks the program over the keys in ctx; the result is shown with showResult.
template <class Ctx, class M, class A, class Show>
Walked walkIn(Ctx& ctx, const CmdM<M, A>& program, const std::vector<Key>& keys, Show showResult) {
  Walked run;
  run.left.assign(keys.begin(), keys.end());
  auto result = runWithKeys(
      ctx, program, run.left, [&](const Effect& e) { run.shown.push_back(describe(e)); },
      [&](const Key&) { run.shown.emplace_back("unbound"); });
  if (result) run.result = showResult(*result);
  return run;
}

}  // namespace quenlo::testing
