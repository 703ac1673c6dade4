#pragma once
// The input context a host's interactive code runs in: the run-term obtained from a
// Behavior, the history cell, the kill-ring cell, the preferences and the Settings,
// set up by the run operations and taken down on every exit.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "command/history_commands.hpp"
#include "command/kill_ring.hpp"
#include "history.hpp"
#include "layers.hpp"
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

using SettingsLayer = ReaderLayer<Settings, BaseContext>;
using PrefsLayer = ReaderLayer<Prefs, SettingsLayer>;
using KillRingLayer = ReaderLayer<Ref<KillRing>, PrefsLayer>;
using HistoryLayer = ReaderLayer<Ref<History>, KillRingLayer>;
using RunTermLayer = ReaderLayer<RunTerm, HistoryLayer>;

// The five values of a running input context, outermost first: run-term, history
// cell, kill-ring cell, preferences, settings. ask, get and put reach them by type.
class InputContext {
 public:
  InputContext(RunTerm rt, Ref<History> history, Ref<KillRing> killRing, Prefs prefs, Settings settings);
  InputContext(const InputContext&) = delete;
  InputContext& operator=(const InputContext&) = delete;

  RunTermLayer& below() const { return *runTerm_; }
  const RunTerm& runTerm() const { return runTerm_->environment(); }
  const Ref<History>& historyCell() const { return history_->environment(); }
  const Ref<KillRing>& killRingCell() const { return killRing_->environment(); }
  const Prefs& prefs() const { return prefs_->environment(); }
  const Settings& settings() const { return settings_->environment(); }

 private:
  std::unique_ptr<BaseContext> base_;
  std::unique_ptr<SettingsLayer> settings_;
  std::unique_ptr<PrefsLayer> prefs_;
  std::unique_ptr<KillRingLayer> killRing_;
  std::unique_ptr<HistoryLayer> history_;
  std::unique_ptr<RunTermLayer> runTerm_;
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
    detail::InputContext context(rt, std::move(history), Ref<KillRing>(KillRing{}), prefs, settings);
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

// Inside a running context.
template <class M>
  requires MonadReader<M, RunTerm>
bool haveTerminalUI(M& m) {
  return isTerminalStyle(ask<RunTerm>(m));
}
template <class M>
  requires MonadState<M, History>
History getHistory(M& m) {
  return get<History>(m);
}
template <class M>
  requires MonadState<M, History>
void putHistory(M& m, History h) {
  put<History>(m, std::move(h));
}
template <class M, class F>
  requires MonadState<M, History>
void modifyHistory(M& m, F&& f) {
  modify<History>(m, std::forward<F>(f));
}

}  // namespace quenlo
