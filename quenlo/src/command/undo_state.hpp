#pragma once
// The undo and redo stacks of one line read: snapshots of the line, newest first.
#include <utility>

#include "line_state.hpp"

namespace quenlo {

struct Undo {
  platform::PList<InsertMode> pastUndo;    // newest first
  platform::PList<InsertMode> futureRedo;  // newest first
};

// One undo from the start returns to the empty line.
inline const Undo initialUndo{platform::PList<InsertMode>{emptyIM}, {}};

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

}  // namespace quenlo
