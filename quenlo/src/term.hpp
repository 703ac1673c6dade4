#pragma once
// The records a back end hands to an input context (RunTerm, with the operations of a
// terminal or of plain reading), over the events a read receives and the renderer
// interface.
#include <functional>
#include <memory>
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
//
// Back ends are chosen at run time: each implements these small interfaces whole, so
// an operation a back end lacks fails to compile.

// The operations of a terminal back end.
class TermOps {
 public:
  virtual ~TermOps() = default;
  virtual Layout getLayout() const = 0;
  // Prepares the terminal for reading keys around body, which receives the wait for
  // the next event; undoes the preparation on every exit.
  virtual void withGetEvent(const Prefs& prefs,
                            const std::function<void(const std::function<Event()>& nextEvent)>& body) const = 0;
  // The renderer of one line read.
  virtual std::unique_ptr<Renderer> newRenderer(const Layout& layout) const = 0;
  // Keeps keys read but not used for the next read.
  virtual void saveUnusedKeys(std::vector<Key> keys) const = 0;
  // Queues text to print above the edited line: callable from any thread, also after
  // the run has closed (it does nothing then).
  virtual std::function<void(std::string text)> externalPrint() const = 0;
};

// The operations of plain reading from a handle.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual void withoutInputEcho(const std::function<void()>& action) const = 0;
  virtual void wrapFileInput(const std::function<void()>& action) const = 0;
  virtual std::optional<std::string> getLocaleLine() const = 0;  // without its line feed
  virtual std::optional<char32_t> getLocaleChar() const = 0;
  virtual void maybeReadNewline() const = 0;
};

// What a back end hands to an input context for one run: a value sharing the back
// end, which is either a terminal (termOps) or plain reading (fileOps).
class RunTerm {
 public:
  class Backend {
   public:
    virtual ~Backend() = default;
    virtual void putStrOut(const std::string& text) const = 0;
    // Exactly one of the two is present.
    virtual const TermOps* termOps() const = 0;
    virtual const FileOps* fileOps() const = 0;
    // Runs an action with the interrupt key raising Interrupt in this thread.
    virtual void wrapInterrupt(const std::function<void()>& action) const = 0;
    // Prints the output still queued, then releases what the back end opened.
    virtual void closeTerm() const = 0;
  };

  explicit RunTerm(std::shared_ptr<const Backend> backend) : backend_(std::move(backend)) {}

  void putStrOut(const std::string& text) const { backend_->putStrOut(text); }
  const TermOps* termOps() const { return backend_->termOps(); }
  const FileOps* fileOps() const { return backend_->fileOps(); }
  void wrapInterrupt(const std::function<void()>& action) const { backend_->wrapInterrupt(action); }
  void closeTerm() const { backend_->closeTerm(); }

 private:
  std::shared_ptr<const Backend> backend_;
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
