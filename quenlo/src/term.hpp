#pragma once
// The contract between the line editor and its back ends: the window layout, the
// events a running edit receives, the Interrupt exception, the rendering operations
// every renderer implements (Term), what a running command may ask of its context
// (CommandMonad), and the records a back end hands to an input context (RunTerm).
//
// Back ends are chosen at run time, so Term, CommandMonad and the records are
// type-erased: virtual interfaces and std::function fields. Actions that "work in any
// context" receive the context as a CommandMonad&.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "completion.hpp"
#include "platform/event_queue.hpp"
#include "quenlo/interrupt.hpp"
#include "keys.hpp"
#include "layers.hpp"
#include "line_state.hpp"
#include "prefs.hpp"

namespace quenlo {

// The window's size in character cells.
struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;
  friend bool operator==(const Layout&, const Layout&) = default;
};

std::string showsPrec(int prec, const Layout& l);
std::string show(const Layout& l);
std::ostream& operator<<(std::ostream& os, const Layout& l);

// ---- events ----

struct WindowResize {};
struct KeyInput {
  std::vector<Key> keys;  // in arrival order
  // Keys left over from an earlier read: the user's bindings were already applied
  // to them, so they must not be expanded a second time.
  bool alreadyBound = false;
};
struct ErrorEvent {
  std::exception_ptr error;
};
struct ExternalPrint {
  std::string text;  // UTF-8
};
using Event = std::variant<WindowResize, KeyInput, ErrorEvent, ExternalPrint>;

std::string showsPrec(int prec, const Event& e);
std::string show(const Event& e);

// ---- the event queue ----
//
// Several threads append (the key reader, the window-change relay, external prints,
// unused keys); only the thread that runs the input context takes.
using EventQueue = platform::EventQueue<Event>;

// Reads the keys that are available, waiting for input until stopFd turns readable;
// gives the events of what it read (none when stopped before reading anything).
// A block it has begun reading it finishes and returns, so nothing read is lost.
using BlockReader = std::function<std::vector<Event>(int stopFd)>;

// The next event: one already queued (no reader is started then), or else the first
// to arrive while a key reader runs the block reader on a thread of its own. The
// reading is stopped, and has ended, before this returns; a block it had read is
// queued behind, so every key read is delivered exactly once. A failing read queues
// an ErrorEvent. Call it from one thread per queue: the thread of the input context.
Event keyEventLoop(const BlockReader& readBlock, EventQueue& queue);

// Appends KeyInput of the keys (even none) behind what is queued.
void saveKeys(EventQueue& queue, std::vector<Key> keys);

// Prints every queued external print (each followed by a line feed) and drops the
// other events, until the queue is empty.
void flushEventQueue(const std::function<void(const std::string&)>& print, EventQueue& queue);

// An external-print function for the queue: callable from any thread; once the queue
// is gone (its input context has closed) a call does nothing.
std::function<void(std::string)> externalPrinter(const std::shared_ptr<EventQueue>& queue);

std::string show(const Interrupt&);

// ---- what a running command may ask ----

// The context of a running command: the preferences, the layout and the completer.
// `ask<Prefs>` and `ask<Layout>` work on it as on any layered context.
class CommandMonad {
 public:
  virtual ~CommandMonad() = default;
  virtual Prefs prefs() const = 0;
  virtual Layout layout() const = 0;
  // (text left of the cursor reversed, text right of it), as a CompletionFunc takes them.
  virtual CompletionResult runCompletion(const std::pair<std::string, std::string>& around) = 0;

  Prefs answerAsk(std::type_identity<Prefs>) const { return prefs(); }
  Layout answerAsk(std::type_identity<Layout>) const { return layout(); }
};

// A layer over another command context that adds nothing of its own: it answers
// every request by asking the context below.
class LiftedCommandMonad : public CommandMonad {
 public:
  explicit LiftedCommandMonad(CommandMonad& below) : below_(&below) {}
  Prefs prefs() const override { return below_->prefs(); }
  Layout layout() const override { return below_->layout(); }
  CompletionResult runCompletion(const std::pair<std::string, std::string>& around) override {
    return below_->runCompletion(around);
  }
  CommandMonad& below() const { return *below_; }

 private:
  CommandMonad* below_;
};

// runCompletion in a layered context: answered by the first layer, going down, that
// is a CommandMonad.
template <class M>
CompletionResult runCompletion(M& m, const std::pair<std::string, std::string>& around) {
  if constexpr (std::derived_from<M, CommandMonad>) {
    return static_cast<CommandMonad&>(m).runCompletion(around);
  } else {
    return runCompletion(m.below(), around);
  }
}

namespace detail {
template <class M>
constexpr bool reachesCommandMonad() {
  if constexpr (std::derived_from<M, CommandMonad>) {
    return true;
  } else if constexpr (Lifting<M>) {
    return reachesCommandMonad<BelowOf<M>>();
  } else {
    return false;
  }
}
}  // namespace detail

// A layered context that a command may run in: it answers ask for the preferences and
// the layout, and some layer of it is a CommandMonad.
template <class M>
concept CommandContext = MonadReader<M, Prefs> && MonadReader<M, Layout> && detail::reachesCommandMonad<M>();

// A layered context seen as a CommandMonad: its outermost layers answer, as ask does.
template <CommandContext M>
class CommandMonadOf : public CommandMonad {
 public:
  explicit CommandMonadOf(M& context) : context_(&context) {}
  Prefs prefs() const override { return ask<Prefs>(*context_); }
  Layout layout() const override { return ask<Layout>(*context_); }
  CompletionResult runCompletion(const std::pair<std::string, std::string>& around) override {
    return quenlo::runCompletion(*context_, around);
  }
  M& context() const { return *context_; }

 private:
  M* context_;
};

// ---- rendering ----

// The rendering operations of a renderer. Each receives the renderer's context,
// through which it reads the current layout (`ask<Layout>(context)`).
class Term {
 public:
  virtual ~Term() = default;
  // The window changed size from `previous` to the layout the context now gives.
  virtual void reposition(CommandMonad& context, const Layout& previous, const LineChars& current) = 0;
  // Moves the cursor to the start of the row below the displayed line.
  virtual void moveToNextLine(CommandMonad& context, const LineChars& current) = 0;
  // Prints each text (UTF-8) as one line at the cursor.
  virtual void printLines(CommandMonad& context, const std::vector<std::string>& lines) = 0;
  // Changes the screen from `shown` to `next`, the cursor between next's halves.
  virtual void drawLineDiff(CommandMonad& context, const LineChars& shown, const LineChars& next) = 0;
  // Clears the screen; the cursor goes where a fresh prompt begins.
  virtual void clearLayout(CommandMonad& context) = 0;
  // true: the audible bell; false: the visual bell.
  virtual void ringBell(CommandMonad& context, bool audible) = 0;
};

// The LineChars with both halves empty.
inline const LineChars emptyLineChars{};

// Draws the whole line as if nothing of it were on the screen.
void drawLine(Term& term, CommandMonad& context, const LineChars& s);
// Erases the line; the cursor ends where the line began.
void clearLine(Term& term, CommandMonad& context, const LineChars& s);

// Work in a renderer's context, given that context.
using TermWork = std::function<void(CommandMonad& renderer)>;
// An action of the command loop's context, given that context.
using LoopAction = std::function<void(CommandMonad& loop)>;

// How a renderer's own (hidden) context runs inside the command loop's context.
struct EvalTerm {
  std::shared_ptr<Term> term;
  // The renderer's context over the loop's: lifted from it unless the renderer says otherwise.
  std::function<std::unique_ptr<CommandMonad>(CommandMonad& loop)> commandMonad =
      [](CommandMonad& loop) -> std::unique_ptr<CommandMonad> { return std::make_unique<LiftedCommandMonad>(loop); };
  // Runs renderer work inside the loop's context.
  std::function<void(CommandMonad& loop, const TermWork& work)> eval;
  // Runs an action of the loop's context from inside renderer work.
  std::function<void(CommandMonad& renderer, const LoopAction& action)> liftE;
};

// Runs an action of one context as an action of another.
using ContextMap = std::function<void(CommandMonad& from, const LoopAction& action)>;

// The same renderer in another loop context: eval is the old eval followed by f (f runs
// an action of the old context from the new one), liftE is g (which runs an action of
// the new context from the old one) followed by the old liftE.
EvalTerm mapEvalTerm(ContextMap f, ContextMap g, EvalTerm et);

// The usual eval and liftE: the renderer's context is built with et.commandMonad and the
// work runs in it; a lifted action runs in the context below the renderer's.
EvalTerm liftedEvalTerm(std::shared_ptr<Term> term);

// ---- back ends ----

// The operations of a terminal back end.
struct TermOps {
  std::function<Layout()> getLayout;
  // Prepares the terminal for reading keys around body, which receives the wait for
  // the next event; undoes the preparation on every exit.
  std::function<void(CommandMonad& context, const std::function<void(const std::function<Event()>& nextEvent)>& body)>
      withGetEvent;
  EvalTerm evalTerm;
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
