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

// One typed character d shown, then the next key: another printable character goes
// on with the run; any other key records the run and is offered again to the
// insert-mode map. The record is made only then, so a long run stays linear.
CmdM<InsertMode> typeInRun(platform::PList<char32_t> typed, char32_t d, const InsertMode& s) {
  typed = typed.cons(d);
  return bindCmd(setState(insertChar(d, s)), [typed](const InsertMode& line) {
    const auto typing = useChar([typed, line](char32_t c) { return typeInRun(typed, c, line); });
    return CmdM<InsertMode>::GetKey(
        KeyMap<CmdM<InsertMode>>([typing, typed, line](const Key& k) -> std::optional<KeyConsumed<CmdM<InsertMode>>> {
          if (auto found = typing.lookupKM(k)) return found;
          return NotConsumed(recordRun(typed, line));
        }));
  });
}

}  // namespace

KeyCommand<InsertMode, InsertMode> insertChars() {
  return useChar([](char32_t c) {
    return Command<InsertMode, InsertMode>(
        [c](const InsertMode& s) { return typeInRun(platform::PList<char32_t>{}, c, s); });
  });
}

namespace {

// ---- insert mode ----

KeyCommand<InsertMode, InsertMode> simpleInsertions() {
  using Cmd = Command<InsertMode, InsertMode>;
  return choiceCmd<Cmd>({
      useKey(simpleKey(LeftKey{}), change<InsertMode>([](const InsertMode& s) { return goLeft(s); })),
      useKey(simpleKey(RightKey{}), change<InsertMode>([](const InsertMode& s) { return goRight(s); })),
      useKey(simpleKey(Backspace{}), change<InsertMode>(deletePrev)),
      useKey(simpleKey(Delete{}), change<InsertMode>(deleteNext)),
      useKey(simpleKey(Home{}), change<InsertMode>(toStartIM)),
      useKey(simpleKey(End{}), change<InsertMode>(toEndIM)),
      insertChars(),
      useKey(ctrlChar(U'l'), Cmd(clearScreenCmd<InsertMode>)),
      useKey(simpleKey(UpKey{}), Cmd(historyBack<InsertMode>)),
      useKey(simpleKey(DownKey{}), Cmd(historyForward<InsertMode>)),
      useKey(simpleKey(SearchReverse{}), searchForPrefix(Direction::Reverse)),
      useKey(simpleKey(SearchForward{}), searchForPrefix(Direction::Forward)),
      searchHistory(),
      useKey(simpleKey(KillLine{}), killFromHelper<InsertMode>(SimpleMove{toStartIM})),
      useKey(ctrlChar(U'w'), killFromHelper<InsertMode>(countedKill(wordErase, 1))),
      completionCmd(simpleChar(U'\t')),
  });
}

}  // namespace

// viKeyCommands: the insert-mode map.
KeyCommand<InsertMode, LineResult> detail::viKeyCommands() {
  using Cmd = Command<InsertMode, LineResult>;
  const Cmd toCommandMode = [](const InsertMode& s) { return bindCmd(setState(enterCommandMode(s)), viCommandActions); };
  return choiceCmd<Cmd>({
      useKey(simpleChar(U'\n'), finishLine<InsertMode>()),
      useKey(ctrlChar(U'd'), Cmd(eofIfEmpty<InsertMode>)),
      followedBy(simpleInsertions(), viCommands),
      useKey(simpleChar(U'\x1b'), toCommandMode),
  });
}

}  // namespace quenlo::vi
