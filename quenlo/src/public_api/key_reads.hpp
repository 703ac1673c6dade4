#pragma once
// The small key maps of the character, password and single-key reads. None of them
// needs its context, so they fit the command loop of any line editor.
#include <optional>
#include <string>

#include "command.hpp"
#include "edit_primitives.hpp"
#include "keys.hpp"
#include "line_state.hpp"

namespace quenlo {

using CharResult = std::optional<char32_t>;
using CharCommand = Command<InsertMode, CharResult>;

// A printable character is shown and returned; ctrl-l clears the screen and waits on;
// ctrl-d is the end of input. Other keys are unbound.
KeyMap<CharCommand> acceptOneChar();

// Every key is read and gives true, except ctrl-d, which gives false.
KeyMap<Command<InsertMode, bool>> acceptAnyChar();

using PasswordResult = std::optional<std::u32string>;

using PasswordCommand = Command<Password, PasswordResult>;

// The hidden entry: Enter returns what was typed, Backspace takes back the last
// character, ctrl-d ends input while nothing is typed and accepts otherwise.
KeyMap<PasswordCommand> passwordKeys();
CmdM<PasswordResult> passwordLoop(const Password& typed);

// Key debugging: every key blanks the prompt line, prints its printed form there and
// draws the empty line again; no key ends it.
KeyMap<Command<InsertMode, std::monostate>> debugKeys();

}  // namespace quenlo
