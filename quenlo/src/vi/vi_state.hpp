#pragma once
// Recording the vi map's last change, which '.' runs again, and the typed runs it
// records.
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "command.hpp"
#include "command/kill_ring.hpp"
#include "command/undo.hpp"
#include "edit_primitives.hpp"
#include "editor.hpp"
#include "line_state.hpp"
#include "vi/kill_range.hpp"
#include "vi/vi_record.hpp"

namespace quenlo::vi {

// Replaces the recorded change; the state passes through unchanged and nothing is shown.
template <class S>
CmdM<S> storeLastCmd(SavedCommand act, const S& s) {
  return CmdM<S>::Action([act = std::move(act), s](LineEditor& m) {
    m.vi.lastCommand = act;
    return CmdM<S>::Result(s);
  });
}

// Records act, then runs it on the same state.
inline SavedCommand storedAction(SavedCommand act) {
  return [act](const CountedLine& am) { return bindCmd(storeLastCmd(act, am), act); };
}

namespace detail {
template <class T>
Command<CountedLine, T> storedAs(Command<CountedLine, T> act) {
  const SavedCommand saved = [act](const CountedLine& am) {
    return mapCmd([](const T& t) { return EitherMode(t); }, act(am));
  };
  return [act, saved](const CountedLine& am) { return bindCmd(storeLastCmd(saved, am), act); };
}
}  // namespace detail

// Records the action as a change that stays in command mode, then runs it.
inline Command<CountedLine, CommandMode> storedCmdAction(Command<CountedLine, CommandMode> act) {
  return detail::storedAs<CommandMode>(std::move(act));
}

// Records the action as a change that continues in insert mode, then runs it.
inline Command<CountedLine, InsertMode> storedIAction(Command<CountedLine, InsertMode> act) {
  return detail::storedAs<InsertMode>(std::move(act));
}

// The counted kill of the helper: its text goes to the kill ring, after an undo record.
// A motion's stretch is found by the distance the cursor moved.
template <class T>
Command<CountedLine, T> killCounted(KillHelper helper) {
  return [helper = std::move(helper)](const CountedLine& am) {
    return killFromArgHelper<CommandMode, T>(countedKill(helper, am.arg))(am);
  };
}

inline Command<CountedLine, CommandMode> killAndStoreCmd(KillHelper helper) {
  return storedCmdAction(killCounted<CommandMode>(std::move(helper)));
}

inline Command<CountedLine, InsertMode> killAndStoreI(KillHelper helper) {
  return storedIAction(killCounted<InsertMode>(std::move(helper)));
}

// For operators whose result may stay in command mode on other keys: the kill always
// continues in insert mode.
inline SavedCommand killAndStoreIE(KillHelper helper) {
  const Command<CountedLine, InsertMode> kill = killCounted<InsertMode>(std::move(helper));
  return storedAction([kill](const CountedLine& am) {
    return mapCmd([](const InsertMode& s) { return EitherMode(s); }, kill(am));
  });
}

// The change of a typed run: text inserted count times before the cursor grapheme.
SavedCommand insertionRecord(std::u32string text);

// Typing in insert mode: a run of printable characters, recorded as the last change
// when the first other key arrives.
KeyCommand<InsertMode, InsertMode> insertChars();

}  // namespace quenlo::vi
