#pragma once
// The kill ring's data: a ring of texts, newest current, kept for a whole input context.
#include <optional>
#include <utility>

#include "line_state.hpp"

namespace quenlo {

// A ring in two lists: the order is front, then back reversed; the current entry is
// the first in that order.
template <class T>
struct Stack {
  platform::PList<T> front;
  platform::PList<T> back;
  friend bool operator==(const Stack&, const Stack&) = default;
};

template <class T>
Stack<T> emptyStack() {
  return {};
}

template <class T>
std::optional<T> peek(const Stack<T>& s) {
  if (!s.front.empty()) return s.front.front();
  std::optional<T> last;
  for (const T& x : s.back) last = x;
  return last;
}

// The first entry moves to the end of the order.
template <class T>
Stack<T> rotate(const Stack<T>& s) {
  if (!s.front.empty()) return {s.front.tail(), s.back.cons(s.front.front())};
  const platform::PList<T> order = detail::reverse(s.back);
  if (order.empty()) return {};
  return {order.tail(), platform::PList<T>{}.cons(order.front())};
}

template <class T>
Stack<T> push(T x, const Stack<T>& s) {
  return {s.front.cons(std::move(x)), s.back};
}

using KillRing = Stack<Graphemes>;

}  // namespace quenlo
