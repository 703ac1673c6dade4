#pragma once
// The input context a host's interactive code runs in: the run-term obtained from a
// Behavior, the history cell, the kill ring, the preferences and the Settings, set up
// by the run operations and taken down on every exit.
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
#include "quenlo/quenlo.hpp"
#include "term.hpp"

namespace quenlo {

// How a run obtains its run-term; nothing is done until a run starts, once per run.
struct Behavior {
  std::function<RunTerm()> action;
};

Behavior defaultBehavior();
Behavior preferTerm();
// Plain reading from the caller's handle, which stays open.
Behavior useFileHandle(platform::Handle h);
// Plain reading from the file at path, opened when the run starts and closed at its end.
Behavior useFile(std::string path);

inline Settings setComplete(CompletionFunc f, Settings s) {
  s.complete = std::move(f);
  return s;
}

namespace detail {

// The state of a running input context. Each line read edits through a LineEditor
// that shares the preferences and the kill ring with it.
class InputContext {
 public:
  InputContext(RunTerm rt, Ref<History> cell, Prefs chosen, Settings given)
      : runTerm(std::move(rt)), history(std::move(cell)), prefs(std::move(chosen)), settings(std::move(given)) {}
  InputContext(const InputContext&) = delete;
  InputContext& operator=(const InputContext&) = delete;

  const RunTerm runTerm;
  const Ref<History> history;  // the cell written back to the history file at the end
  KillRing killRing;
  const Prefs prefs;
  const Settings settings;
};

// A whole run; prefs absent means: the preferences file in terminal style, the
// defaults in file style.
void runInputTBehaviorErased(const Behavior& behavior, const std::optional<Prefs>& prefs, const Settings& settings,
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

// The run operations; the action receives the running context.
namespace detail {
template <class F>
auto runWith(const Behavior& behavior, const std::optional<Prefs>& prefs, const Settings& settings, F&& action) {
  using R = std::invoke_result_t<F&, InputContext&>;
  if constexpr (std::is_void_v<R>) {
    runInputTBehaviorErased(behavior, prefs, settings, [&](InputContext& c) { action(c); });
  } else {
    std::optional<R> out;
    runInputTBehaviorErased(behavior, prefs, settings, [&](InputContext& c) { out.emplace(action(c)); });
    return std::move(*out);
  }
}
}  // namespace detail

template <class F>
auto runInputTBehavior(const Behavior& behavior, const Settings& settings, F&& action) {
  return detail::runWith(behavior, std::nullopt, settings, action);
}
template <class F>
auto runInputTBehaviorWithPrefs(const Behavior& behavior, const Prefs& prefs, const Settings& settings, F&& action) {
  return detail::runWith(behavior, prefs, settings, action);
}
template <class F>
auto runInputTWithPrefs(const Prefs& prefs, const Settings& settings, F&& action) {
  return detail::runWith(defaultBehavior(), prefs, settings, action);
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
