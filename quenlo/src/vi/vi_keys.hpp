#pragma once
// What the two halves of the vi map (insert mode in vi_insert_mode.cpp, command mode
// and counts in vi_commands.cpp) share.
#include "command.hpp"
#include "edit_primitives.hpp"
#include "line_state.hpp"
#include "vi/vi_commands.hpp"

namespace quenlo::vi::detail {

// The insert-mode map (viKeyCommands), built once by vi_commands.cpp.
KeyCommand<InsertMode, LineResult> viKeyCommands();

// ctrl-d in either mode: end of input on the empty line, otherwise the line is accepted.
template <class S>
  requires Save<S> && Result<S>
CmdM<LineResult> eofIfEmpty(const S& s) {
  const InsertMode line = save(s);
  if (line.before.empty() && line.after.empty()) return failCmd(s);
  return finish(s);
}

inline InsertMode toStartIM(const InsertMode& s) { return moveToStart(s); }
inline InsertMode toEndIM(const InsertMode& s) { return moveToEnd(s); }

template <class S>
Command<S, LineResult> finishLine() {
  return [](const S& s) { return finish(s); };
}

}  // namespace quenlo::vi::detail
