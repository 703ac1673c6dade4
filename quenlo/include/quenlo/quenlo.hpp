#pragma once
// The line editor as a host program sees it: an input context opened with runInputT
// (or one of its variants, which choose the back end or the preferences), and the
// reads, output, history access, interrupt handling and external print it offers.
// Text in and out is UTF-8; an absent result means the end of input.
//
//   quenlo::runInputT(quenlo::defaultSettings(), [](quenlo::InputT& in) {
//     while (auto line = in.getInputLine("> ")) in.outputStrLn(*line);
//   });
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "quenlo/behavior.hpp"
#include "quenlo/completion.hpp"
#include "quenlo/history.hpp"
#include "quenlo/interrupt.hpp"
#include "quenlo/prefs.hpp"

#pragma GCC visibility push(default)
namespace quenlo {

struct Settings {
  CompletionFunc complete = completeFilename;
  std::optional<std::string> historyFile;
  bool autoAddHistory = true;
};

// File-name completion, no history file, lines added to the history.
Settings defaultSettings();

// The settings with another completer.
inline Settings setComplete(CompletionFunc f, Settings settings) {
  settings.complete = std::move(f);
  return settings;
}

// The operations of one open input context. It is handed to the body of runInputT and
// must be used only on the thread that runs that body.
class InputT {
 public:
  class Context;  // the running context (back end, preferences, history, kill ring), defined by the library
  explicit InputT(Context& context) : context_(&context) {}

  // The line typed after the prompt; nothing at the end of input.
  std::optional<std::string> getInputLine(std::string_view prompt);
  // The same, starting from left|right with the cursor between them.
  std::optional<std::string> getInputLineWithInitial(std::string_view prompt,
                                                     const std::pair<std::string, std::string>& initial);
  // One printable character (UTF-8), or nothing at the end of input.
  std::optional<std::string> getInputChar(std::string_view prompt);
  // A line that is not shown; each typed character shows as `mask` when one is given.
  std::optional<std::string> getPassword(std::optional<char32_t> mask, std::string_view prompt);
  // Waits for one key: false at the end of input.
  bool waitForAnyKey(std::string_view prompt);

  void outputStr(std::string_view text);
  void outputStrLn(std::string_view text);

  // Runs action with the interrupt key raising Interrupt in this thread.
  template <class F>
  std::invoke_result_t<F&> withInterrupt(F&& action) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
      withInterruptErased([&] { action(); });
    } else {
      std::optional<R> out;
      withInterruptErased([&] { out.emplace(action()); });
      return std::move(*out);
    }
  }

  // A print function any thread may call: the text appears above the line being
  // edited (and at once when the input is not a terminal).
  std::function<void(std::string)> getExternalPrint();

  // True when lines are edited on a terminal, false when they are read plainly.
  bool haveTerminalUI() const;

  // The context's history: read from the settings' history file when the run starts,
  // written back to it when the run ends. Accepted lines are added to it through
  // modifyHistory (when the settings say so).
  History getHistory() const;
  void putHistory(History history);
  // Stores f(the history); a plain read followed by a write.
  template <class F>
  void modifyHistory(F&& f) {
    putHistory(std::forward<F>(f)(getHistory()));
  }

 private:
  void withInterruptErased(const std::function<void()>& action);
  Context* context_;
};

namespace detail {
// A whole run; without prefs, the preferences file is read in terminal style and the
// defaults are used in file style.
void runInputTErased(const Behavior& behavior, const std::optional<Prefs>& prefs, const Settings& settings,
                     const std::function<void(InputT&)>& body);

// body's result through a run that only takes actions without one.
template <class F, class Run>
std::invoke_result_t<F&, InputT&> keepResult(F& body, Run&& run) {
  using R = std::invoke_result_t<F&, InputT&>;
  if constexpr (std::is_void_v<R>) {
    run([&](InputT& in) { body(in); });
  } else {
    std::optional<R> out;
    run([&](InputT& in) { out.emplace(body(in)); });
    return std::move(*out);
  }
}

template <class F>
std::invoke_result_t<F&, InputT&> runInputTWith(const Behavior& behavior, const std::optional<Prefs>& prefs,
                                                const Settings& settings, F& body) {
  return keepResult(body, [&](const std::function<void(InputT&)>& erased) {
    runInputTErased(behavior, prefs, settings, erased);
  });
}
}  // namespace detail

// Opens an input context, runs body in it and closes it, on every exit: the terminal
// is restored and the history file (when named) written. The back end is chosen by
// defaultBehavior; on a terminal the preferences come from "~/.quenlo", otherwise they
// are the defaults.
template <std::invocable<InputT&> F>
std::invoke_result_t<F&, InputT&> runInputT(const Settings& settings, F&& body) {
  return detail::runInputTWith(defaultBehavior(), std::nullopt, settings, body);
}

// The same with the given preferences; no preferences file is read.
template <std::invocable<InputT&> F>
std::invoke_result_t<F&, InputT&> runInputTWithPrefs(const Prefs& prefs, const Settings& settings, F&& body) {
  return detail::runInputTWith(defaultBehavior(), prefs, settings, body);
}

// The same with the back end chosen by behavior.
template <std::invocable<InputT&> F>
std::invoke_result_t<F&, InputT&> runInputTBehavior(const Behavior& behavior, const Settings& settings, F&& body) {
  return detail::runInputTWith(behavior, std::nullopt, settings, body);
}

template <std::invocable<InputT&> F>
std::invoke_result_t<F&, InputT&> runInputTBehaviorWithPrefs(const Behavior& behavior, const Prefs& prefs,
                                                             const Settings& settings, F&& body) {
  return detail::runInputTWith(behavior, prefs, settings, body);
}

// The action's result, or the handler's when the action raised Interrupt. Other
// exceptions pass, and so does an Interrupt raised by the handler.
template <class Handler, class F>
std::invoke_result_t<F&> handleInterrupt(Handler&& handler, F&& action) {
  bool interrupted = false;
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    try {
      action();
    } catch (const Interrupt&) {
      interrupted = true;
    }
    if (interrupted) handler();
  } else {
    std::optional<std::invoke_result_t<F&>> out;
    try {
      out.emplace(action());
    } catch (const Interrupt&) {
      interrupted = true;
    }
    if (interrupted) return handler();
    return std::move(*out);
  }
}

// Prints how every key pressed is decoded, until the interrupt key ends the process
// (the terminal restored first). Fails when standard input is not a terminal.
[[noreturn]] void debugTerminalKeys();

}  // namespace quenlo
#pragma GCC visibility pop
