/*
 * Builds a key map that the command loop in tests runs on an InsertMode state, so a test can type
 * keys and watch the line, the kill ring, undo and history change. Each key's command either edits
 * the line, kills or yanks, undoes, moves through history, prints, fails or ends the read. Keys
 * that keep the read going are wrapped in thenLoop, which chains the step with loopCmd, so the map
 * is consulted again for the next key. finishLine and endOfInput are not wrapped, so those keys
 * end the loop with their own result.
 */
#pragma once
// A small key map for driving the command loop in tests, in the place of the full
// editing maps: typing, moving, deleting, killing and yanking, undo, history.
#include <optional>
#include <stdexcept>
#include <string>

#include "command.hpp"
#include "command/history_commands.hpp"
#include "command/kill_ring.hpp"
#include "command/undo.hpp"
#include "edit_primitives.hpp"
#include "editor.hpp"

namespace quenlo::testing {

using Out = std::optional<std::u32string>;
using TestCmd = Command<InsertMode, Out>;

// Declared ahead of loopCmd, which needs it; the definition below builds a fresh map on each call.
KeyCommand<InsertMode, Out> testKeyMap();

inline TestCmd loopCmd() {
  // The map is built inside the lambda, only when a key is read; building it when loopCmd is
  // called would recurse without end, since every thenLoop entry in the map calls loopCmd while
  // the map is being built.
  return [](const InsertMode& s) { return keyCommand(testKeyMap())(s); };
}

// Runs c on the line, then waits for the next key.
template <class C>
TestCmd thenLoop(C c) {
  return andThen(std::move(c), loopCmd());
}

template <class F>
TestCmd edit(F f) {
  // Hands f to change<InsertMode> as a plain state-to-state function, then keeps reading keys.
  return thenLoop(change<InsertMode>([f](const InsertMode& s) { return f(s); }));
}

inline KeyCommand<InsertMode, Out> testKeyMap() {
  const auto insertBefore = [](const Graphemes& t, const InsertMode& s) { return insertGraphemes(t, s); };
  using Step = Command<InsertMode, InsertMode>;
  // The kill's extent is given as a SimpleMove to the line's end; killToStart below uses the move
  // to the start instead.
  const Step killToEnd = killFromHelper<InsertMode>(SimpleMove{[](const InsertMode& s) { return moveToEnd(s); }});
  const Step killToStart =
      killFromHelper<InsertMode>(SimpleMove{[](const InsertMode& s) { return moveToStart(s); }});
  const auto paste = pasteCommand<InsertMode>(insertBefore);
  // The two yank entries differ only in the count put in the ArgMode handed to the paste command:
  // 0 here, 3 for yank3.
  const Step yank = [paste](const InsertMode& s) { return paste(ArgMode<InsertMode>{0, s}); };
  const Step yank3 = [paste](const InsertMode& s) { return paste(ArgMode<InsertMode>{3, s}); };
  const Step undo = [](const InsertMode& s) { return commandUndo(s); };
  const Step back = [](const InsertMode& s) { return historyBack(s); };
  const Step forward = [](const InsertMode& s) { return historyForward(s); };
  const Step first = [](const InsertMode& s) { return historyStart(s); };
  const Step last = [](const InsertMode& s) { return historyEnd(s); };
  const Step printSomething = [](const InsertMode& s) {
    return CmdM<InsertMode>::DoEffect(PrintLines{{"printed"}}, pureCmd(s));
  };
  // The throw sits inside the Action, so it happens only when the action is run against the
  // LineEditor, not when the key's command is built.
  const Step fail = [](const InsertMode&) -> CmdM<InsertMode> {
    return CmdM<InsertMode>::Action([](LineEditor&) -> CmdM<InsertMode> { throw std::runtime_error("command failed"); });
  };
  const TestCmd finishLine = [](const InsertMode& s) { return finish(s); };
  // Ctrl-d ends the read through failCmd rather than finish, so a test can tell end of input from
  // an accepted line.
  const TestCmd endOfInput = [](const InsertMode& s) { return failCmd(s); };
  return choiceCmd<TestCmd>({
      useChar([](char32_t c) { return edit([c](const InsertMode& s) { return insertChar(c, s); }); }),
      useKey(simpleChar(U'\n'), finishLine),
      useKey(simpleChar(U'\r'), finishLine),
      useKey(ctrlChar(U'd'), endOfInput),
      useKey(simpleKey(LeftKey{}), edit([](const InsertMode& s) { return goLeft(s); })),
      useKey(simpleKey(RightKey{}), edit([](const InsertMode& s) { return goRight(s); })),
      useKey(simpleKey(Backspace{}), edit([](const InsertMode& s) { return deletePrev(s); })),
      useKey(ctrlChar(U'h'), edit([](const InsertMode& s) { return deletePrev(s); })),
      useKey(ctrlChar(U'k'), thenLoop(killToEnd)),
      useKey(ctrlChar(U'u'), thenLoop(killToStart)),
      useKey(ctrlChar(U'y'), thenLoop(yank)),
      useKey(metaChar(U'y'), thenLoop(yank3)),
      useKey(ctrlChar(U'_'), thenLoop(undo)),
      useKey(simpleKey(UpKey{}), thenLoop(back)),
      useKey(simpleKey(DownKey{}), thenLoop(forward)),
      useKey(metaChar(U'<'), thenLoop(first)),
      useKey(metaChar(U'>'), thenLoop(last)),
      useKey(metaChar(U'k'), thenLoop(searchForPrefix(Direction::Reverse))),
      useKey(metaChar(U'j'), thenLoop(searchForPrefix(Direction::Forward))),
      useKey(ctrlChar(U'l'), thenLoop([](const InsertMode& s) { return clearScreenCmd(s); })),
      useKey(ctrlChar(U'o'), thenLoop(printSomething)),
      useKey(ctrlChar(U'x'), thenLoop(fail)),
  });
}

}  // namespace quenlo::testing
