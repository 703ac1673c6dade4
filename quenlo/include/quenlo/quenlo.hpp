#pragma once
// The line editor as a host program sees it: an input context opened with runInputT,
// and the reads, output, interrupt handling and external print it offers. Text in
// and out is UTF-8; an absent result means the end of input.
//
//   quenlo::runInputT(quenlo::defaultSettings(), [](quenlo::InputT& in) {
//     while (auto line = in.getInputLine("> ")) in.outputStrLn(*line);
//   });
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "quenlo/completion.hpp"
#include "quenlo/interrupt.hpp"

#pragma GCC visibility push(default)
namespace quenlo {

struct Settings {
  CompletionFunc complete = completeFilename;
  std::optional<std::string> historyFile;
  bool autoAddHistory = true;
};

// File-name completion, no history file, lines added to the history.
Settings defaultSettings();

namespace detail {
class InputContext;  // the running context: back end, preferences, history, kill ring
}

// The operations of one open input context. It is handed to the body of runInputT and
// must be used only on the thread that runs that body.
class InputT {
 public:
  explicit InputT(detail::InputContext& context) : context_(&context) {}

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

  detail::InputContext& context() const { return *context_; }

 private:
  void withInterruptErased(const std::function<void()>& action);
  detail::InputContext* context_;
};

namespace detail {
void runInputTErased(const Settings& settings, const std::function<void(InputT&)>& body);
}

// Opens an input context, runs body in it and closes it, on every exit: the terminal
// is restored and the history file (when named) written.
template <class F>
std::invoke_result_t<F&, InputT&> runInputT(const Settings& settings, F&& body) {
  using R = std::invoke_result_t<F&, InputT&>;
  if constexpr (std::is_void_v<R>) {
    detail::runInputTErased(settings, [&](InputT& in) { body(in); });
  } else {
    std::optional<R> out;
    detail::runInputTErased(settings, [&](InputT& in) { out.emplace(body(in)); });
    return std::move(*out);
  }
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
