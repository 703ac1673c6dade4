#pragma once
// The command language in which key bindings are written.
//
// A command program (`CmdM<M, A>`) is a tree of nodes: wait for a key through a key
// map, show an effect, run an action of the context M, or end with a value of type A.
// Building a program runs nothing: sequencing (`bind`) only adds a node, and what
// follows a key wait or an action is produced when the walk reaches it. `CommandWalk`
// walks a program with an explicit stack of continuations, so a key map that refers
// to itself, or a long run of keys, uses constant stack.
//
// A program whose context is `void` runs no action and fits any context: it converts
// to `CmdM<M, A>` for every M. The combinators that need no action (setState, finish,
// effect, ...) give such programs.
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
  // A map of values that convert to T (for instance commands of a context-free program).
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

template <class M, class A>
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
    SharedFunction<Prog(void* context)> run;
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

template <class M1, class M2>
struct JoinContext {
  static_assert(std::is_same_v<M1, M2>, "programs of two different contexts cannot be sequenced");
  using type = M1;
};
template <class M>
struct JoinContext<void, M> {
  using type = M;
};
template <class M>
struct JoinContext<M, void> {
  using type = M;
};
template <>
struct JoinContext<void, void> {
  using type = void;
};
template <class M1, class M2>
using JoinContextT = typename JoinContext<M1, M2>::type;

template <class T>
struct IsCmdM : std::false_type {};
template <class M, class A>
struct IsCmdM<CmdM<M, A>> : std::true_type {};

}  // namespace detail

template <class M, class A>
class CmdM {
 public:
  using Context = M;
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

  // Run an action of the context; it gives the program that follows (the node the
  // command language calls CmdM). `act` takes M& and gives a program.
  template <class F>
    requires(!std::is_void_v<M>)
  static CmdM Action(F act) {
    return CmdM(detail::makeNode(detail::ProgNode::Action{[act = std::move(act)](void* context) -> detail::Prog {
      return CmdM(act(*static_cast<M*>(context))).program();
    }}));
  }

  // End with the value.
  static CmdM Result(A value) { return CmdM(detail::makeNode(detail::ProgNode::Result{std::any(std::move(value))})); }

  // A program that runs no action fits every context.
  template <class M2>
    requires(std::is_void_v<M2> && !std::is_void_v<M>)
  CmdM(const CmdM<M2, A>& other) : prog_(other.program()) {}  // NOLINT: implicit on purpose

  // The untyped tree; for the walker and the combinators.
  explicit CmdM(detail::Prog p) : prog_(std::move(p)) {}
  const detail::Prog& program() const { return prog_; }

 private:
  detail::Prog prog_;
};

// The unit of sequencing: the program that ends at once with x (a `Result` node).
template <class A>
CmdM<void, std::decay_t<A>> pureCmd(A&& x) {
  return CmdM<void, std::decay_t<A>>::Result(std::forward<A>(x));
}

// Runs p, then g applied to p's value. Adds one node; nothing is run or looked up.
template <class M, class A, class G>
auto bindCmd(const CmdM<M, A>& p, G g) {
  using Next = std::decay_t<std::invoke_result_t<G&, const A&>>;
  static_assert(detail::IsCmdM<Next>::value, "the continuation must give a command program");
  using J = detail::JoinContextT<M, typename Next::Context>;
  using B = typename Next::Value;
  return CmdM<J, B>(detail::makeNode(detail::ProgNode::Bind{
      p.program(), [g = std::move(g)](const std::any& v) { return g(std::any_cast<const A&>(v)).program(); }}));
}

// Runs p, then q; p's value is dropped.
template <class M, class A, class M2, class B>
CmdM<detail::JoinContextT<M, M2>, B> then(const CmdM<M, A>& p, CmdM<M2, B> q) {
  return bindCmd(p, [q = std::move(q)](const A&) { return q; });
}

template <class F, class M, class A>
auto mapCmd(F f, const CmdM<M, A>& p) {
  using B = std::decay_t<std::invoke_result_t<F&, const A&>>;
  return bindCmd(p, [f = std::move(f)](const A& a) { return CmdM<M, B>(pureCmd(f(a)).program()); });
}

// Runs pf, then px, and ends with pf's function applied to px's value.
template <class M1, class F, class M2, class A>
auto apCmd(const CmdM<M1, F>& pf, CmdM<M2, A> px) {
  return bindCmd(pf, [px = std::move(px)](const F& f) { return mapCmd(f, px); });
}

// Runs p, then q, and ends with f of both values.
template <class F, class M1, class A, class M2, class B>
auto combineCmd(F f, const CmdM<M1, A>& p, CmdM<M2, B> q) {
  return bindCmd(p, [f = std::move(f), q = std::move(q)](const A& a) {
    return mapCmd([f, a](const B& b) { return f(a, b); }, q);
  });
}

// The action (taking M&) as a program that ends with the action's value.
template <class M, class F>
auto lift(F act) {
  using A = std::decay_t<std::invoke_result_t<F&, M&>>;
  return CmdM<M, A>::Action([act = std::move(act)](M& m) { return CmdM<M, A>::Result(act(m)); });
}

// ---- commands ----

template <class M, class S, class T>
using Command = SharedFunction<CmdM<M, T>(const S&)>;
template <class M, class S, class T>
using KeyCommand = KeyMap<Command<M, S, T>>;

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
template <class M, class S, class T, class G>
auto followedBy(const KeyCommand<M, S, T>& km, G g) {
  using U = typename std::decay_t<std::invoke_result_t<G&, const T&>>::Value;
  using J = detail::JoinContextT<M, typename std::decay_t<std::invoke_result_t<G&, const T&>>::Context>;
  return mapKeyMap([g = std::move(g)](const Command<M, S, T>& c) { return Command<J, S, U>(andThen(c, g)); }, km);
}

// Every command c chosen by km becomes cmd >|> c.
template <class F, class M, class T, class U>
auto doBefore(F cmd, const KeyCommand<M, T, U>& km) {
  using S = typename detail::FirstArg<std::decay_t<F>>::type;
  using J = detail::JoinContextT<M, typename std::decay_t<std::invoke_result_t<F&, const S&>>::Context>;
  return mapKeyMap([cmd = std::move(cmd)](const Command<M, T, U>& c) { return Command<J, S, U>(andThen(cmd, c)); },
                   km);
}

// The command that waits for a key and applies the chosen command to its state.
template <class M, class S, class T>
Command<M, S, T> keyCommand(KeyCommand<M, S, T> km) {
  return [km = std::move(km)](const S& s) {
    return CmdM<M, T>::GetKey(mapKeyMap([s](const Command<M, S, T>& c) { return c(s); }, km));
  };
}

template <class M, class S, class T>
Command<M, S, T> keyChoiceCmd(std::vector<KeyCommand<M, S, T>> kms) {
  return keyCommand(choiceCmd(std::move(kms)));
}

template <class M, class A>
CmdM<M, A> keyChoiceCmdM(std::vector<KeyMap<CmdM<M, A>>> kms) {
  return CmdM<M, A>::GetKey(choiceCmd(std::move(kms)));
}

// Waits for one key: a key km binds runs what km chose; any other key ends the command
// at once with the state unchanged, no effect, and the key offered again.
template <class M, class S>
Command<M, S, S> try_(KeyCommand<M, S, S> km) {
  const Command<M, S, S> unchanged = [](const S& s) { return CmdM<M, S>(pureCmd(s)); };
  return keyCommand(choiceCmd<Command<M, S, S>>({std::move(km), withoutConsuming(unchanged)}));
}

// Ends at once with the finished line.
template <Result S>
CmdM<void, std::optional<std::u32string>> finish(const S& s) {
  return pureCmd(std::optional<std::u32string>(toResult(s)));
}

// Ends at once with no line, whatever the state.
template <class S>
CmdM<void, std::optional<std::u32string>> failCmd(const S&) {
  return pureCmd(std::optional<std::u32string>());
}

inline CmdM<void, std::monostate> effect(Effect e) {
  return CmdM<void, std::monostate>::DoEffect(std::move(e), pureCmd(std::monostate{}));
}

template <LineState S>
Effect lineChange(S s) {
  return LineChange{[s = std::move(s)](const Graphemes& prompt) { return lineChars(prompt, s); }};
}

// Shows the state (one LineChange, also when nothing changed) and ends with it.
template <LineState S>
CmdM<void, S> setState(S s) {
  Effect e = lineChange(s);
  return CmdM<void, S>::DoEffect(std::move(e), pureCmd(std::move(s)));
}

// change(f): the command that shows and ends with f of its state.
template <class S = detail::Deduce, class F>
auto change(F f) {
  using St = detail::StateParam<S, F>;
  using T = std::decay_t<std::invoke_result_t<F&, const St&>>;
  return Command<void, St, T>([f = std::move(f)](const St& s) { return setState(f(s)); });
}

template <class S>
CmdM<void, S> clearScreenCmd(S s) {
  return CmdM<void, S>::DoEffect(ClearScreen{}, pureCmd(std::move(s)));
}

// f(context, state) gives either an Effect, shown with the old state kept and not
// redrawn, or a new state, shown with setState.
template <class M, class S, class F>
CmdM<M, S> simpleCommand(F f, S s) {
  return CmdM<M, S>::Action([f = std::move(f), s = std::move(s)](M& m) -> CmdM<M, S> {
    auto outcome = f(m, s);
    if (auto* e = std::get_if<Effect>(&outcome)) return CmdM<M, S>::DoEffect(std::move(*e), pureCmd(s));
    return setState(std::get<1>(std::move(outcome)));
  });
}

// f(c, state) gives the new state.
template <class S, class F>
auto changeFromChar(F f) {
  using T = std::decay_t<std::invoke_result_t<F&, char32_t, const S&>>;
  return useChar([f = std::move(f)](char32_t c) {
    return Command<void, S, T>([f, c](const S& s) { return setState(f(c, s)); });
  });
}

// f(context, c, state) gives an Effect or a new state, as in simpleCommand.
template <class M, class S, class F>
auto charCommand(F f) {
  return useChar([f = std::move(f)](char32_t c) {
    return Command<M, S, S>([f, c](const S& s) {
      return simpleCommand<M>([f, c](M& m, const S& st) { return f(m, c, st); }, s);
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
  void advance(void* context, const std::function<void(const Effect&)>& onEffect);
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
template <class M, class A>
class CommandWalk {
 public:
  explicit CommandWalk(const CmdM<M, A>& program) : walk_(program.program()) {}

  // Runs actions and shows effects, in order, until the program waits for a key or ends.
  template <class C, class OnEffect>
    requires(std::is_void_v<M> || std::convertible_to<C*, M*>)
  void advance(C& context, OnEffect&& onEffect) {
    void* ctx = nullptr;
    if constexpr (!std::is_void_v<M>) ctx = static_cast<M*>(&context);
    walk_.advance(ctx, std::function<void(const Effect&)>(std::ref(onEffect)));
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
template <class C, class M, class A, class OnEffect, class OnUnbound>
std::optional<A> runWithKeys(C& context, const CmdM<M, A>& program, std::deque<Key>& keys, OnEffect&& onEffect,
                             OnUnbound&& onUnbound) {
  CommandWalk<M, A> walk(program);
  for (;;) {
    walk.advance(context, onEffect);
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
