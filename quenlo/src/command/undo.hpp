#pragma once
// Undo and redo of edits to the line: the commands over the editor's undo stacks.
#include <utility>

#include "command.hpp"
#include "command/undo_state.hpp"
#include "editor.hpp"
#include "line_state.hpp"

namespace quenlo {

// Records s in the editor's undo stack and ends with s, showing nothing.
template <Save S>
CmdM<S> saveForUndo(const S& s) {
  return CmdM<S>::Action([s](LineEditor& m) {
    m.undo = saveToUndo(s, m.undo);
    return CmdM<S>::Result(s);
  });
}

namespace detail {
template <class S, class Step>
CmdM<S> stepUndo(const S& s, Step step) {
  return simpleCommand(
      [step](LineEditor& m, const S& st) {
        auto [line, undo] = step(st, m.undo);
        m.undo = std::move(undo);
        return std::variant<Effect, S>(std::in_place_index<1>, std::move(line));
      },
      s);
}
}  // namespace detail

// Shows the newest snapshot (or the line again when there is none) with one LineChange.
template <Save S>
CmdM<S> commandUndo(const S& s) {
  return detail::stepUndo(s, [](const S& st, const Undo& u) { return undoPast(st, u); });
}

template <Save S>
CmdM<S> commandRedo(const S& s) {
  return detail::stepUndo(s, [](const S& st, const Undo& u) { return redoFuture(st, u); });
}

}  // namespace quenlo
