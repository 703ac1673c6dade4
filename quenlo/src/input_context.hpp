#pragma once
// The input context a host's interactive code runs in: the run-term obtained from a
// Behavior, the history cell, the kill ring, the preferences and the Settings, set up
// by the run operations and taken down on every exit.
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "command/history_commands.hpp"
#include "command/kill_ring.hpp"
#include "editor.hpp"
#include "history.hpp"
#include "ref.hpp"
#include "platform/handle.hpp"
#include "prefs.hpp"
#include "quenlo/behavior.hpp"
#include "quenlo/quenlo.hpp"
#include "term.hpp"

namespace quenlo {

// How a run obtains its run-term; performed when a run starts, once per run.
struct Behavior::Action {
  std::function<RunTerm()> obtain;
};

// The state of a running input context. Each line read edits through a LineEditor
// that shares the preferences and the kill ring with it.
class InputT::Context {
 public:
  Context(RunTerm rt, Ref<History> cell, Prefs chosen, Settings given)
      : runTerm(std::move(rt)), history(std::move(cell)), prefs(std::move(chosen)), settings(std::move(given)) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const RunTerm runTerm;
  const Ref<History> history;  // the cell written back to the history file at the end
  KillRing killRing;
  const Prefs prefs;
  const Settings settings;
};

namespace detail {
using InputContext = InputT::Context;

// A whole run whose action gets the running context itself; prefs absent means: the
// preferences file in terminal style, the defaults in file style.
void runInputContext(const Behavior& behavior, const std::optional<Prefs>& prefs, const Settings& settings,
                     const std::function<void(InputContext&)>& action);
}  // namespace detail

// Runs action(context) with a kill ring and the history of settings' file (capped by
// prefs), writing the history back on every exit.
template <class F>
auto execInputT(const Prefs& prefs, const Settings& settings, const RunTerm& rt, F&& action) {
  return runHistoryFromFile(settings.historyFile, prefs.maxHistorySize, [&](Ref<History> history) {
    detail::InputContext context(rt, std::move(history), prefs, settings);
    return action(context);
  });
}

// The library's own runs, whose action receives the running context (the host's
// receive an InputT).
namespace detail {
template <class F>
void runContextWith(const Behavior& behavior, const std::optional<Prefs>& prefs, const Settings& settings,
                    F& action) {
  runInputContext(behavior, prefs, settings, [&](InputContext& c) { action(c); });
}
}  // namespace detail

template <std::invocable<detail::InputContext&> F>
void runInputTBehavior(const Behavior& behavior, const Settings& settings, F&& action) {
  detail::runContextWith(behavior, std::nullopt, settings, action);
}
template <std::invocable<detail::InputContext&> F>
void runInputTBehaviorWithPrefs(const Behavior& behavior, const Prefs& prefs, const Settings& settings, F&& action) {
  detail::runContextWith(behavior, prefs, settings, action);
}

// The preferences file ".quenlo" in the home folder; the defaults when there is no home
// folder (or it is empty) or the file cannot be read.
Prefs readPrefsFromHome();

// A fresh line editor for one line read in the context, with the given layout.
inline LineEditor lineEditor(detail::InputContext& context, Layout layout) {
  return LineEditor(context.prefs, layout, context.history.read(), context.killRing, context.settings.complete);
}

// Inside a running context.
inline bool haveTerminalUI(const detail::InputContext& c) { return isTerminalStyle(c.runTerm); }
inline History getHistory(const detail::InputContext& c) { return c.history.read(); }
inline void putHistory(detail::InputContext& c, History h) { c.history.write(std::move(h)); }
template <class F>
void modifyHistory(detail::InputContext& c, F&& f) {
  c.history.write(std::forward<F>(f)(c.history.read()));
}

}  // namespace quenlo
