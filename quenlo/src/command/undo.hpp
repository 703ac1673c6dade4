#pragma once
// Undo and redo of edits to the line: snapshots of the line, newest first, kept in
// a state layer of the line editor's context for one line read.
#include <utility>

#include "command.hpp"
#include "layers.hpp"
#include "line_state.hpp"

namespace quenlo {

struct Undo {
  platform::PList<InsertMode> pastUndo;    // newest first
  platform::PList<InsertMode> futureRedo;  // newest first
};

// One undo from the start returns to the empty line.
inline const Undo initialUndo{platform::PList<InsertMode>{emptyIM}, {}};

// Runs action in an Undo state layer over `below`, starting from initialUndo.
template <class Below, class Action>
auto runUndoT(Below& below, Action&& action) {
  return evalStateTPrime(below, initialUndo, std::forward<Action>(action));
}

// Records the snapshot of s, unless it equals the newest one (then redo is kept too).
template <Save S>
Undo saveToUndo(const S& s, const Undo& u) {
  InsertMode snapshot = save(s);
  if (!u.pastUndo.empty() && u.pastUndo.front() == snapshot) return u;
  return Undo{u.pastUndo.cons(std::move(snapshot)), {}};
}

template <Save S>
std::pair<S, Undo> undoPast(const S& s, const Undo& u) {
  if (u.pastUndo.empty()) return {s, u};
  return {restore<S>(u.pastUndo.front()), Undo{u.pastUndo.tail(), u.futureRedo.cons(save(s))}};
}

template <Save S>
std::pair<S, Undo> redoFuture(const S& s, const Undo& u) {
  if (u.futureRedo.empty()) return {s, u};
  return {restore<S>(u.futureRedo.front()), Undo{u.pastUndo.cons(save(s)), u.futureRedo.tail()}};
}

// Records s in the context's Undo and ends with s, showing nothing.
template <class M, Save S>
  requires MonadState<M, Undo>
CmdM<M, S> saveForUndo(const S& s) {
  return CmdM<M, S>::Action([s](M& m) {
    put<Undo>(m, saveToUndo(s, get<Undo>(m)));
    return CmdM<M, S>::Result(s);
  });
}

namespace detail {
template <class M, class S, class Step>
CmdM<M, S> stepUndo(const S& s, Step step) {
  return simpleCommand<M>(
      [step](M& m, const S& st) {
        return std::variant<Effect, S>(std::in_place_index<1>,
                                       update<Undo>(m, [&](const Undo& u) { return step(st, u); }));
      },
      s);
}
}  // namespace detail

// Shows the newest snapshot (or the line again when there is none) with one LineChange.
template <class M, Save S>
  requires MonadState<M, Undo>
CmdM<M, S> commandUndo(const S& s) {
  return detail::stepUndo<M>(s, [](const S& st, const Undo& u) { return undoPast(st, u); });
}

template <class M, Save S>
  requires MonadState<M, Undo>
CmdM<M, S> commandRedo(const S& s) {
  return detail::stepUndo<M>(s, [](const S& st, const Undo& u) { return redoFuture(st, u); });
}

}  // namespace quenlo
