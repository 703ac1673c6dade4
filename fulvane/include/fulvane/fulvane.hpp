#pragma once
// Complete evaluation. An ordinary C++ value is always evaluated; what may still be
// pending is a platform::Lazy. `rnf` walks a value and forces every Lazy it reaches,
// in field order, so that a failure hidden inside surfaces where the caller chooses.
//
// A type takes part by specialising NFData<T> with `static void rnf(const T&)`, as a
// formatter is specialised; a container of one parameter can instead specialise
// NFData1<F> with `liftRnf`, and one of two parameters NFData2<P> with `liftRnf2`.
#include <concepts>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/lazy.hpp"

namespace fulvane {

// An evaluator: evaluates its argument as far as it goes.
template <class T>
using Evaluator = std::function<void(const T&)>;

// Customisation points; the primary templates mark "no implementation".
template <class T>
struct NFData {
  using NotImplemented = void;
};
template <template <class> class F>
struct NFData1 {
  using NotImplemented = void;
};
template <template <class, class> class P>
struct NFData2 {
  using NotImplemented = void;
};

template <class T>
concept HasNFData = !requires { typename NFData<T>::NotImplemented; };
template <template <class> class F>
concept HasNFData1 = !requires { typename NFData1<F>::NotImplemented; };
template <template <class, class> class P>
concept HasNFData2 = !requires { typename NFData2<P>::NotImplemented; };

template <HasNFData T>
void rnf(const T& x) {
  NFData<T>::rnf(x);
}

// Evaluates to the outermost form only: a Lazy is forced, its contents are not.
template <class T>
void rwhnf(const T&) {}
template <class T>
void rwhnf(const platform::Lazy<T>& x) {
  x.force();
}

template <template <class> class F, class A>
  requires HasNFData1<F>
void liftRnf(const Evaluator<A>& elem, const F<A>& x) {
  NFData1<F>::liftRnf(elem, x);
}

template <template <class, class> class P, class A, class B>
  requires HasNFData2<P>
void liftRnf2(const Evaluator<A>& first, const Evaluator<B>& second, const P<A, B>& x) {
  NFData2<P>::liftRnf2(first, second, x);
}

template <template <class> class F, HasNFData A>
  requires HasNFData1<F>
void rnf1(const F<A>& x) {
  NFData1<F>::liftRnf(Evaluator<A>(&rnf<A>), x);
}

template <template <class, class> class P, HasNFData A, HasNFData B>
  requires HasNFData2<P>
void rnf2(const P<A, B>& x) {
  NFData2<P>::liftRnf2(Evaluator<A>(&rnf<A>), Evaluator<B>(&rnf<B>), x);
}

// The container instances that NFData1 and NFData2 imply.
template <template <class> class F, HasNFData A>
  requires HasNFData1<F>
struct NFData<F<A>> {
  static void rnf(const F<A>& x) { rnf1(x); }
};
template <template <class, class> class P, HasNFData A, HasNFData B>
  requires HasNFData2<P>
struct NFData<P<A, B>> {
  static void rnf(const P<A, B>& x) { rnf2(x); }
};

// A two-parameter instance seen as a one-parameter one over its second parameter,
// with the first fixed: liftRnfWithFirst(evalA)(evalB, value).
template <template <class, class> class P, class A>
  requires HasNFData2<P>
auto liftRnfWithFirst(Evaluator<A> first) {
  return [first = std::move(first)]<class B>(const Evaluator<B>& second, const P<A, B>& x) {
    NFData2<P>::liftRnf2(first, second, x);
  };
}

// Evaluates a completely, then b to its outermost form, and returns b.
template <HasNFData A, class B>
B fulvane(const A& a, B b) {
  rnf(a);
  rwhnf(b);
  return b;
}

// The same value, completely evaluated.
template <HasNFData T>
T force(T x) {
  rnf(x);
  return x;
}

// `$!!`: evaluates the argument completely, then applies f.
template <class F, HasNFData A>
auto deepApply(F&& f, const A& a) -> std::invoke_result_t<F, const A&> {
  rnf(a);
  return std::invoke(std::forward<F>(f), a);
}

// `<$!!>`: an action here is a callable without arguments. The result runs the action,
// applies f and evaluates that value completely before delivering it.
template <class F, class Action>
auto deepMap(F f, Action action) {
  return [f = std::move(f), action = std::move(action)]() {
    auto value = f(action());
    rnf(value);
    return value;
  };
}

// Values that are whole once they exist.
template <class T>
  requires(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::monostate> ||
           std::is_same_v<T, std::string> || std::is_same_v<T, std::u32string>)
struct NFData<T> {
  static void rnf(const T&) {}
};

// A Lazy is forced, then its value evaluated completely.
template <>
struct NFData1<platform::Lazy> {
  template <class A>
  static void liftRnf(const Evaluator<A>& elem, const platform::Lazy<A>& x) {
    elem(x.force());
  }
};

// A pair evaluates its first component, then its second.
template <>
struct NFData2<std::pair> {
  template <class A, class B>
  static void liftRnf2(const Evaluator<A>& first, const Evaluator<B>& second, const std::pair<A, B>& x) {
    first(x.first);
    second(x.second);
  }
};

// The result of an evaluation, with the combining operations of a monoid: combining
// evaluates its operands in order once the combination itself is evaluated.
struct Unit {
  platform::Lazy<std::monostate> runUnit = std::monostate{};
};

// `<>`: the left operand to its end, then the right one.
Unit operator+(const Unit& left, const Unit& right);
// The head, then every further element in order.
Unit sconcat(const Unit& head, const std::vector<Unit>& rest);
// Every element in order; the empty list is the identity.
Unit mconcat(const std::vector<Unit>& units);
// The identity: already evaluated.
inline Unit mempty() { return Unit{}; }

[[noreturn]] void throwNonPositiveMultiplier();

// Repetition: u is evaluated first, then a count of zero or less is an error.
template <std::integral N>
Unit stimes(N n, const Unit& u) {
  u.runUnit.force();
  if (n <= N(0)) throwNonPositiveMultiplier();
  return Unit{};
}

template <>
struct NFData<Unit> {
  static void rnf(const Unit& u) { u.runUnit.force(); }
};

}  // namespace fulvane
