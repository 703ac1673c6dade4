/*
 * Builds the key maps of the single-character, any-key, password and key-debugging reads as
 * choices over small command closures. Each command takes the current state and returns a CmdM.
 * pureCmd ends the read with a value, setState passes on a new state, and DoEffect runs a screen
 * effect before the rest. The reads that go on re-enter themselves through keyCommand of a freshly
 * built map: acceptOneChar, passwordLoop or debugKeys.
 */
#include "public_api/key_reads.hpp"

namespace quenlo {

namespace {
// Built once, and bound in more than one map below.
const Key ctrlD = ctrlChar(U'd');
const Key ctrlL = ctrlChar(U'l');

// Clears the screen and goes on with `next`.
template <class A>
CmdM<A> clearThen(CmdM<A> next) {
  // The effect is built once and shared by every clear. DoEffect runs it before next, so the
  // screen is cleared before the next key is read.
  static const Effect clear{ClearScreen{}};
  return CmdM<A>::DoEffect(clear, std::move(next));
}
}  // namespace

KeyMap<CharCommand> acceptOneChar() {
  const CharCommand clear = [](const InsertMode& s) {
    // After the clear the read starts over with a fresh acceptOneChar map from the same state, so
    // the text already in the line is kept.
    return clearThen(keyCommand(acceptOneChar())(s));
  };
  // An empty CharResult is how the caller learns that input has ended.
  const CharCommand endOfInput = [](const InsertMode&) { return pureCmd(CharResult()); };
  return choiceCmd<CharCommand>({
      useChar([](char32_t c) {
        // The character goes into the line state before it is returned.
        return CharCommand([c](const InsertMode& s) { return then(setState(insertChar(c, s)), pureCmd(CharResult(c))); });
      }),
      useKey(ctrlL, clear),
      useKey(ctrlD, endOfInput),
  });
}

KeyMap<Command<InsertMode, bool>> acceptAnyChar() {
  using Found = std::optional<KeyConsumed<Command<InsertMode, bool>>>;
  return KeyMap<Command<InsertMode, bool>>([](const Key& k) -> Found {
    // Every key is consumed, bound or not; only ctrl-d turns the result false.
    const bool read = k != ctrlD;
    return Consumed(Command<InsertMode, bool>([read](const InsertMode&) { return pureCmd(read); }));
  });
}

CmdM<PasswordResult> passwordLoop(const Password& typed) { return keyCommand(passwordKeys())(typed); }

KeyMap<PasswordCommand> passwordKeys() {
  const PasswordCommand accept = [](const Password& p) { return pureCmd(PasswordResult(toResult(p))); };
  // Sets the new password state, then continues passwordLoop from it, which reads the next key
  // with the full password map.
  const PasswordCommand redraw = [](const Password& p) { return bindCmd(setState(p), passwordLoop); };
  const PasswordCommand ctrlDCommand = [accept](const Password& p) {
    // With text typed, ctrl-d acts as Enter: after typing "ab" it returns "ab".
    if (p.passwordState.empty()) return pureCmd(PasswordResult());
    return accept(p);
  };
  return choiceCmd<PasswordCommand>({
      useKey(simpleChar(U'\n'), accept),
      useKey(simpleKey(Backspace{}),
             PasswordCommand([redraw](const Password& p) { return redraw(deletePasswordChar(p)); })),
      useChar([redraw](char32_t c) {
        return PasswordCommand([redraw, c](const Password& p) { return redraw(addPasswordChar(c, p)); });
      }),
      useKey(ctrlD, ctrlDCommand),
      useKey(ctrlL, PasswordCommand([](const Password& p) { return clearThen(passwordLoop(p)); })),
  });
}

KeyMap<Command<InsertMode, std::monostate>> debugKeys() {
  using DebugCommand = Command<InsertMode, std::monostate>;
  using Found = std::optional<KeyConsumed<DebugCommand>>;
  return KeyMap<DebugCommand>([](const Key& k) -> Found {
    // The command ignores the incoming state. It resets it to emptyIM and re-enters debugKeys, so
    // this loop never returns a value.
    return Consumed(DebugCommand([k](const InsertMode&) {
      const Effect blank = LineChange{[](const Graphemes&) { return LineChars{}; }};
      const Effect printed = PrintLines{{show(k)}};
      return CmdM<std::monostate>::DoEffect(
          blank, CmdM<std::monostate>::DoEffect(
                     printed, bindCmd(setState(emptyIM), [](const InsertMode& e) { return keyCommand(debugKeys())(e); })));
    }));
  });
}

}  // namespace quenlo
