#pragma once
// A small line editor for walking commands without a terminal: preferences and layout
// set by the test, a scripted completer, an empty history (or past lines the test
// sets) and a kill ring. The walk records the effects as short texts.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "command.hpp"
#include "command/undo.hpp"
#include "completion.hpp"
#include "editor.hpp"
#include "line_fixtures.hpp"
#include "line_state.hpp"
#include "platform/utf8.hpp"
#include "prefs.hpp"
#include "term.hpp"

namespace quenlo::testing {

struct ScriptedContext {
  Prefs preferences;
  Layout size{80, 24};
  CompletionFunc completer = noCompletion;
  std::vector<std::pair<std::string, std::string>> asked;
  KillRing ring;

  ScriptedContext() = default;
  ScriptedContext(const ScriptedContext&) = delete;
  ScriptedContext& operator=(const ScriptedContext&) = delete;

  // The editor the commands run on, made at its first use with the size then set; it
  // reads the preferences and the completer above as they are when it runs.
  LineEditor& editor() {
    if (!editor_) {
      editor_ = std::make_unique<LineEditor>(preferences, size, History{}, ring,
                                             [this](std::string_view left, std::string_view right) {
                                               asked.emplace_back(std::string(left), std::string(right));
                                               return completer(left, right);
                                             });
    }
    return *editor_;
  }

  // Puts the lines (nearest first) behind the line being edited, as Up reaches them.
  void setPastLines(const std::vector<std::string>& nearestFirst) {
    platform::PList<Graphemes> past;
    for (auto it = nearestFirst.rbegin(); it != nearestFirst.rend(); ++it) {
      past = past.cons(stringToGraphemes(platform::decodeUtf8(*it)));
    }
    editor().histLog = HistLog{past, {}};
  }

 private:
  std::unique_ptr<LineEditor> editor_;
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
template <class A, class Show>
Walked walkIn(ScriptedContext& ctx, const CmdM<A>& program, const std::vector<Key>& keys, Show showResult) {
  Walked run;
  run.left.assign(keys.begin(), keys.end());
  auto result = runWithKeys(
      ctx.editor(), program, run.left, [&](const Effect& e) { run.shown.push_back(describe(e)); },
      [&](const Key&) { run.shown.emplace_back("unbound"); });
  if (result) run.result = showResult(*result);
  return run;
}

}  // namespace quenlo::testing
