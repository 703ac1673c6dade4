#pragma once
// The vi key map's own record for one line read: the last change, which '.' runs
// again, and the text of the last history search. A recorded change is a plain
// command value: it keeps no count and no line, so it can run on any later state,
// and it never records itself again.
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "command.hpp"
#include "command/kill_ring.hpp"
#include "command/undo.hpp"
#include "edit_primitives.hpp"
#include "layers.hpp"
#include "line_state.hpp"

namespace quenlo::vi {

// Where a counted command leaves the editor: in command mode (the first alternative)
// or in insert mode.
using EitherMode = std::variant<CommandMode, InsertMode>;
using CountedLine = ArgMode<CommandMode>;

// A recorded change of the vi context M.
template <class M>
using SavedCommand = Command<M, CountedLine, EitherMode>;

template <class M>
struct ViState {
  SavedCommand<M> lastCommand;
  Graphemes lastSearch;
};

// Nothing recorded: '.' drops the count and leaves the line as it was.
template <class M>
ViState<M> emptyViState() {
  const SavedCommand<M> nothing = [](const CountedLine& am) { return CmdM<M, EitherMode>(pureCmd(EitherMode(am.argState))); };
  return ViState<M>{nothing, Graphemes{}};
}

// Replaces the recorded change; the state passes through unchanged and nothing is shown.
template <class M, class S>
  requires MonadState<M, ViState<M>>
CmdM<M, S> storeLastCmd(SavedCommand<M> act, const S& s) {
  return CmdM<M, S>::Action([act = std::move(act), s](M& m) {
    modify<ViState<M>>(m, [&](ViState<M> v) {
      v.lastCommand = act;
      return v;
    });
    return CmdM<M, S>::Result(s);
  });
}

// Records act, then runs it on the same state.
template <class M>
SavedCommand<M> storedAction(SavedCommand<M> act) {
  return [act](const CountedLine& am) { return bindCmd(storeLastCmd<M>(act, am), act); };
}

namespace detail {
template <class M, class T>
Command<M, CountedLine, T> storedAs(Command<M, CountedLine, T> act) {
  const SavedCommand<M> saved = [act](const CountedLine& am) {
    return mapCmd([](const T& t) { return EitherMode(t); }, act(am));
  };
  return [act, saved](const CountedLine& am) { return bindCmd(storeLastCmd<M>(saved, am), act); };
}
}  // namespace detail

// Records the action as a change that stays in command mode, then runs it.
template <class M>
Command<M, CountedLine, CommandMode> storedCmdAction(Command<M, CountedLine, CommandMode> act) {
  return detail::storedAs<M, CommandMode>(std::move(act));
}

// Records the action as a change that continues in insert mode, then runs it.
template <class M>
Command<M, CountedLine, InsertMode> storedIAction(Command<M, CountedLine, InsertMode> act) {
  return detail::storedAs<M, InsertMode>(std::move(act));
}

template <class M>
Command<M, CountedLine, CommandMode> killAndStoreCmd(KillHelper helper) {
  return storedCmdAction<M>(killFromArgHelper<M, CommandMode, CommandMode>(std::move(helper)));
}

template <class M>
Command<M, CountedLine, InsertMode> killAndStoreI(KillHelper helper) {
  return storedIAction<M>(killFromArgHelper<M, CommandMode, InsertMode>(std::move(helper)));
}

// For operators whose result may stay in command mode on other keys: the kill always
// continues in insert mode.
template <class M>
SavedCommand<M> killAndStoreIE(KillHelper helper) {
  const Command<M, CountedLine, InsertMode> kill = killFromArgHelper<M, CommandMode, InsertMode>(std::move(helper));
  return storedAction<M>([kill](const CountedLine& am) {
    return mapCmd([](const InsertMode& s) { return EitherMode(s); }, kill(am));
  });
}

// The change of a typed run: text inserted count times before the cursor grapheme.
template <class M>
SavedCommand<M> insertionRecord(std::u32string text) {
  return [text = std::move(text)](const CountedLine& am) {
    const CommandMode line = applyArg(
        [&](const CommandMode& s) {
          return withCommandMode([&](const InsertMode& im) { return insertString(text, im); }, s);
        },
        am);
    return CmdM<M, EitherMode>(mapCmd([](const CommandMode& s) { return EitherMode(s); }, setState(line)));
  };
}

namespace detail {

// The run typed so far (newest character first) recorded as the last change.
template <class M>
CmdM<M, InsertMode> recordRun(const platform::PList<char32_t>& typed, const InsertMode& s) {
  std::u32string text(typed.size(), U'\0');
  auto out = text.rbegin();
  for (char32_t c : typed) *out++ = c;
  return storeLastCmd<M>(insertionRecord<M>(std::move(text)), s);
}

// One typed character d shown, then the next key: another printable character goes
// on with the run; any other key records the run and is offered again to the
// insert-mode map. The record is made only then, so a long run stays linear.
template <class M>
CmdM<M, InsertMode> typeInRun(platform::PList<char32_t> typed, char32_t d, const InsertMode& s) {
  typed = typed.cons(d);
  return bindCmd(setState(insertChar(d, s)), [typed](const InsertMode& line) {
    const auto typing = useChar([typed, line](char32_t c) { return typeInRun<M>(typed, c, line); });
    return CmdM<M, InsertMode>::GetKey(KeyMap<CmdM<M, InsertMode>>(
        [typing, typed, line](const Key& k) -> std::optional<KeyConsumed<CmdM<M, InsertMode>>> {
          if (auto found = typing.lookupKM(k)) return found;
          return NotConsumed(recordRun<M>(typed, line));
        }));
  });
}

}  // namespace detail

// Typing in insert mode: a run of printable characters, recorded as the last change
// when the first other key arrives.
template <class M>
  requires MonadState<M, ViState<M>>
KeyCommand<M, InsertMode, InsertMode> insertChars() {
  return useChar([](char32_t c) {
    return Command<M, InsertMode, InsertMode>(
        [c](const InsertMode& s) { return detail::typeInRun<M>(platform::PList<char32_t>{}, c, s); });
  });
}

}  // namespace quenlo::vi
