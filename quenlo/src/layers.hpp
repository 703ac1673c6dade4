#pragma once
// Layered contexts: a context is a stack of layer objects, each adding one
// configuration value (a reader layer) or one piece of state (a state layer) and
// referring to the context below it. `ask<T>`, `get<T>` and `put<T>` find the value
// by its type at compile time: the outermost layer that matches answers; a request
// that no layer answers does not compile.
//
// Any class with a `below()` member that returns the context under it is a lifting
// layer: it passes requests down. A class may also answer `ask<T>` itself with a
// member `answerAsk(std::type_identity<T>)` (type-erased contexts do).
#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quenlo {

// The bottom of a context: the host's own actions. It answers no request.
struct BaseContext {};

// A mutable reference cell, shared by everyone who holds a copy of the Ref.
// A reader layer over a Ref<T> answers get<T> and put<T> through the cell.
template <class T>
class Ref {
 public:
  explicit Ref(T value) : cell_(std::make_shared<T>(std::move(value))) {}
  T read() const { return *cell_; }
  void write(T value) const { *cell_ = std::move(value); }
  friend bool operator==(const Ref& a, const Ref& b) { return a.cell_ == b.cell_; }

 private:
  std::shared_ptr<T> cell_;
};

template <class R, class Below>
class ReaderLayer {
 public:
  using ReaderValue = R;
  ReaderLayer(R environment, Below& below) : environment_(std::move(environment)), below_(&below) {}
  const R& environment() const { return environment_; }
  Below& below() const { return *below_; }

 private:
  R environment_;
  Below* below_;
};

template <class S, class Below>
class StateLayer {
 public:
  using StateValue = S;
  StateLayer(S initial, Below& below) : state_(std::move(initial)), below_(&below) {}
  const S& state() const { return state_; }
  void setState(S s) { state_ = std::move(s); }
  Below& below() const { return *below_; }

 private:
  S state_;
  Below* below_;
};

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Content = T;
};

template <class M, class T>
concept ReaderOf = requires { typename M::ReaderValue; } && std::same_as<typename M::ReaderValue, T>;
template <class M, class T>
concept StateOf = requires { typename M::StateValue; } && std::same_as<typename M::StateValue, T>;
template <class M, class T>
concept CellOf = ReaderOf<M, Ref<T>>;
template <class M, class T>
concept AnswersAskItself = requires(const M& m) {
  { m.answerAsk(std::type_identity<T>{}) } -> std::convertible_to<T>;
};
template <class M>
concept Lifting = requires(const M& m) { m.below(); };

template <class M>
using BelowOf = std::remove_reference_t<decltype(std::declval<const M&>().below())>;

template <class M, class T>
constexpr bool answersAsk() {
  if constexpr (ReaderOf<M, T> || StateOf<M, T> || AnswersAskItself<M, T>) {
    return true;
  } else if constexpr (Lifting<M>) {
    return answersAsk<BelowOf<M>, T>();
  } else {
    return false;
  }
}

template <class M, class S>
constexpr bool answersState() {
  if constexpr (StateOf<M, S> || CellOf<M, S>) {
    return true;
  } else if constexpr (Lifting<M>) {
    return answersState<BelowOf<M>, S>();
  } else {
    return false;
  }
}

}  // namespace detail

template <class M, class R>
concept MonadReader = detail::answersAsk<std::remove_cv_t<M>, R>();

template <class M, class S>
concept MonadState = detail::answersState<std::remove_cv_t<M>, S>();

template <class T, class M>
  requires MonadReader<M, T>
T ask(M& m) {
  if constexpr (detail::ReaderOf<M, T>) {
    return m.environment();
  } else if constexpr (detail::StateOf<M, T>) {
    return m.state();
  } else if constexpr (detail::AnswersAskItself<M, T>) {
    return m.answerAsk(std::type_identity<T>{});
  } else {
    return ask<T>(m.below());
  }
}

template <class S, class M>
  requires MonadState<M, S>
S get(M& m) {
  if constexpr (detail::StateOf<M, S>) {
    return m.state();
  } else if constexpr (detail::CellOf<M, S>) {
    return m.environment().read();
  } else {
    return get<S>(m.below());
  }
}

template <class S, class M>
  requires MonadState<M, S>
void put(M& m, S value) {
  if constexpr (detail::StateOf<M, S>) {
    m.setState(std::move(value));
  } else if constexpr (detail::CellOf<M, S>) {
    m.environment().write(std::move(value));
  } else {
    put<S>(m.below(), std::move(value));
  }
}

template <class R, class M, class F>
  requires MonadReader<M, R>
auto asks(M& m, F&& f) {
  return std::forward<F>(f)(ask<R>(m));
}

template <class S, class M, class F>
  requires MonadState<M, S>
auto gets(M& m, F&& f) {
  return std::forward<F>(f)(get<S>(m));
}

template <class S, class M, class F>
  requires MonadState<M, S>
void modify(M& m, F&& f) {
  put<S>(m, std::forward<F>(f)(get<S>(m)));
}

// f gives a pair (result, new state); the new state is put and the result returned.
template <class S, class M, class F>
  requires MonadState<M, S>
auto update(M& m, F&& f) {
  auto [result, next] = std::forward<F>(f)(get<S>(m));
  put<S>(m, std::move(next));
  return result;
}

// Runs `action` in a reader layer over `below` with the given environment.
template <class R, class Below, class Action>
auto runReaderTPrime(Below& below, R environment, Action&& action) {
  ReaderLayer<R, Below> layer(std::move(environment), below);
  return std::forward<Action>(action)(layer);
}

// Runs `action` in a state layer over `below` from the given state; the final state is dropped.
template <class S, class Below, class Action>
auto evalStateTPrime(Below& below, S initial, Action&& action) {
  StateLayer<S, Below> layer(std::move(initial), below);
  return std::forward<Action>(action)(layer);
}

// The value of `optional` when it gives one; otherwise, and only then, the fallback's.
template <class Optional, class Fallback>
auto orElse(Optional&& optional, Fallback&& fallback) {
  if (auto value = std::forward<Optional>(optional)()) return std::move(*value);
  return std::forward<Fallback>(fallback)();
}

}  // namespace quenlo
