// The insert mode of the vi map, and the record of a typed run that '.' repeats.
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
#include "vi/kill_range.hpp"
#include "vi/motions.hpp"
#include "vi/vi_keys.hpp"
#include "vi/vi_state.hpp"

namespace quenlo::vi {

using detail::eofIfEmpty;
using detail::finishLine;
using detail::toEndIM;
using detail::toStartIM;

ViState emptyViState() {
  const SavedCommand nothing = [](const CountedLine& am) { return pureCmd(EitherMode(am.argState)); };
  return ViState{nothing, Graphemes{}};
}

SavedCommand insertionRecord(std::u32string text) {
  return [text = std::move(text)](const CountedLine& am) {
    const CommandMode line = applyArg(
        [&](const CommandMode& s) {
          return withCommandMode([&](const InsertMode& im) { return insertString(text, im); }, s);
        },
        am);
    return mapCmd([](const CommandMode& s) { return EitherMode(s); }, setState(line));
  };
}

namespace {

// The run typed so far (newest character first) recorded as the last change.
CmdM<InsertMode> recordRun(const platform::PList<char32_t>& typed, const InsertMode& s) {
  std::u32string text(typed.size(), U'\0');
  auto out = text.rbegin();
  for (char32_t c : typed) *out++ = c;
  return storeLastCmd(insertionRecord(std::move(text)), s);
}

// A run being typed: its characters (newest first) and the line as it now is.
struct TypedRun {
  platform::PList<char32_t> typed;
  InsertMode line;
};
using RunCommand = Command<TypedRun, InsertMode>;

CmdM<InsertMode> typeInRun(platform::PList<char32_t> typed, char32_t d, const InsertMode& s);

// Inside a run: another printable character goes on with it; any other key records
// the run and is offered again to the insert-mode map.
CmdM<InsertMode> runWait(const TypedRun& run) {
  static const RunCommand wait = keyChoiceCmd<TypedRun, InsertMode>({
      onPrintableChar(RunCommand([](const Key& k, const TypedRun& r) {
        return typeInRun(r.typed, *quenlo::detail::printableKeyChar(k), r.line);
      })),
      withoutConsuming(RunCommand([](const TypedRun& r) { return recordRun(r.typed, r.line); })),
  });
  return wait(run);
}

// One typed character d shown, then the next key. The record is made only when the
// run ends, so a long run stays linear.
CmdM<InsertMode> typeInRun(platform::PList<char32_t> typed, char32_t d, const InsertMode& s) {
  typed = typed.cons(d);
  return bindCmd(setState(insertChar(d, s)),
                 [typed](const InsertMode& line) { return runWait(TypedRun{typed, line}); });
}

}  // namespace

KeyCommand<InsertMode, InsertMode> insertChars() {
  return onPrintableChar(Command<InsertMode, InsertMode>([](const Key& k, const InsertMode& s) {
    return typeInRun(platform::PList<char32_t>{}, *quenlo::detail::printableKeyChar(k), s);
  }));
}

namespace {

// ---- insert mode ----

KeyCommand<InsertMode, InsertMode> simpleInsertions() {
  using Cmd = Command<InsertMode, InsertMode>;
  return choiceCmd<Cmd>({
      useKey(simpleKey(LeftKey{}), "goLeft", change<InsertMode>([](const InsertMode& s) { return goLeft(s); })),
      useKey(simpleKey(RightKey{}), "goRight", change<InsertMode>([](const InsertMode& s) { return goRight(s); })),
      useKey(simpleKey(Backspace{}), "deletePrev", change<InsertMode>(deletePrev)),
      useKey(simpleKey(Delete{}), "deleteNext", change<InsertMode>(deleteNext)),
      useKey(simpleKey(Home{}), "moveToStart", change<InsertMode>(toStartIM)),
      useKey(simpleKey(End{}), "moveToEnd", change<InsertMode>(toEndIM)),
      named("insertChars", insertChars()),
      useKey(ctrlChar(U'l'), "clearScreenCmd", Cmd(clearScreenCmd<InsertMode>)),
      useKey(simpleKey(UpKey{}), "historyBack", Cmd(historyBack<InsertMode>)),
      useKey(simpleKey(DownKey{}), "historyForward", Cmd(historyForward<InsertMode>)),
      useKey(simpleKey(SearchReverse{}), "searchForPrefix Reverse", searchForPrefix(Direction::Reverse)),
      useKey(simpleKey(SearchForward{}), "searchForPrefix Forward", searchForPrefix(Direction::Forward)),
      searchHistory(),
      useKey(simpleKey(KillLine{}), "killToStart", killFromHelper<InsertMode>(SimpleMove{toStartIM})),
      useKey(ctrlChar(U'w'), "wordErase", killFromHelper<InsertMode>(countedKill(wordErase, 1))),
      named("completionCmd", completionCmd(simpleChar(U'\t'))),
  });
}

}  // namespace

// viKeyCommands: the insert-mode map.
KeyCommand<InsertMode, LineResult> detail::viKeyCommands() {
  using Cmd = Command<InsertMode, LineResult>;
  const Cmd toCommandMode = [](const InsertMode& s) { return bindCmd(setState(enterCommandMode(s)), viCommandActions); };
  return choiceCmd<Cmd>({
      useKey(simpleChar(U'\n'), "finish", finishLine<InsertMode>()),
      useKey(ctrlChar(U'd'), "eofIfEmpty", Cmd(eofIfEmpty<InsertMode>)),
      followedBy(simpleInsertions(), viCommands),
      useKey(simpleChar(U'\x1b'), "enterCommandMode", toCommandMode),
  });
}

}  // namespace quenlo::vi
