// The Emacs-style key map, built once.
#include "emacs.hpp"

#include "command/completion_commands.hpp"
#include "command/history_commands.hpp"
#include "command/history_search.hpp"
#include "command/kill_ring.hpp"
#include "command/undo.hpp"
#include "edit_primitives.hpp"
#include "emacs/words.hpp"
#include "emacs/yank.hpp"
#include "keys.hpp"

namespace quenlo {

namespace {

using EmacsCommand = KeyCommand<InsertMode, InsertMode>;

// A line function as a command that shows its result.
template <class F>
Command<InsertMode, InsertMode> changeLine(F f) {
  return change<InsertMode>([f = std::move(f)](const InsertMode& s) { return f(s); });
}

EmacsCommand simpleActions() {
  return choiceCmd<Command<InsertMode, InsertMode>>({
      useKey(simpleKey(LeftKey{}), changeLine([](const InsertMode& s) { return goLeft(s); })),
      useKey(simpleKey(RightKey{}), changeLine([](const InsertMode& s) { return goRight(s); })),
      useKey(simpleKey(Backspace{}), changeLine(deletePrev)),
      useKey(simpleKey(Delete{}), changeLine(deleteNext)),
      changeFromChar<InsertMode>(insertChar),
      completionCmd(simpleChar(U'\t')),
      useKey(simpleKey(UpKey{}), Command<InsertMode, InsertMode>(historyBack<InsertMode>)),
      useKey(simpleKey(DownKey{}), Command<InsertMode, InsertMode>(historyForward<InsertMode>)),
      useKey(simpleKey(SearchReverse{}), searchForPrefix(Direction::Reverse)),
      useKey(simpleKey(SearchForward{}), searchForPrefix(Direction::Forward)),
      searchHistory(),
  });
}

Command<InsertMode, InsertMode> killCmd(InsertMode (*motion)(const InsertMode&)) {
  return killFromHelper<InsertMode>(SimpleMove{motion});
}

EmacsCommand controlActions() {
  const Command<InsertMode, InsertMode> undo = Command<InsertMode, InsertMode>(commandUndo<InsertMode>);
  const auto toStart = changeLine([](const InsertMode& s) { return moveToStart(s); });
  const auto toEnd = changeLine([](const InsertMode& s) { return moveToEnd(s); });
  return choiceCmd<Command<InsertMode, InsertMode>>({
      useKey(ctrlChar(U'a'), toStart),
      useKey(ctrlChar(U'e'), toEnd),
      useKey(ctrlChar(U'b'), changeLine([](const InsertMode& s) { return goLeft(s); })),
      useKey(ctrlChar(U'f'), changeLine([](const InsertMode& s) { return goRight(s); })),
      useKey(ctrlChar(U'l'), Command<InsertMode, InsertMode>(clearScreenCmd<InsertMode>)),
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
      useKey(ctrlChar(U'p'), Command<InsertMode, InsertMode>(historyBack<InsertMode>)),
      useKey(ctrlChar(U'n'), Command<InsertMode, InsertMode>(historyForward<InsertMode>)),
      useKey(metaChar(U'<'), Command<InsertMode, InsertMode>(historyStart<InsertMode>)),
      useKey(metaChar(U'>'), Command<InsertMode, InsertMode>(historyEnd<InsertMode>)),
      useKey(simpleKey(Home{}), toStart),
      useKey(simpleKey(End{}), toEnd),
      useKey(ctrlChar(U'w'), killCmd(bigWordLeft)),
      useKey(metaKey(simpleKey(Backspace{})), killCmd(wordLeft)),
      useKey(metaChar(U'd'), killCmd(wordRight)),
      useKey(ctrlChar(U'k'), killCmd([](const InsertMode& s) { return moveToEnd(s); })),
      useKey(simpleKey(KillLine{}), killCmd([](const InsertMode& s) { return moveToStart(s); })),
      useKey(ctrlChar(U'y'), Command<InsertMode, InsertMode>(rotatePaste)),
  });
}

// During a delete run ctrl-d only deletes, even on a line it has emptied.
CmdM<LineResult> justDelete(const InsertMode& s) {
  const Command<InsertMode, LineResult> again = [](const InsertMode& line) {
    return bindCmd(setState(deleteNext(line)), justDelete);
  };
  return keyChoiceCmd<InsertMode, LineResult>({useKey(ctrlChar(U'd'), again), emacsCommands()})(s);
}

// ctrl-d: end of input on an empty line, else delete at the cursor and a delete run.
CmdM<LineResult> deleteCharOrEOF(const InsertMode& s) {
  if (s.before.empty() && s.after.empty()) return failCmd(s);
  return bindCmd(setState(deleteNext(s)), justDelete);
}

KeyCommand<InsertMode, LineResult> enders() {
  return choiceCmd<Command<InsertMode, LineResult>>({
      useKey(simpleChar(U'\n'), Command<InsertMode, LineResult>([](const InsertMode& s) { return finish(s); })),
      useKey(ctrlChar(U'd'), Command<InsertMode, LineResult>(deleteCharOrEOF)),
  });
}

KeyCommand<InsertMode, LineResult> buildEmacsCommands() {
  const Command<InsertMode, LineResult> next = [](const InsertMode& s) {
    return keyCommand(emacsCommands())(s);
  };
  return choiceCmd<Command<InsertMode, LineResult>>({
      followedBy(choiceCmd<Command<InsertMode, InsertMode>>({simpleActions(), controlActions()}), next),
      enders(),
  });
}

}  // namespace

// Built once; every wait sees the same bindings.
const KeyCommand<InsertMode, LineResult>& emacsCommands() {
  static const KeyCommand<InsertMode, LineResult> map = buildEmacsCommands();
  return map;
}

}  // namespace quenlo
