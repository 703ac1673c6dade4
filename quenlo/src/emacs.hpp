#pragma once
// The Emacs-style key map of the line editor. Three tables, looked up in the order
// simpleActions, controlActions, enders; after any command of the first two the
// editor waits with the whole map again, the enders end the read.
#include <optional>
#include <string>

#include "command.hpp"
#include "command/completion_commands.hpp"
#include "command/history_commands.hpp"
#include "command/history_search.hpp"
#include "command/kill_ring.hpp"
#include "command/undo.hpp"
#include "edit_primitives.hpp"
#include "emacs/words.hpp"
#include "emacs/yank.hpp"
#include "keys.hpp"
#include "line_state.hpp"

namespace quenlo {

using LineResult = std::optional<std::u32string>;
template <class M>
using EmacsCommand = KeyCommand<M, InsertMode, InsertMode>;

template <class M>
const KeyCommand<M, InsertMode, LineResult>& emacsCommands();

namespace detail {

// A line function as a command that shows its result.
template <class F>
Command<void, InsertMode, InsertMode> changeLine(F f) {
  return change<InsertMode>([f = std::move(f)](const InsertMode& s) { return f(s); });
}

template <class M>
Command<M, InsertMode, InsertMode> asCommand(CmdM<M, InsertMode> (*c)(const InsertMode&)) {
  return c;
}

template <class M>
EmacsCommand<M> simpleActions() {
  return choiceCmd<Command<M, InsertMode, InsertMode>>({
      useKey(simpleKey(LeftKey{}), changeLine([](const InsertMode& s) { return goLeft(s); })),
      useKey(simpleKey(RightKey{}), changeLine([](const InsertMode& s) { return goRight(s); })),
      useKey(simpleKey(Backspace{}), changeLine(deletePrev)),
      useKey(simpleKey(Delete{}), changeLine(deleteNext)),
      changeFromChar<InsertMode>(insertChar),
      completionCmd<M>(simpleChar(U'\t')),
      useKey(simpleKey(UpKey{}), asCommand<M>(historyBack<M, InsertMode>)),
      useKey(simpleKey(DownKey{}), asCommand<M>(historyForward<M, InsertMode>)),
      useKey(simpleKey(SearchReverse{}), Command<M, InsertMode, InsertMode>(searchForPrefix<M>(Direction::Reverse))),
      useKey(simpleKey(SearchForward{}), Command<M, InsertMode, InsertMode>(searchForPrefix<M>(Direction::Forward))),
      searchHistory<M>(),
  });
}

template <class M>
Command<M, InsertMode, InsertMode> killCmd(InsertMode (*motion)(const InsertMode&)) {
  return killFromHelper<M, InsertMode>(SimpleMove{motion});
}

template <class M>
EmacsCommand<M> controlActions() {
  const Command<M, InsertMode, InsertMode> undo = asCommand<M>(commandUndo<M, InsertMode>);
  const auto toStart = changeLine([](const InsertMode& s) { return moveToStart(s); });
  const auto toEnd = changeLine([](const InsertMode& s) { return moveToEnd(s); });
  return choiceCmd<Command<M, InsertMode, InsertMode>>({
      useKey(ctrlChar(U'a'), toStart),
      useKey(ctrlChar(U'e'), toEnd),
      useKey(ctrlChar(U'b'), changeLine([](const InsertMode& s) { return goLeft(s); })),
      useKey(ctrlChar(U'f'), changeLine([](const InsertMode& s) { return goRight(s); })),
      useKey(ctrlChar(U'l'), Command<void, InsertMode, InsertMode>(clearScreenCmd<InsertMode>)),
      useKey(metaChar(U'f'), changeLine(wordRight)),
      useKey(metaChar(U'b'), changeLine(wordLeft)),
      useKey(ctrlKey(simpleKey(LeftKey{})), changeLine(wordLeft)),
      useKey(ctrlKey(simpleKey(RightKey{})), changeLine(wordRight)),
      useKey(metaChar(U'c'), changeLine([](const InsertMode& s) { return modifyWord(capitalize, s); })),
      useKey(metaChar(U'l'), changeLine([](const InsertMode& s) { return modifyWord(lowerCaseWord, s); })),
      useKey(metaChar(U'u'), changeLine([](const InsertMode& s) { return modifyWord(upperCaseWord, s); })),
      useKey(ctrlChar(U'_'), undo),
      useKey(ctrlChar(U'x'), try_(useKey(ctrlChar(U'u'), undo))),
      useKey(ctrlChar(U't'), changeLine(transposeChars)),
      useKey(ctrlChar(U'p'), asCommand<M>(historyBack<M, InsertMode>)),
      useKey(ctrlChar(U'n'), asCommand<M>(historyForward<M, InsertMode>)),
      useKey(metaChar(U'<'), asCommand<M>(historyStart<M, InsertMode>)),
      useKey(metaChar(U'>'), asCommand<M>(historyEnd<M, InsertMode>)),
      useKey(simpleKey(Home{}), toStart),
      useKey(simpleKey(End{}), toEnd),
      useKey(ctrlChar(U'w'), killCmd<M>(bigWordLeft)),
      useKey(metaKey(simpleKey(Backspace{})), killCmd<M>(wordLeft)),
      useKey(metaChar(U'd'), killCmd<M>(wordRight)),
      useKey(ctrlChar(U'k'), killCmd<M>([](const InsertMode& s) { return moveToEnd(s); })),
      useKey(simpleKey(KillLine{}), killCmd<M>([](const InsertMode& s) { return moveToStart(s); })),
      useKey(ctrlChar(U'y'), asCommand<M>(rotatePaste<M>)),
  });
}

// During a delete run ctrl-d only deletes, even on a line it has emptied.
template <class M>
CmdM<M, LineResult> justDelete(const InsertMode& s) {
  const Command<M, InsertMode, LineResult> again = [](const InsertMode& line) {
    return bindCmd(CmdM<M, InsertMode>(setState(deleteNext(line))), justDelete<M>);
  };
  return keyChoiceCmd<M, InsertMode, LineResult>({useKey(ctrlChar(U'd'), again), emacsCommands<M>()})(s);
}

// ctrl-d: end of input on an empty line, else delete at the cursor and a delete run.
template <class M>
CmdM<M, LineResult> deleteCharOrEOF(const InsertMode& s) {
  if (s.before.empty() && s.after.empty()) return failCmd(s);
  return bindCmd(CmdM<M, InsertMode>(setState(deleteNext(s))), justDelete<M>);
}

template <class M>
KeyCommand<M, InsertMode, LineResult> enders() {
  return choiceCmd<Command<M, InsertMode, LineResult>>({
      useKey(simpleChar(U'\n'), Command<M, InsertMode, LineResult>([](const InsertMode& s) { return finish(s); })),
      useKey(ctrlChar(U'd'), Command<M, InsertMode, LineResult>(deleteCharOrEOF<M>)),
  });
}

template <class M>
KeyCommand<M, InsertMode, LineResult> buildEmacsCommands() {
  const Command<M, InsertMode, LineResult> next = [](const InsertMode& s) {
    return keyCommand(emacsCommands<M>())(s);
  };
  return choiceCmd<Command<M, InsertMode, LineResult>>({
      followedBy(choiceCmd<Command<M, InsertMode, InsertMode>>({simpleActions<M>(), controlActions<M>()}), next),
      enders<M>(),
  });
}

}  // namespace detail

// The whole map, built once per context type; every wait sees the same bindings.
template <class M>
const KeyCommand<M, InsertMode, LineResult>& emacsCommands() {
  static const KeyCommand<M, InsertMode, LineResult> map = detail::buildEmacsCommands<M>();
  return map;
}

}  // namespace quenlo
