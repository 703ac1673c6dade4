// The command mode and counts of the vi map, and the maps, built once.
#include "vi/vi_commands.hpp"

#include <cstdint>
#include <utility>
#include <variant>

#include "command/completion_commands.hpp"
#include "command/history_commands.hpp"
#include "command/history_search.hpp"
#include "command/kill_ring.hpp"
#include "command/undo.hpp"
#include "edit_primitives.hpp"
#include "editor.hpp"
#include "keys.hpp"
#include "vi/counts.hpp"
#include "vi/operators.hpp"
#include "vi/replace.hpp"
#include "vi/search.hpp"
#include "vi/vi_keys.hpp"
#include "vi/vi_state.hpp"

namespace quenlo::vi {

using detail::eofIfEmpty;
using detail::finishLine;
using detail::toEndIM;
using detail::toStartIM;

namespace {

// The three maps, built together by viMaps(); a binding in one reaches another only through a wait
// function when it runs.
struct ViMaps {
  KeyCommand<InsertMode, LineResult> insert;   // viKeyCommands
  KeyCommand<CommandMode, LineResult> command;  // the groups of viCommandActions
  KeyCommand<CountedLine, EitherMode> counted;  // the keys after a count digit
};

// Declared ahead because countedWait, above its definition, looks the maps up.
const ViMaps& viMaps();

// A counted command may end in either mode; CommandMode, the first alternative, goes back to the
// command-mode wait and InsertMode to the insert-mode wait.
CmdM<LineResult> continueInMode(const EitherMode& e) {
  if (const auto* c = std::get_if<CommandMode>(&e)) return viCommandActions(*c);
  return viCommands(std::get<InsertMode>(e));
}

// Wraps the state as EitherMode with no action, so the next key is read in command mode.
CmdM<EitherMode> inCommandMode(const CommandMode& s) { return pureCmd(EitherMode(s)); }

// ---- command mode ----

KeyCommand<CommandMode, CommandMode> simpleCmdActions() {
  using Cmd = Command<CommandMode, CommandMode>;
  // Runs a history step, then puts the cursor at the start of the line it shows; j/k and Down/Up
  // share the two commands built from it.
  const auto thenToStart = [](CmdM<CommandMode> (*step)(const CommandMode&)) {
    return Cmd([step](const CommandMode& s) {
      return bindCmd(step(s), [](const CommandMode& t) { return setState(moveToStart(t)); });
    });
  };
  const Cmd newer = thenToStart(historyForward<CommandMode>);
  const Cmd older = thenToStart(historyBack<CommandMode>);
  // The empty text given to n and N makes viSearchHist reuse the last text searched.
  return choiceCmd<Cmd>({
      useKey(simpleChar(U'\x1b'), "showLine", change<CommandMode>([](const CommandMode& s) { return s; })),
      useKey(simpleChar(U'r'), "replaceOnce", Cmd(replaceOnce)),
      useKey(simpleChar(U'R'), "replaceLoop", Cmd(replaceLoop)),
      useKey(simpleChar(U'D'), "killToEnd", Cmd(andThen(noArg, killAndStoreCmd(SimpleMove{toEndIM})))),
      useKey(ctrlChar(U'l'), "clearScreenCmd", Cmd(clearScreenCmd<CommandMode>)),
      useKey(simpleChar(U'u'), "commandUndo", Cmd(commandUndo<CommandMode>)),
      useKey(ctrlChar(U'r'), "commandRedo", Cmd(commandRedo<CommandMode>)),
      useKey(simpleChar(U'j'), "historyForward", newer),
      useKey(simpleChar(U'k'), "historyBack", older),
      useKey(simpleKey(DownKey{}), "historyForward", newer),
      useKey(simpleKey(UpKey{}), "historyBack", older),
      useKey(simpleChar(U'/'), "viEnterSearch /", viEnterSearch(U'/', Direction::Reverse)),
      useKey(simpleChar(U'?'), "viEnterSearch ?", viEnterSearch(U'?', Direction::Forward)),
      useKey(simpleChar(U'n'), "viSearchHist Reverse", viSearchHist(Direction::Reverse, Graphemes{})),
      useKey(simpleChar(U'N'), "viSearchHist Forward", viSearchHist(Direction::Forward, Graphemes{})),
      useKey(simpleKey(KillLine{}), "killToStart", Cmd(andThen(noArg, killAndStoreCmd(SimpleMove{toStartIM})))),
  });
}

// Every binding here leaves command mode and waits next in insert mode; S and C kill through
// killAndStoreI, so they are recorded as the last change, with noArg giving the count when none
// was typed.
KeyCommand<CommandMode, InsertMode> exitingCommands() {
  using Cmd = Command<CommandMode, InsertMode>;
  const Cmd atStart = change<CommandMode>([](const CommandMode& s) { return moveToStart(insertFromCommandMode(s)); });
  const Cmd atEnd = change<CommandMode>([](const CommandMode& s) { return moveToEnd(appendFromCommandMode(s)); });
  return choiceCmd<Cmd>({
      useKey(simpleChar(U'i'), "insertFromCommandMode", change<CommandMode>(insertFromCommandMode)),
      useKey(simpleChar(U'I'), "insertAtStart", atStart),
      useKey(simpleKey(Home{}), "insertAtStart", atStart),
      useKey(simpleChar(U'a'), "appendFromCommandMode", change<CommandMode>(appendFromCommandMode)),
      useKey(simpleChar(U'A'), "appendAtEnd", atEnd),
      useKey(simpleKey(End{}), "appendAtEnd", atEnd),
      useKey(simpleChar(U's'), "substituteChar",
             change<CommandMode>([](const CommandMode& s) { return insertFromCommandMode(deleteChar(s)); })),
      useKey(simpleChar(U'S'), "substituteLine", Cmd(andThen(noArg, killAndStoreI(killAll)))),
      useKey(simpleChar(U'C'), "changeToEnd", Cmd(andThen(noArg, killAndStoreI(SimpleMove{toEndIM})))),
  });
}

// The mode steps reach their map when the walk gets there, as one action step: a
// pending redraw is shown before the next key is read.
CmdM<EitherMode> countedWait(const CountedLine& am) {
  // Built on the first counted key, when viMaps() is already complete; looking the map up while
  // countedKeys builds it would re-enter viMaps() during its own initialisation.
  static const Command<CountedLine, EitherMode> wait = keyCommand(viMaps().counted);
  return wait(am);
}
CmdM<EitherMode> countedStep(const CountedLine& am) {
  return CmdM<EitherMode>::Action([am](LineEditor&) { return countedWait(am); });
}

// After a count digit: more digits, a counted command, or any other key, which drops
// the count and is read again in command mode.
KeyCommand<CountedLine, EitherMode> countedKeys() {
  using Cmd = Command<CountedLine, EitherMode>;
  // Drops the count by going back to the bare command-mode state.
  const Cmd dropCount = [](const CountedLine& am) { return bindCmd(setState(am.argState), inCommandMode); };
  // dropCount must come last: it takes any key that neither a digit nor a counted command matched.
  return choiceCmd<Cmd>({
      named("count digit", followedBy(foreachDigit<CountedLine>(addDigit<CommandMode>, anyDigits), countedStep)),
      repeatableCommands(),
      named("dropCount", withoutConsuming(dropCount)),
  });
}

// An optional count, then a command that takes one (with count 1 when none was typed).
KeyCommand<CommandMode, EitherMode> repeatedCommands() {
  // The first digit starts the count from the bare command-mode state; later digits go through
  // addDigit on the CountedLine.
  const auto start = [](std::int64_t d, const CommandMode& s) { return startArg(d, s); };
  return choiceCmd<Command<CommandMode, EitherMode>>({
      named("count digit", followedBy(foreachDigit<CommandMode>(start, firstDigits), countedStep)),
      doBefore(noArg, repeatableCommands()),
  });
}

// Each group hands its result to the wait for the mode it ends in: simple actions back to command
// mode, exiting commands to insert mode, counted commands to whichever mode they leave.
KeyCommand<CommandMode, LineResult> commandModeKeys() {
  using Cmd = Command<CommandMode, LineResult>;
  return choiceCmd<Cmd>({
      useKey(simpleChar(U'\n'), "finish", finishLine<CommandMode>()),
      useKey(ctrlChar(U'd'), "eofIfEmpty", Cmd(eofIfEmpty<CommandMode>)),
      followedBy(simpleCmdActions(), viCommandActions),
      followedBy(exitingCommands(), viCommands),
      followedBy(repeatedCommands(), continueInMode),
  });
}

// A function-local static, so the maps are built once, on the first call, with initialisation the
// language makes thread-safe; none of the three builders calls viMaps() while building.
const ViMaps& viMaps() {
  static const ViMaps maps{detail::viKeyCommands(), commandModeKeys(), countedKeys()};
  return maps;
}

}  // namespace

// Both return references to the shared maps, which live until the program ends.
const KeyCommand<InsertMode, LineResult>& viInsertMap() { return viMaps().insert; }
const KeyCommand<CommandMode, LineResult>& viCommandMap() { return viMaps().command; }

namespace {
// Like countedWait, the wait is made from the map on first use, not when the map is built.
CmdM<LineResult> insertModeWait(const InsertMode& s) {
  static const Command<InsertMode, LineResult> wait = keyCommand(viMaps().insert);
  return wait(s);
}
CmdM<LineResult> commandModeWait(const CommandMode& s) {
  static const Command<CommandMode, LineResult> wait = keyCommand(viMaps().command);
  return wait(s);
}
}  // namespace

// The Action defers the lookup until the command runs, with the state captured by copy, so
// building a map that refers to insert mode never builds the insert-mode map itself.
CmdM<LineResult> viCommands(const InsertMode& s) {
  return CmdM<LineResult>::Action([s](LineEditor&) { return insertModeWait(s); });
}

CmdM<LineResult> viCommandActions(const CommandMode& s) {
  return CmdM<LineResult>::Action([s](LineEditor&) { return commandModeWait(s); });
}

}  // namespace quenlo::vi
