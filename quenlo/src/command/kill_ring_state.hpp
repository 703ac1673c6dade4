#pragma once
// The kill ring's data: a ring of texts, newest current, kept for a whole input context.
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "line_state.hpp"
#include "platform/show_list.hpp"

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

// "Stack", then the two lists; in parentheses as an argument (precedence 11 or more).
template <class T>
std::string showsPrec(int prec, const Stack<T>& s) {
  auto item = [](const T& x) { return show(x); };
  std::string out = "Stack " + platform::showList(s.front, item) + " " + platform::showList(s.back, item);
  return prec >= 11 ? "(" + out + ")" : out;
}
template <class T>
std::string show(const Stack<T>& s) {
  return showsPrec(0, s);
}
template <class T>
std::ostream& operator<<(std::ostream& os, const Stack<T>& s) {
  return os << show(s);
}

using KillRing = Stack<Graphemes>;

}  // namespace quenlo
