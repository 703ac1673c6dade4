#pragma once
// The vi key map: insert mode, command mode and counts. The maps refer to one another
// (insert mode leads to command mode and back, a count reads further digits), so they
// are built once per line read and kept by the vi layer of the context; a binding
// reaches another map through the context when it runs, never by holding it, so no
// map owns another and building one never builds the rest.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "command.hpp"
#include "command/completion_commands.hpp"
#include "command/history_commands.hpp"
#include "command/history_search.hpp"
#include "command/kill_ring.hpp"
#include "command/undo.hpp"
#include "edit_primitives.hpp"
#include "emacs/words.hpp"
#include "keys.hpp"
#include "layers.hpp"
#include "line_state.hpp"
#include "term.hpp"
#include "vi/counts.hpp"
#include "vi/vi_state.hpp"

namespace quenlo::vi {

// The text of the accepted line; absent at end of input.
using LineResult = std::optional<std::u32string>;

template <class M>
struct ViMaps {
  KeyCommand<M, InsertMode, LineResult> insert;   // viKeyCommands
  KeyCommand<M, CommandMode, LineResult> command;  // the groups of viCommandActions
  KeyCommand<M, CountedLine, EitherMode> counted;  // the keys after a count digit
};

template <class M>
ViMaps<M> buildViMaps();

// The line editor's context with the vi state on top, started from emptyViState.
// One layer serves one line read, so neither the recorded change nor the maps
// outlive it. It is a command context itself, answering from the context below, so
// the command loop runs it like the plain editor context.
template <class Below>
class ViLayer : public StateLayer<ViState<ViLayer<Below>>, Below>, public CommandMonad {
 public:
  explicit ViLayer(Below& below)
      : StateLayer<ViState<ViLayer>, Below>(emptyViState<ViLayer>(), below),
        maps_(std::make_shared<const ViMaps<ViLayer>>(buildViMaps<ViLayer>())) {}
  const ViMaps<ViLayer>& viMaps() const { return *maps_; }

  Prefs prefs() const override { return ask<Prefs>(this->below()); }
  Layout layout() const override { return ask<Layout>(this->below()); }
  CompletionResult runCompletion(const std::pair<std::string, std::string>& around) override {
    return quenlo::runCompletion(this->below(), around);
  }

 private:
  std::shared_ptr<const ViMaps<ViLayer>> maps_;
};

// Runs body in a fresh vi layer over `below`; the layer ends with the body.
template <class Below, class Body>
auto runViState(Below& below, Body&& body) {
  ViLayer<Below> layer(below);
  return std::forward<Body>(body)(layer);
}

// ---- the mode steps ----

// Insert mode: waits for a key with viKeyCommands.
template <class M>
CmdM<M, LineResult> viCommands(const InsertMode& s) {
  return CmdM<M, LineResult>::Action([s](M& m) { return keyCommand(m.viMaps().insert)(s); });
}

// Command mode: waits for a key with the five groups.
template <class M>
CmdM<M, LineResult> viCommandActions(const CommandMode& s) {
  return CmdM<M, LineResult>::Action([s](M& m) { return keyCommand(m.viMaps().command)(s); });
}

template <class M>
CmdM<M, LineResult> continueInMode(const EitherMode& e) {
  if (const auto* c = std::get_if<CommandMode>(&e)) return viCommandActions<M>(*c);
  return viCommands<M>(std::get<InsertMode>(e));
}

// ctrl-d in either mode: end of input on the empty line, otherwise the line is accepted.
template <class S>
  requires Save<S> && Result<S>
CmdM<void, LineResult> eofIfEmpty(const S& s) {
  const InsertMode line = save(s);
  if (line.before.empty() && line.after.empty()) return failCmd(s);
  return finish(s);
}

namespace detail {

inline InsertMode toStartIM(const InsertMode& s) { return moveToStart(s); }
inline InsertMode toEndIM(const InsertMode& s) { return moveToEnd(s); }

template <class S>
Command<void, S, LineResult> finishLine() {
  return [](const S& s) { return finish(s); };
}

inline CmdM<void, EitherMode> inCommandMode(const CommandMode& s) { return pureCmd(EitherMode(s)); }

}  // namespace detail

// Kills back to the start of the big word before the cursor (the 'B' motion).
inline const KillHelper wordErase = SimpleMove{bigWordLeft};

// ---- insert mode ----

template <class M>
KeyCommand<M, InsertMode, InsertMode> simpleInsertions() {
  using Cmd = Command<M, InsertMode, InsertMode>;
  return choiceCmd<Cmd>({
      useKey(simpleKey(LeftKey{}), change<InsertMode>([](const InsertMode& s) { return goLeft(s); })),
      useKey(simpleKey(RightKey{}), change<InsertMode>([](const InsertMode& s) { return goRight(s); })),
      useKey(simpleKey(Backspace{}), change<InsertMode>(deletePrev)),
      useKey(simpleKey(Delete{}), change<InsertMode>(deleteNext)),
      useKey(simpleKey(Home{}), change<InsertMode>(detail::toStartIM)),
      useKey(simpleKey(End{}), change<InsertMode>(detail::toEndIM)),
      insertChars<M>(),
      useKey(ctrlChar(U'l'), Cmd(clearScreenCmd<InsertMode>)),
      useKey(simpleKey(UpKey{}), Cmd(historyBack<M, InsertMode>)),
      useKey(simpleKey(DownKey{}), Cmd(historyForward<M, InsertMode>)),
      useKey(simpleKey(SearchReverse{}), searchForPrefix<M>(Direction::Reverse)),
      useKey(simpleKey(SearchForward{}), searchForPrefix<M>(Direction::Forward)),
      searchHistory<M>(),
      useKey(simpleKey(KillLine{}), killFromHelper<M, InsertMode>(SimpleMove{detail::toStartIM})),
      useKey(ctrlChar(U'w'), killFromHelper<M, InsertMode>(wordErase)),
      completionCmd<M>(simpleChar(U'\t')),
  });
}

// viKeyCommands: the insert-mode map.
template <class M>
KeyCommand<M, InsertMode, LineResult> viKeyCommands() {
  using Cmd = Command<M, InsertMode, LineResult>;
  const Cmd toCommandMode = [](const InsertMode& s) {
    return bindCmd(setState(enterCommandMode(s)), viCommandActions<M>);
  };
  return choiceCmd<Cmd>({
      useKey(simpleChar(U'\n'), detail::finishLine<InsertMode>()),
      useKey(ctrlChar(U'd'), Cmd(eofIfEmpty<InsertMode>)),
      followedBy(simpleInsertions<M>(), viCommands<M>),
      useKey(simpleChar(U'\x1b'), toCommandMode),
  });
}

// ---- command mode ----

template <class M>
KeyCommand<M, CommandMode, CommandMode> simpleCmdActions() {
  using Cmd = Command<M, CommandMode, CommandMode>;
  const auto thenToStart = [](CmdM<M, CommandMode> (*step)(const CommandMode&)) {
    return Cmd([step](const CommandMode& s) {
      return bindCmd(step(s), [](const CommandMode& t) { return setState(moveToStart(t)); });
    });
  };
  const Cmd newer = thenToStart(historyForward<M, CommandMode>);
  const Cmd older = thenToStart(historyBack<M, CommandMode>);
  return choiceCmd<Cmd>({
      useKey(simpleChar(U'\x1b'), change<CommandMode>([](const CommandMode& s) { return s; })),
      useKey(simpleChar(U'D'), Cmd(andThen(noArg, killAndStoreCmd<M>(SimpleMove{detail::toEndIM})))),
      useKey(ctrlChar(U'l'), Cmd(clearScreenCmd<CommandMode>)),
      useKey(simpleChar(U'u'), Cmd(commandUndo<M, CommandMode>)),
      useKey(ctrlChar(U'r'), Cmd(commandRedo<M, CommandMode>)),
      useKey(simpleChar(U'j'), newer),
      useKey(simpleChar(U'k'), older),
      useKey(simpleKey(DownKey{}), newer),
      useKey(simpleKey(UpKey{}), older),
      useKey(simpleKey(KillLine{}), Cmd(andThen(noArg, killAndStoreCmd<M>(SimpleMove{detail::toStartIM})))),
  });
}

template <class M>
KeyCommand<M, CommandMode, InsertMode> exitingCommands() {
  using Cmd = Command<M, CommandMode, InsertMode>;
  const Cmd atStart = change<CommandMode>([](const CommandMode& s) { return moveToStart(insertFromCommandMode(s)); });
  const Cmd atEnd = change<CommandMode>([](const CommandMode& s) { return moveToEnd(appendFromCommandMode(s)); });
  return choiceCmd<Cmd>({
      useKey(simpleChar(U'i'), change<CommandMode>(insertFromCommandMode)),
      useKey(simpleChar(U'I'), atStart),
      useKey(simpleKey(Home{}), atStart),
      useKey(simpleChar(U'a'), change<CommandMode>(appendFromCommandMode)),
      useKey(simpleChar(U'A'), atEnd),
      useKey(simpleKey(End{}), atEnd),
      useKey(simpleChar(U's'),
             change<CommandMode>([](const CommandMode& s) { return insertFromCommandMode(deleteChar(s)); })),
      useKey(simpleChar(U'S'), Cmd(andThen(noArg, killAndStoreI<M>(killAll)))),
      useKey(simpleChar(U'C'), Cmd(andThen(noArg, killAndStoreI<M>(SimpleMove{detail::toEndIM})))),
  });
}

// '.': the line recorded for undo, then the recorded change with the count.
template <class M>
  requires MonadState<M, ViState<M>> && MonadState<M, Undo>
CmdM<M, EitherMode> repeatLastChange(const CountedLine& am) {
  return bindCmd(saveForUndo<M>(am.argState), [am](const CommandMode&) {
    return CmdM<M, EitherMode>::Action([am](M& m) { return get<ViState<M>>(m).lastCommand(am); });
  });
}

// The commands that take a count.
template <class M>
KeyCommand<M, CountedLine, EitherMode> repeatableCommands() {
  using Cmd = Command<M, CountedLine, EitherMode>;
  return choiceCmd<Cmd>({
      useKey(simpleChar(U'.'), Cmd(repeatLastChange<M>)),
  });
}

namespace detail {
template <class M>
CmdM<M, EitherMode> countedStep(const CountedLine& am) {
  return CmdM<M, EitherMode>::Action([am](M& m) { return keyCommand(m.viMaps().counted)(am); });
}

// After a count digit: more digits, a counted command, or any other key, which drops
// the count and is read again in command mode.
template <class M>
KeyCommand<M, CountedLine, EitherMode> countedKeys() {
  using Cmd = Command<M, CountedLine, EitherMode>;
  const Cmd dropCount = [](const CountedLine& am) {
    return bindCmd(setState(am.argState), detail::inCommandMode);
  };
  return choiceCmd<Cmd>({
      followedBy(foreachDigit<CountedLine>(addDigit<CommandMode>, anyDigits), countedStep<M>),
      repeatableCommands<M>(),
      withoutConsuming(dropCount),
  });
}
}  // namespace detail

// An optional count, then a command that takes one (with count 1 when none was typed).
template <class M>
KeyCommand<M, CommandMode, EitherMode> repeatedCommands() {
  const auto start = [](std::int64_t d, const CommandMode& s) { return startArg(d, s); };
  return choiceCmd<Command<M, CommandMode, EitherMode>>({
      followedBy(foreachDigit<CommandMode>(start, firstDigits), detail::countedStep<M>),
      doBefore(noArg, repeatableCommands<M>()),
  });
}

template <class M>
KeyCommand<M, CommandMode, LineResult> commandModeKeys() {
  using Cmd = Command<M, CommandMode, LineResult>;
  return choiceCmd<Cmd>({
      useKey(simpleChar(U'\n'), detail::finishLine<CommandMode>()),
      useKey(ctrlChar(U'd'), Cmd(eofIfEmpty<CommandMode>)),
      followedBy(simpleCmdActions<M>(), viCommandActions<M>),
      followedBy(exitingCommands<M>(), viCommands<M>),
      followedBy(repeatedCommands<M>(), continueInMode<M>),
  });
}

template <class M>
ViMaps<M> buildViMaps() {
  return ViMaps<M>{viKeyCommands<M>(), commandModeKeys<M>(), detail::countedKeys<M>()};
}

}  // namespace quenlo::vi
