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
using Step = Command<InsertMode, InsertMode>;
using LineFn = InsertMode (*)(const InsertMode&);

// A line function as a command that shows its result.
Step changeLine(LineFn f) { return change<InsertMode>(f); }

// Adapters that give the motions and word edits the plain LineFn signature changeLine and killCmd
// take; the case ones fix modifyWord's function argument.
InsertMode left(const InsertMode& s) { return goLeft(s); }
InsertMode right(const InsertMode& s) { return goRight(s); }
InsertMode toStart(const InsertMode& s) { return moveToStart(s); }
InsertMode toEnd(const InsertMode& s) { return moveToEnd(s); }
InsertMode capitalizeWord(const InsertMode& s) { return modifyWord(capitalize, s); }
InsertMode lowerWord(const InsertMode& s) { return modifyWord(lowerCaseWord, s); }
InsertMode upperWord(const InsertMode& s) { return modifyWord(upperCaseWord, s); }

// insertChar and completionCmd are bound without useKey: changeFromChar takes the typed character
// itself, and completionCmd is handed its tab key directly.
EmacsCommand simpleActions() {
  return choiceCmd<Step>({
      useKey(simpleKey(LeftKey{}), "goLeft", changeLine(left)),
      useKey(simpleKey(RightKey{}), "goRight", changeLine(right)),
      useKey(simpleKey(Backspace{}), "deletePrev", changeLine(deletePrev)),
      useKey(simpleKey(Delete{}), "deleteNext", changeLine(deleteNext)),
      named("insertChar", changeFromChar<InsertMode>(insertChar)),
      named("completionCmd", completionCmd(simpleChar(U'\t'))),
      useKey(simpleKey(UpKey{}), "historyBack", Step(historyBack<InsertMode>)),
      useKey(simpleKey(DownKey{}), "historyForward", Step(historyForward<InsertMode>)),
      useKey(simpleKey(SearchReverse{}), "searchForPrefix Reverse", searchForPrefix(Direction::Reverse)),
      useKey(simpleKey(SearchForward{}), "searchForPrefix Forward", searchForPrefix(Direction::Forward)),
      searchHistory(),
  });
}

// SimpleMove wraps the motion for killFromHelper; the bindings pass left motions (bigWordLeft,
// wordLeft, toStart) as well as right ones (wordRight, toEnd).
Step killCmd(LineFn motion) { return killFromHelper<InsertMode>(SimpleMove{motion}); }

EmacsCommand controlActions() {
  // One undo step shared by ctrl-_ and the ctrl-x ctrl-u chord; under try_, a key after ctrl-x
  // other than ctrl-u does no undo and is offered again.
  const Step undo = Step(commandUndo<InsertMode>);
  return choiceCmd<Step>({
      useKey(ctrlChar(U'a'), "moveToStart", changeLine(toStart)),
      useKey(ctrlChar(U'e'), "moveToEnd", changeLine(toEnd)),
      useKey(ctrlChar(U'b'), "goLeft", changeLine(left)),
      useKey(ctrlChar(U'f'), "goRight", changeLine(right)),
      useKey(ctrlChar(U'l'), "clearScreenCmd", Step(clearScreenCmd<InsertMode>)),
      useKey(metaChar(U'f'), "wordRight", changeLine(wordRight)),
      useKey(metaChar(U'b'), "wordLeft", changeLine(wordLeft)),
      useKey(ctrlKey(simpleKey(LeftKey{})), "wordLeft", changeLine(wordLeft)),
      useKey(ctrlKey(simpleKey(RightKey{})), "wordRight", changeLine(wordRight)),
      useKey(metaChar(U'c'), "capitalizeWord", changeLine(capitalizeWord)),
      useKey(metaChar(U'l'), "lowerCaseWord", changeLine(lowerWord)),
      useKey(metaChar(U'u'), "upperCaseWord", changeLine(upperWord)),
      useKey(ctrlChar(U'_'), "commandUndo", undo),
      useKey(ctrlChar(U'x'), "ctrl-x: commandUndo on ctrl-u", try_(useKey(ctrlChar(U'u'), "commandUndo", undo))),
      useKey(ctrlChar(U't'), "transposeChars", changeLine(transposeChars)),
      useKey(ctrlChar(U'p'), "historyBack", Step(historyBack<InsertMode>)),
      useKey(ctrlChar(U'n'), "historyForward", Step(historyForward<InsertMode>)),
      useKey(metaChar(U'<'), "historyStart", Step(historyStart<InsertMode>)),
      useKey(metaChar(U'>'), "historyEnd", Step(historyEnd<InsertMode>)),
      useKey(simpleKey(Home{}), "moveToStart", changeLine(toStart)),
      useKey(simpleKey(End{}), "moveToEnd", changeLine(toEnd)),
      useKey(ctrlChar(U'w'), "killBigWordLeft", killCmd(bigWordLeft)),
      useKey(metaKey(simpleKey(Backspace{})), "killWordLeft", killCmd(wordLeft)),
      useKey(metaChar(U'd'), "killWordRight", killCmd(wordRight)),
      useKey(ctrlChar(U'k'), "killToEnd", killCmd(toEnd)),
      useKey(simpleKey(KillLine{}), "killToStart", killCmd(toStart)),
      useKey(ctrlChar(U'y'), "rotatePaste", Step(rotatePaste)),
  });
}

// During a delete run ctrl-d only deletes, even on a line it has emptied.
CmdM<LineResult> justDelete(const InsertMode& s) {
  // Built on the first call and shared afterwards; ctrl-d is listed before emacsCommands() so it
  // takes the key ahead of the map's own ctrl-d and its empty-line check.
  static const Command<InsertMode, LineResult> wait = keyChoiceCmd<InsertMode, LineResult>({
      useKey(ctrlChar(U'd'), "deleteNext", Command<InsertMode, LineResult>([](const InsertMode& line) {
               // Each further ctrl-d deletes and waits here again; any other key leaves the run
               // through the whole map.
               return bindCmd(setState(deleteNext(line)), justDelete);
             })),
      emacsCommands(),
  });
  return wait(s);
}

// ctrl-d: end of input on an empty line, else delete at the cursor and a delete run.
CmdM<LineResult> deleteCharOrEOF(const InsertMode& s) {
  // Both halves empty means no text at all, so ctrl-d fails the read as end of input; with any
  // text, even only left of the cursor, it goes to deleteNext and the delete run.
  if (s.before.empty() && s.after.empty()) return failCmd(s);
  return bindCmd(setState(deleteNext(s)), justDelete);
}

// Unlike the edits, these are not followed by nextKey: finish ends the read, and deleteCharOrEOF
// fails or continues through justDelete on its own.
KeyCommand<InsertMode, LineResult> enders() {
  return choiceCmd<Command<InsertMode, LineResult>>({
      useKey(simpleChar(U'\n'), "finish", Command<InsertMode, LineResult>(finish<InsertMode>)),
      useKey(ctrlChar(U'd'), "deleteCharOrEOF", Command<InsertMode, LineResult>(deleteCharOrEOF)),
  });
}

// The whole map waits for the next key.
CmdM<LineResult> nextKey(const InsertMode& s) {
  // The map is wrapped for waiting once, on the first call, not again for each key.
  static const Command<InsertMode, LineResult> wait = keyCommand(emacsCommands());
  return wait(s);
}

KeyCommand<InsertMode, LineResult> buildEmacsCommands() {
  // The edit tables are joined first so one followedBy puts nextKey after any of their commands;
  // the enders stay outside it.
  return choiceCmd<Command<InsertMode, LineResult>>({
      followedBy(choiceCmd<Step>({simpleActions(), controlActions()}), nextKey),
      enders(),
  });
}

}  // namespace

// Built once; every wait sees the same bindings.
const KeyCommand<InsertMode, LineResult>& emacsCommands() {
  // Initialised once, even with concurrent first calls; building it does not call emacsCommands
  // again, since nextKey and justDelete reach the map only when they run, after this has finished.
  static const KeyCommand<InsertMode, LineResult> map = buildEmacsCommands();
  return map;
}

}  // namespace quenlo
