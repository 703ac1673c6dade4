#pragma once
// The records a back end hands to an input context (RunTerm, with the operations of a
// terminal or of plain reading), over the events a read receives and the renderer
// interface. Back ends are chosen at run time, so the records hold std::function fields.
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "keys.hpp"
#include "layout.hpp"
#include "line_state.hpp"
#include "platform/persistent_list.hpp"
#include "prefs.hpp"
#include "term_renderer.hpp"
#include "term_events.hpp"

namespace quenlo {

// ---- back ends ----

// The operations of a terminal back end.
struct TermOps {
  std::function<Layout()> getLayout;
  // Prepares the terminal for reading keys around body, which receives the wait for
  // the next event; undoes the preparation on every exit.
  std::function<void(const Prefs& prefs, const std::function<void(const std::function<Event()>& nextEvent)>& body)>
      withGetEvent;
  // The renderer of each line read.
  RendererMaker newRenderer;
  // Keeps keys read but not used for the next read.
  std::function<void(std::vector<Key> keys)> saveUnusedKeys;
  // Queues text to print above the edited line; callable from any thread.
  std::function<void(std::string text)> externalPrint;
};

// The operations of plain reading from a handle.
struct FileOps {
  std::function<void(const std::function<void()>& action)> withoutInputEcho;
  std::function<void(const std::function<void()>& action)> wrapFileInput;
  std::function<std::optional<std::string>()> getLocaleLine;  // without its line feed
  std::function<std::optional<char32_t>()> getLocaleChar;
  std::function<void()> maybeReadNewline;
};

// What a back end hands to an input context for one run.
struct RunTerm {
  std::function<void(const std::string& text)> putStrOut;
  std::variant<TermOps, FileOps> termOps;
  // Runs an action with the interrupt key raising Interrupt in this thread.
  std::function<void(const std::function<void()>& action)> wrapInterrupt;
  // Prints the output still queued, then releases what the back end opened.
  std::function<void()> closeTerm;
};

bool isTerminalStyle(const RunTerm& rt);

// Runs f inside a wrapper of the records above (which erase results) and gives f's result.
template <class Wrapper, class F>
auto callWrapped(const Wrapper& wrapper, F&& f) {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    wrapper([&] { f(); });
  } else {
    std::optional<R> out;
    wrapper([&] { out.emplace(f()); });
    return std::move(*out);
  }
}

// What is left of xs and ys after their longest common beginning.
template <class T, class Eq>
std::pair<platform::PList<T>, platform::PList<T>> matchInit(Eq&& eq, platform::PList<T> xs, platform::PList<T> ys) {
  while (!xs.empty() && !ys.empty() && eq(xs.front(), ys.front())) {
    xs = xs.tail();
    ys = ys.tail();
  }
  return {std::move(xs), std::move(ys)};
}

}  // namespace quenlo
