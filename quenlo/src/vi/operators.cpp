/*
 * Builds the counted commands of command mode as key maps over a CountedLine. The operators 'd',
 * 'c' and 'y' each wait on a static map: a new count, the doubled key for the whole line, a motion
 * turned into a KillHelper, or a cancel that reads the key again. Changes go through
 * storedCmdAction so that '.' can replay them. repeatableCommands joins the operators, the simple
 * changes and the motions into one table built on first use.
 */
#include "vi/operators.hpp"

#include <utility>
#include <vector>

#include "command/undo.hpp"
#include "edit_primitives.hpp"
#include "editor.hpp"
#include "keys.hpp"
#include "vi/brace_match.hpp"
#include "vi/char_search.hpp"
#include "vi/counts.hpp"
#include "vi/motions.hpp"
#include "vi/movement_keys.hpp"
#include "vi/replace.hpp"
#include "vi/vi_state.hpp"

namespace quenlo::vi {

namespace {

using CmdCmd = Command<CountedLine, CommandMode>;
using EitherCmd = Command<CountedLine, EitherMode>;

EitherMode left(const CommandMode& s) { return s; }

// Drops the count and shows the line; the editor stays in command mode.
CmdM<CommandMode> cancelOperator(const CountedLine& am) { return setState(am.argState); }
// 'c' yields EitherMode, so its cancel lifts the command-mode result with left.
CmdM<EitherMode> cancelChange(const CountedLine& am) { return mapCmd(left, cancelOperator(am)); }

CmdCmd killToCommandMode(KillHelper h) { return killAndStoreCmd(std::move(h)); }
EitherCmd killToInsertMode(KillHelper h) { return killAndStoreIE(std::move(h)); }

CommandMode deleteCharBefore(const CommandMode& s) { return withCommandMode(deletePrev, s); }
CommandMode swapCaseAndMoveRight(const CommandMode& s) { return goRight(flipCase(s)); }

// The counted line as it goes to an operator's map: a first digit there replaces the
// count, and the operator waits again.
template <class T>
KeyCommand<CountedLine, T> newCount(CmdM<T> (*op)(const CountedLine&)) {
  // reinputArg binds only 1 to 9, so '0' after 'd' reaches the motions table as the start-of-line
  // motion rather than a digit. A new count replaces the old one: "2d3w" counts 3, not 6, and the
  // same operator then waits again.
  return followedBy(reinputArg<CommandMode>(), op);
}

// '.': one undo record, then the recorded change with the count typed before '.'.
CmdM<EitherMode> repeatLastChange(const CountedLine& am) {
  // The undo record is taken before the replay. The replay itself is whatever the editor's vi
  // state holds as the last command, run with this count.
  return bindCmd(saveForUndo(am.argState), [am](const CommandMode&) {
    return CmdM<EitherMode>::Action([am](LineEditor& m) { return m.vi.lastCommand(am); });
  });
}

KeyCommand<CountedLine, CommandMode> repeatableCmdMode() {
  using PasteFn = CommandMode (*)(const Graphemes&, const CommandMode&);
  const auto paste = [](PasteFn f) { return storedCmdAction(pasteCommand<CommandMode>(f)); };
  return choiceCmd<CmdCmd>({
      useKey(simpleChar(U'x'), "deleteChar", repeatableChange(deleteChar)),
      useKey(simpleChar(U'X'), "deleteCharBefore", repeatableChange(deleteCharBefore)),
      useKey(simpleChar(U'~'), "swapCase", repeatableChange(swapCaseAndMoveRight)),
      useKey(simpleChar(U'p'), "pasteAfter", paste(pasteGraphemesAfter)),
      useKey(simpleChar(U'P'), "pasteBefore", paste(pasteGraphemesBefore)),
      useKey(simpleChar(U'd'), "deletionCmd", CmdCmd(deletionCmd)),
      useKey(simpleChar(U'y'), "yankCommand", CmdCmd(yankCommand)),
      useKey(ctrlChar(U'w'), "wordErase", killAndStoreCmd(wordErase)),
      pureMovements(),
  });
}

}  // namespace

Command<CountedLine, CommandMode> repeatableChange(CommandMode (*f)(const CommandMode&)) {
  // The undo record holds the line from before the first of the counted applications, so one undo
  // reverts all of them.
  return storedCmdAction([f](const CountedLine& am) {
    return bindCmd(saveForUndo(am), [f](const CountedLine& st) { return setState(applyArg(f, st)); });
  });
}

Command<CountedLine, CommandMode> copyAndStore(KillHelper helper) {
  return storedCmdAction([helper = std::move(helper)](const CountedLine& am) {
    // countedKill folds the count into a SimpleMove, so the copy spans the whole stretch of n
    // motions. A GenericKill keeps its own range.
    return copyFromArgHelper<CommandMode>(countedKill(helper, am.arg))(am);
  });
}

namespace {

// The motion keys that name the text of an operator: each gives a KillHelper to
// onKill; cancel runs when a character search gets a key that names no character.
template <class T>
KeyCommand<CountedLine, T> useMovementsForKill(Command<CountedLine, T> cancel,
                                               Command<CountedLine, T> (*onKill)(KillHelper)) {
  using Cmd = Command<CountedLine, T>;
  const auto search = [cancel, onKill](char32_t key, std::string_view name, Motion (*makeMotion)(char32_t)) {
    const Cmd onChar = [onKill, makeMotion](const Key& k, const CountedLine& am) {
      return onKill(SimpleMove{makeMotion(*quenlo::detail::printableKeyChar(k))})(am);
    };
    return useKey(simpleChar(key), name, keyChoiceCmd<CountedLine, T>({onPrintableChar(onChar), withoutConsuming(cancel)}));
  };
  // For operators, 'f' uses findRightPast so that the found x falls inside the range. 't' uses
  // findRight, which stops on the x, so the range ends just before it. 'e' and 'E' use the forms
  // that stop just past the word.
  std::vector<KeyCommand<CountedLine, T>> maps{
      useKey(simpleChar(U'e'), "goToWordDelEnd", onKill(SimpleMove{goToWordDelEnd})),
      useKey(simpleChar(U'E'), "goToBigWordDelEnd", onKill(SimpleMove{goToBigWordDelEnd})),
      useKey(simpleChar(U'%'), "deleteMatchingBrace", onKill(GenericKill{deleteMatchingBrace})),
      search(U'f', "findRightPast", findRightPast),
      search(U'F', "findLeft", findLeft),
      search(U't', "findRight", findRight),
      search(U'T', "tillLeft", tillLeft),
  };
  // The motions table comes after the entries above, which also bind 'e', 'E' and '%'. Those
  // earlier entries are the ones looked up first.
  for (const MovementKey& row : movements()) maps.push_back(useKey(row.key, row.name, onKill(SimpleMove{row.motion})));
  return choiceCmd<Cmd>(std::move(maps));
}

}  // namespace

CmdM<CommandMode> deletionCmd(const CountedLine& am) {
  static const CmdCmd wait = keyChoiceCmd<CountedLine, CommandMode>({
      newCount(deletionCmd),
      useKey(simpleChar(U'd'), "killAll", killAndStoreCmd(killAll)),
      useMovementsForKill(CmdCmd(cancelOperator), killToCommandMode),
      withoutConsuming(CmdCmd(cancelOperator)),
  });
  return wait(am);
}

CmdM<EitherMode> deletionToInsertCmd(const CountedLine& am) {
  // 'w' and 'W' are bound to the end-of-word forms ahead of the motions table, so "cw" stops at
  // the end of the word instead of at the start of the next one.
  static const EitherCmd wait = keyChoiceCmd<CountedLine, EitherMode>({
      newCount(deletionToInsertCmd),
      useKey(simpleChar(U'c'), "killAll", killAndStoreIE(killAll)),
      useKey(simpleChar(U'w'), "goToWordDelEnd", killAndStoreIE(SimpleMove{goToWordDelEnd})),
      useKey(simpleChar(U'W'), "goToBigWordDelEnd", killAndStoreIE(SimpleMove{goToBigWordDelEnd})),
      useMovementsForKill(EitherCmd(cancelChange), killToInsertMode),
      withoutConsuming(EitherCmd(cancelChange)),
  });
  return wait(am);
}

CmdM<CommandMode> yankCommand(const CountedLine& am) {
  static const CmdCmd wait = keyChoiceCmd<CountedLine, CommandMode>({
      newCount(yankCommand),
      useKey(simpleChar(U'y'), "killAll", copyAndStore(killAll)),
      useMovementsForKill(CmdCmd(cancelOperator), copyAndStore),
      withoutConsuming(CmdCmd(cancelOperator)),
  });
  return wait(am);
}

const KeyCommand<CountedLine, EitherMode>& repeatableCommands() {
  static const KeyCommand<CountedLine, EitherMode> keys = choiceCmd<EitherCmd>({
      useKey(simpleChar(U'c'), "deletionToInsertCmd", EitherCmd(deletionToInsertCmd)),
      followedBy(repeatableCmdMode(), [](const CommandMode& s) { return pureCmd(left(s)); }),
      useKey(simpleChar(U'.'), "repeatLastChange", EitherCmd(repeatLastChange)),
  });
  return keys;
}

}  // namespace quenlo::vi
