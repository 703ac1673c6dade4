#pragma once
// The kill ring: every text a kill or copy removes from (or copies out of) the line,
// newest current, kept for the whole input context; and the kill, copy and paste
// commands the key maps build on.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include "command.hpp"
#include "command/undo.hpp"
#include "layers.hpp"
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

// Runs body in a reader layer over `below` holding a fresh cell with the empty ring.
template <class Below, class Body>
auto runKillRing(Below& below, Body&& body) {
  return runReaderTPrime(below, Ref<KillRing>(KillRing{}), std::forward<Body>(body));
}

// A cursor motion; the text killed lies between the old and the new cursor.
struct SimpleMove {
  std::function<InsertMode(const InsertMode&)> motion;
};
// Picks the text itself: (killed graphemes in reading order, the line left).
struct GenericKill {
  std::function<std::pair<Graphemes, InsertMode>(const InsertMode&)> kill;
};
using KillHelper = std::variant<SimpleMove, GenericKill>;

// Kills the whole line.
extern const KillHelper killAll;

// The stretch between the cursors of `before` and `after` removed, the cursor at its left end.
std::pair<Graphemes, InsertMode> deleteFromDiffPrime(const InsertMode& before, const InsertMode& after);
std::pair<Graphemes, InsertMode> applyHelper(const KillHelper& helper, const InsertMode& s);
// A motion runs n times (at least once); a GenericKill ignores the count.
std::pair<Graphemes, InsertMode> applyArgHelper(const KillHelper& helper, const ArgMode<InsertMode>& s);

namespace detail {
template <class M>
void pushKill(M& m, const Graphemes& killed) {
  modify<KillRing>(m, [&](const KillRing& r) { return push(killed, r); });
}

template <class F, class S>
S repeatN(std::int64_t n, const F& f, S s) {
  s = f(s);
  for (std::int64_t i = 1; i < n; ++i) s = f(s);
  return s;
}
}  // namespace detail

template <class M, Save S, Save T = S>
  requires MonadState<M, Undo> && MonadState<M, KillRing>
Command<M, S, T> killFromHelper(KillHelper helper) {
  return [helper = std::move(helper)](const S& s) {
    return bindCmd(saveForUndo<M>(s), [helper](const S& st) {
      return CmdM<M, T>::Action([helper, st](M& m) {
        auto [killed, line] = applyHelper(helper, save(st));
        detail::pushKill(m, killed);
        return CmdM<M, T>(setState(restore<T>(line)));
      });
    });
  };
}

template <class M, Save S, Save T = S>
  requires MonadState<M, Undo> && MonadState<M, KillRing>
Command<M, ArgMode<S>, T> killFromArgHelper(KillHelper helper) {
  return [helper = std::move(helper)](const ArgMode<S>& s) {
    return bindCmd(saveForUndo<M>(s), [helper](const ArgMode<S>& st) {
      return CmdM<M, T>::Action([helper, st](M& m) {
        auto [killed, line] = applyArgHelper(helper, ArgMode<InsertMode>{st.arg, save(st.argState)});
        detail::pushKill(m, killed);
        return CmdM<M, T>(setState(restore<T>(line)));
      });
    });
  };
}

template <class M, Save S>
  requires MonadState<M, KillRing>
Command<M, ArgMode<S>, S> copyFromArgHelper(KillHelper helper) {
  return [helper = std::move(helper)](const ArgMode<S>& s) {
    return CmdM<M, S>::Action([helper, s](M& m) {
      auto killed = applyArgHelper(helper, ArgMode<InsertMode>{s.arg, save(s.argState)}).first;
      detail::pushKill(m, killed);
      return CmdM<M, S>(setState(s.argState));
    });
  };
}

// Inserts the current entry n times with `insert`; an empty ring leaves the line as it was.
template <class M, Save S, class Insert>
  requires MonadState<M, Undo> && MonadState<M, KillRing>
Command<M, ArgMode<S>, S> pasteCommand(Insert insert) {
  return [insert = std::move(insert)](const ArgMode<S>& s) {
    return CmdM<M, S>::Action([insert, s](M& m) -> CmdM<M, S> {
      const std::optional<Graphemes> text = peek(get<KillRing>(m));
      if (!text) return pureCmd(s.argState);
      return bindCmd(saveForUndo<M>(s.argState), [insert, text, n = s.arg](const S& st) {
        return CmdM<M, S>(setState(detail::repeatN(n, [&](const S& x) { return insert(*text, x); }, st)));
      });
    });
  };
}

}  // namespace quenlo
