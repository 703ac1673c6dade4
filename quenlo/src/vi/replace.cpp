/*
 * Implements overwriting at the cursor. replaceLoop takes an undo record, switches to insert mode
 * and runs replaceStep. replaceStep reads one key from a static map and, for an arrow or a
 * character, calls itself again.
 */
#include "vi/replace.hpp"

#include "command/undo.hpp"
#include "edit_primitives.hpp"
#include "keys.hpp"
#include "platform/unicode.hpp"

namespace quenlo::vi {

namespace {

char32_t swapCase(char32_t c) {
  // Only a lowercase letter is raised; every other character goes through toLower.
  if (platform::generalCategory(c) == platform::GeneralCategory::LowercaseLetter) return platform::toUpper(c);
  return platform::toLower(c);
}

CmdM<CommandMode> replaceStep(const InsertMode& s);

const KeyCommand<InsertMode, CommandMode>& replaceModeKeys() {
  using Cmd = Command<InsertMode, CommandMode>;
  // Any other key leaves replace mode with the cursor placed by enterCommandModeRight, and that
  // key is read again.
  const Cmd leave = [](const InsertMode& s) { return setState(enterCommandModeRight(s)); };
  static const KeyCommand<InsertMode, CommandMode> keys = choiceCmd<Cmd>({
      followedBy(useKey(simpleKey(LeftKey{}), change<InsertMode>([](const InsertMode& s) { return goLeft(s); })),
                 replaceStep),
      followedBy(useKey(simpleKey(RightKey{}), change<InsertMode>([](const InsertMode& s) { return goRight(s); })),
                 replaceStep),
      followedBy(changeFromChar<InsertMode>(replaceCharIM), replaceStep),
      withoutConsuming(leave),
  });
  return keys;
}

CmdM<CommandMode> replaceStep(const InsertMode& s) { return keyCommand(replaceModeKeys())(s); }

}  // namespace

CommandMode flipCase(const CommandMode& s) {
  const CMode* c = s.cmode();
  // When cmode gives no cursor grapheme, the line comes back unchanged.
  if (!c) return s;
  return CMode{c->before, modifyBaseChar(swapCase, c->cursor), c->after};
}

CmdM<CommandMode> replaceOnce(const CommandMode& s) {
  static const Command<CommandMode, CommandMode> once = try_(changeFromChar<CommandMode>(replaceChar));
  return once(s);
}

CmdM<CommandMode> replaceLoop(const CommandMode& s) {
  return bindCmd(saveForUndo(s), [](const CommandMode& st) {
    return bindCmd(setState(insertFromCommandMode(st)), replaceStep);
  });
}

}  // namespace quenlo::vi
