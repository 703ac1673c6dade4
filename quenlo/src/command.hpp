#pragma once
// The command language in which key bindings are written.
//
// A command program (`CmdM<A>`) is a tree of nodes: wait for a key through a key
// map, show an effect, run an action on the line editor (`LineEditor`), or end with a
// value of type A.
// Building a program runs nothing: sequencing (`bind`) only adds a node, and what
// follows a key wait or an action is produced when the walk reaches it. `CommandWalk`
// walks a program with an explicit stack of continuations, so a key map that refers
// to itself, or a long run of keys, uses constant stack.
#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "keys.hpp"
#include "line_state.hpp"
#include "platform/unicode.hpp"

namespace quenlo {

// ---- key maps ----

enum class Consumption { NotConsumed, Consumed };

// What a key selected, and whether the key is used up (Consumed) or offered again
// to the first key wait of the selection (NotConsumed).
template <class T>
struct KeyConsumed {
  Consumption consumption;
  T value;
  bool consumed() const { return consumption == Consumption::Consumed; }
};

template <class T>
KeyConsumed<T> NotConsumed(T value) {
  return {Consumption::NotConsumed, std::move(value)};
}
template <class T>
KeyConsumed<T> Consumed(T value) {
  return {Consumption::Consumed, std::move(value)};
}

template <class F, class T>
auto mapKeyConsumed(F&& f, const KeyConsumed<T>& kc) {
  using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
  return KeyConsumed<U>{kc.consumption, f(kc.value)};
}

// A shared immutable function object: copies share one closure, so key maps that are
// copied into every step of a command stay cheap.
template <class Sig>
class SharedFunction;
template <class R, class... Args>
class SharedFunction<R(Args...)> {
 public:
  SharedFunction() = default;
  template <class F>
    requires(!std::same_as<std::decay_t<F>, SharedFunction> && std::is_invocable_r_v<R, F&, Args...>)
  SharedFunction(F&& f)  // NOLINT: implicit on purpose, like std::function
      : f_(std::make_shared<const std::function<R(Args...)>>(std::forward<F>(f))) {}
  R operator()(Args... args) const { return (*f_)(std::forward<Args>(args)...); }
  explicit operator bool() const { return f_ && *f_; }

 private:
  std::shared_ptr<const std::function<R(Args...)>> f_;
};

// A function from a key to what it selects; absent when the key has no binding here.
template <class T>
struct KeyMap {
  using Lookup = SharedFunction<std::optional<KeyConsumed<T>>(const Key&)>;
  Lookup lookupKM;

  // The map that binds no key.
  KeyMap() : lookupKM([](const Key&) { return std::optional<KeyConsumed<T>>(); }) {}
  explicit KeyMap(Lookup lookup) : lookupKM(std::move(lookup)) {}
  // A map of values that convert to T (for instance lambdas that become commands).
  template <class U>
    requires(!std::same_as<U, T> && std::convertible_to<U, T>)
  KeyMap(const KeyMap<U>& other)  // NOLINT: implicit on purpose
      : lookupKM([inner = other.lookupKM](const Key& k) -> std::optional<KeyConsumed<T>> {
          auto found = inner(k);
          if (!found) return std::nullopt;
          return KeyConsumed<T>{found->consumption, T(std::move(found->value))};
        }) {}
};

// The same bindings, each selecting f of what it selected.
template <class F, class T>
auto mapKeyMap(F f, const KeyMap<T>& km) {
  using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
  return KeyMap<U>([f = std::move(f), inner = km.lookupKM](const Key& k) -> std::optional<KeyConsumed<U>> {
    auto found = inner(k);
    if (!found) return std::nullopt;
    return mapKeyConsumed(f, *found);
  });
}

// ---- effects ----

// The line as it now looks under a given prompt.
struct LineChange {
  std::function<LineChars(const Graphemes& prompt)> lineChars;
};
// Lines (UTF-8) to print above the edited line.
struct PrintLines {
  std::vector<std::string> lines;
};
struct ClearScreen {};
struct RingBell {};
using Effect = std::variant<LineChange, PrintLines, ClearScreen, RingBell>;

// ---- programs ----

class LineEditor;

template <class A>
class CmdM;

namespace detail {

struct ProgNode;
using Prog = std::shared_ptr<const ProgNode>;
using Continuation = SharedFunction<Prog(const std::any&)>;

struct ProgNode {
  struct GetKey {
    SharedFunction<std::optional<KeyConsumed<Prog>>(const Key&)> lookup;
  };
  struct DoEffect {
    Effect effect;
    mutable Prog next;  // emptied only by the destructor
  };
  struct Action {
    SharedFunction<Prog(LineEditor& editor)> run;
  };
  struct Result {
    std::any value;
  };
  struct Bind {
    mutable Prog first;  // emptied only by the destructor
    Continuation then;
  };
  std::variant<GetKey, DoEffect, Action, Result, Bind> node;

  explicit ProgNode(decltype(node) n) : node(std::move(n)) {}
  ProgNode(const ProgNode&) = delete;
  ProgNode& operator=(const ProgNode&) = delete;
  // Frees long chains of effects and binds without recursion.
  ~ProgNode();
};

template <class N>
Prog makeNode(N n) {
  return std::make_shared<const ProgNode>(std::move(n));
}

template <class T>
struct IsCmdM : std::false_type {};
template <class A>
struct IsCmdM<CmdM<A>> : std::true_type {};

}  // namespace detail

template <class A>
class CmdM {
 public:
  using Value = A;

  // Wait for the next key; the key map chooses the program that continues.
  static CmdM GetKey(KeyMap<CmdM> km) {
    return CmdM(detail::makeNode(detail::ProgNode::GetKey{
        [lookup = std::move(km.lookupKM)](const Key& k) -> std::optional<KeyConsumed<detail::Prog>> {
          auto found = lookup(k);
          if (!found) return std::nullopt;
          return KeyConsumed<detail::Prog>{found->consumption, found->value.program()};
        }}));
  }

  // Show the effect, then continue.
  static CmdM DoEffect(Effect e, CmdM next) {
    return CmdM(detail::makeNode(detail::ProgNode::DoEffect{std::move(e), std::move(next.prog_)}));
  }

  // Run an action on the line editor; it gives the program that follows (the node the
  // command language calls CmdM). `act` takes LineEditor& and gives a program.
  template <class F>
  static CmdM Action(F act) {
    return CmdM(detail::makeNode(detail::ProgNode::Action{[act = std::move(act)](LineEditor& editor) -> detail::Prog {
      return CmdM(act(editor)).program();
    }}));
  }

  // End with the value.
  static CmdM Result(A value) { return CmdM(detail::makeNode(detail::ProgNode::Result{std::any(std::move(value))})); }

  // The untyped tree; for the walker and the combinators.
  explicit CmdM(detail::Prog p) : prog_(std::move(p)) {}
  const detail::Prog& program() const { return prog_; }

 private:
  detail::Prog prog_;
};

// The unit of sequencing: the program that ends at once with x (a `Result` node).
template <class A>
CmdM<std::decay_t<A>> pureCmd(A&& x) {
  return CmdM<std::decay_t<A>>::Result(std::forward<A>(x));
}

// Runs p, then g applied to p's value. Adds one node; nothing is run or looked up.
template <class A, class G>
auto bindCmd(const CmdM<A>& p, G g) {
  using Next = std::decay_t<std::invoke_result_t<G&, const A&>>;
  static_assert(detail::IsCmdM<Next>::value, "the continuation must give a command program");
  using B = typename Next::Value;
  return CmdM<B>(detail::makeNode(detail::ProgNode::Bind{
      p.program(), [g = std::move(g)](const std::any& v) { return g(std::any_cast<const A&>(v)).program(); }}));
}

// Runs p, then q; p's value is dropped.
template <class A, class B>
CmdM<B> then(const CmdM<A>& p, CmdM<B> q) {
  return bindCmd(p, [q = std::move(q)](const A&) { return q; });
}

template <class F, class A>
auto mapCmd(F f, const CmdM<A>& p) {
  return bindCmd(p, [f = std::move(f)](const A& a) { return pureCmd(f(a)); });
}

// Runs pf, then px, and ends with pf's function applied to px's value.
template <class F, class A>
auto apCmd(const CmdM<F>& pf, CmdM<A> px) {
  return bindCmd(pf, [px = std::move(px)](const F& f) { return mapCmd(f, px); });
}

// Runs p, then q, and ends with f of both values.
template <class F, class A, class B>
auto combineCmd(F f, const CmdM<A>& p, CmdM<B> q) {
  return bindCmd(p, [f = std::move(f), q = std::move(q)](const A& a) {
    return mapCmd([f, a](const B& b) { return f(a, b); }, q);
  });
}

// The action (taking LineEditor&) as a program that ends with the action's value.
template <class F>
auto lift(F act) {
  using A = std::decay_t<std::invoke_result_t<F&, LineEditor&>>;
  return CmdM<A>::Action([act = std::move(act)](LineEditor& m) { return CmdM<A>::Result(act(m)); });
}

// ---- commands ----

template <class S, class T>
using Command = SharedFunction<CmdM<T>(const S&)>;
template <class S, class T>
using KeyCommand = KeyMap<Command<S, T>>;

namespace detail {
// The parameter type of a one-argument function, lambda or function pointer.
template <class F>
struct FirstArg : FirstArg<decltype(&F::operator())> {};
template <class R, class X>
struct FirstArg<R (*)(X)> {
  using type = std::decay_t<X>;
};
template <class R, class C, class X>
struct FirstArg<R (C::*)(X) const> {
  using type = std::decay_t<X>;
};
template <class R, class C, class X>
struct FirstArg<R (C::*)(X)> {
  using type = std::decay_t<X>;
};
struct Deduce {};
template <class S, class F>
using StateParam = std::conditional_t<std::is_same_v<S, Deduce>, typename FirstArg<std::decay_t<F>>::type, S>;
}  // namespace detail

// k +> x: binds exactly the keys equal to k (no normalisation) to x, consumed.
template <class T>
KeyMap<std::decay_t<T>> useKey(const Key& k, T&& x) {
  using V = std::decay_t<T>;
  return KeyMap<V>([k, x = V(std::forward<T>(x))](const Key& key) -> std::optional<KeyConsumed<V>> {
    if (key == k) return Consumed(x);
    return std::nullopt;
  });
}

// Binds every plain printable character key c to f(c), consumed.
template <class F>
auto useChar(F f) {
  using V = std::decay_t<std::invoke_result_t<F&, char32_t>>;
  return KeyMap<V>([f = std::move(f)](const Key& key) -> std::optional<KeyConsumed<V>> {
    const auto c = key.baseKey.character();
    if (!c || key.modifier != noModifier || !platform::isPrintable(*c)) return std::nullopt;
    return Consumed(f(*c));
  });
}

// Binds every key to x, not consumed.
template <class T>
KeyMap<std::decay_t<T>> withoutConsuming(T&& x) {
  using V = std::decay_t<T>;
  return KeyMap<V>([x = V(std::forward<T>(x))](const Key&) -> std::optional<KeyConsumed<V>> { return NotConsumed(x); });
}

// For each key, the first map of the list that binds it answers.
template <class T>
KeyMap<T> choiceCmd(std::vector<KeyMap<T>> maps) {
  return KeyMap<T>([maps = std::move(maps)](const Key& k) -> std::optional<KeyConsumed<T>> {
    for (const KeyMap<T>& km : maps) {
      if (auto found = km.lookupKM(k)) return found;
    }
    return std::nullopt;
  });
}

// f >|> g: runs f on the state, then g on the state f ends with.
template <class F, class G>
auto andThen(F f, G g) {
  return [f = std::move(f), g = std::move(g)](const auto& s) { return bindCmd(f(s), g); };
}

// km >+> g: every command c chosen by km becomes c >|> g.
template <class S, class T, class G>
auto followedBy(const KeyCommand<S, T>& km, G g) {
  using U = typename std::decay_t<std::invoke_result_t<G&, const T&>>::Value;
  return mapKeyMap([g = std::move(g)](const Command<S, T>& c) { return Command<S, U>(andThen(c, g)); }, km);
}

// Every command c chosen by km becomes cmd >|> c.
template <class F, class T, class U>
auto doBefore(F cmd, const KeyCommand<T, U>& km) {
  using S = typename detail::FirstArg<std::decay_t<F>>::type;
  return mapKeyMap([cmd = std::move(cmd)](const Command<T, U>& c) { return Command<S, U>(andThen(cmd, c)); }, km);
}

// The command that waits for a key and applies the chosen command to its state.
template <class S, class T>
Command<S, T> keyCommand(KeyCommand<S, T> km) {
  return [km = std::move(km)](const S& s) {
    return CmdM<T>::GetKey(mapKeyMap([s](const Command<S, T>& c) { return c(s); }, km));
  };
}

template <class S, class T>
Command<S, T> keyChoiceCmd(std::vector<KeyCommand<S, T>> kms) {
  return keyCommand(choiceCmd(std::move(kms)));
}

template <class A>
CmdM<A> keyChoiceCmdM(std::vector<KeyMap<CmdM<A>>> kms) {
  return CmdM<A>::GetKey(choiceCmd(std::move(kms)));
}

// Waits for one key: a key km binds runs what km chose; any other key ends the command
// at once with the state unchanged, no effect, and the key offered again.
template <class S>
Command<S, S> try_(KeyCommand<S, S> km) {
  const Command<S, S> unchanged = [](const S& s) { return pureCmd(s); };
  return keyCommand(choiceCmd<Command<S, S>>({std::move(km), withoutConsuming(unchanged)}));
}

// Ends at once with the finished line.
template <Result S>
CmdM<std::optional<std::u32string>> finish(const S& s) {
  return pureCmd(std::optional<std::u32string>(toResult(s)));
}

// Ends at once with no line, whatever the state.
template <class S>
CmdM<std::optional<std::u32string>> failCmd(const S&) {
  return pureCmd(std::optional<std::u32string>());
}

inline CmdM<std::monostate> effect(Effect e) {
  return CmdM<std::monostate>::DoEffect(std::move(e), pureCmd(std::monostate{}));
}

template <LineState S>
Effect lineChange(S s) {
  return LineChange{[s = std::move(s)](const Graphemes& prompt) { return lineChars(prompt, s); }};
}

// Shows the state (one LineChange, also when nothing changed) and ends with it.
template <LineState S>
CmdM<S> setState(S s) {
  Effect e = lineChange(s);
  return CmdM<S>::DoEffect(std::move(e), pureCmd(std::move(s)));
}

// change(f): the command that shows and ends with f of its state.
template <class S = detail::Deduce, class F>
auto change(F f) {
  using St = detail::StateParam<S, F>;
  using T = std::decay_t<std::invoke_result_t<F&, const St&>>;
  return Command<St, T>([f = std::move(f)](const St& s) { return setState(f(s)); });
}

template <class S>
CmdM<S> clearScreenCmd(S s) {
  return CmdM<S>::DoEffect(ClearScreen{}, pureCmd(std::move(s)));
}

// f(editor, state) gives either an Effect, shown with the old state kept and not
// redrawn, or a new state, shown with setState.
template <class S, class F>
CmdM<S> simpleCommand(F f, S s) {
  return CmdM<S>::Action([f = std::move(f), s = std::move(s)](LineEditor& m) -> CmdM<S> {
    auto outcome = f(m, s);
    if (auto* e = std::get_if<Effect>(&outcome)) return CmdM<S>::DoEffect(std::move(*e), pureCmd(s));
    return setState(std::get<1>(std::move(outcome)));
  });
}

// f(c, state) gives the new state.
template <class S, class F>
auto changeFromChar(F f) {
  using T = std::decay_t<std::invoke_result_t<F&, char32_t, const S&>>;
  return useChar([f = std::move(f)](char32_t c) {
    return Command<S, T>([f, c](const S& s) { return setState(f(c, s)); });
  });
}

// f(editor, c, state) gives an Effect or a new state, as in simpleCommand.
template <class S, class F>
auto charCommand(F f) {
  return useChar([f = std::move(f)](char32_t c) {
    return Command<S, S>([f, c](const S& s) {
      return simpleCommand([f, c](LineEditor& m, const S& st) { return f(m, c, st); }, s);
    });
  });
}

// ---- walking ----

enum class KeyOutcome { Unbound, NotConsumed, Consumed };

namespace detail {

// The untyped walk: the current node and the continuations of the binds around it.
class Walk {
 public:
  explicit Walk(Prog p) : current_(std::move(p)) {}
  void advance(LineEditor& editor, const std::function<void(const Effect&)>& onEffect);
  bool finished() const { return result_.has_value(); }
  const std::any& result() const { return *result_; }
  KeyOutcome feedKey(const Key& key);

 private:
  Prog current_;
  std::vector<Continuation> continuations_;
  std::optional<std::any> result_;
};

}  // namespace detail

// Walks one program as the command loop does.
template <class A>
class CommandWalk {
 public:
  explicit CommandWalk(const CmdM<A>& program) : walk_(program.program()) {}

  // Runs actions and shows effects, in order, until the program waits for a key or ends.
  template <class OnEffect>
  void advance(LineEditor& editor, OnEffect&& onEffect) {
    walk_.advance(editor, std::function<void(const Effect&)>(std::ref(onEffect)));
  }

  bool finished() const { return walk_.finished(); }
  const A& result() const { return std::any_cast<const A&>(walk_.result()); }

  // Offers a key to the waiting key map. Unbound leaves the wait as it was (the loop
  // rings the bell); NotConsumed means the same key goes to the next key wait.
  KeyOutcome feedKey(const Key& key) { return walk_.feedKey(key); }

 private:
  detail::Walk walk_;
};

// Walks a program over the keys at the front of `keys`: unbound keys go to onUnbound,
// a key not consumed is offered again. Gives the result, or nothing when the keys run
// out first; the keys not used stay in `keys`.
template <class A, class OnEffect, class OnUnbound>
std::optional<A> runWithKeys(LineEditor& editor, const CmdM<A>& program, std::deque<Key>& keys, OnEffect&& onEffect,
                             OnUnbound&& onUnbound) {
  CommandWalk<A> walk(program);
  for (;;) {
    walk.advance(editor, onEffect);
    if (walk.finished()) return walk.result();
    if (keys.empty()) return std::nullopt;
    const Key key = keys.front();
    keys.pop_front();
    switch (walk.feedKey(key)) {
      case KeyOutcome::Unbound: onUnbound(key); break;
      case KeyOutcome::NotConsumed: keys.push_front(key); break;
      case KeyOutcome::Consumed: break;
    }
  }
}

}  // namespace quenlo
