#pragma once
// Complete evaluation. An ordinary C++ value is always evaluated; what may still be
// pending is a platform::Lazy. `rnf` walks a value and forces every Lazy it reaches,
// in field order, so that a failure hidden inside surfaces where the caller chooses.
//
// Plain structs, the standard types and containers take part with no code; other
// classes name their fields once (fields.hpp) or specialise NFData (classes.hpp).
#include <concepts>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "fulvane/classes.hpp"
#include "fulvane/fields.hpp"
#include "fulvane/lifted.hpp"
#include "fulvane/walk.hpp"
#include "platform/lazy.hpp"

#pragma GCC visibility push(default)
namespace fulvane {

// Evaluates to the outermost form only: a Lazy is forced, its contents are not.
template <class T>
void rwhnf(const T&) {}
template <class T>
void rwhnf(const platform::Lazy<T>& x) {
  x.force();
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
#pragma GCC visibility pop
