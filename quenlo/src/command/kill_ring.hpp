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
#include "command/kill_ring_state.hpp"
#include "command/undo.hpp"
#include "editor.hpp"
#include "line_state.hpp"

namespace quenlo {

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
inline void pushKill(LineEditor& m, const Graphemes& killed) { m.killRing = push(killed, m.killRing); }

template <class F, class S>
S repeatN(std::int64_t n, const F& f, S s) {
  s = f(s);
  for (std::int64_t i = 1; i < n; ++i) s = f(s);
  return s;
}
}  // namespace detail

template <Save S, Save T = S>
Command<S, T> killFromHelper(KillHelper helper) {
  return [helper = std::move(helper)](const S& s) {
    return bindCmd(saveForUndo(s), [helper](const S& st) {
      return CmdM<T>::Action([helper, st](LineEditor& m) {
        auto [killed, line] = applyHelper(helper, save(st));
        detail::pushKill(m, killed);
        return setState(restore<T>(line));
      });
    });
  };
}

template <Save S, Save T = S>
Command<ArgMode<S>, T> killFromArgHelper(KillHelper helper) {
  return [helper = std::move(helper)](const ArgMode<S>& s) {
    return bindCmd(saveForUndo(s), [helper](const ArgMode<S>& st) {
      return CmdM<T>::Action([helper, st](LineEditor& m) {
        auto [killed, line] = applyArgHelper(helper, ArgMode<InsertMode>{st.arg, save(st.argState)});
        detail::pushKill(m, killed);
        return setState(restore<T>(line));
      });
    });
  };
}

template <Save S>
Command<ArgMode<S>, S> copyFromArgHelper(KillHelper helper) {
  return [helper = std::move(helper)](const ArgMode<S>& s) {
    return CmdM<S>::Action([helper, s](LineEditor& m) {
      auto killed = applyArgHelper(helper, ArgMode<InsertMode>{s.arg, save(s.argState)}).first;
      detail::pushKill(m, killed);
      return setState(s.argState);
    });
  };
}

// Inserts the current entry n times with `insert`; an empty ring leaves the line as it was.
template <Save S, class Insert>
Command<ArgMode<S>, S> pasteCommand(Insert insert) {
  return [insert = std::move(insert)](const ArgMode<S>& s) {
    return CmdM<S>::Action([insert, s](LineEditor& m) -> CmdM<S> {
      const std::optional<Graphemes> text = peek(m.killRing);
      if (!text) return pureCmd(s.argState);
      return bindCmd(saveForUndo(s.argState), [insert, text, n = s.arg](const S& st) {
        return (setState(detail::repeatN(n, [&](const S& x) { return insert(*text, x); }, st)));
      });
    });
  };
}

}  // namespace quenlo
