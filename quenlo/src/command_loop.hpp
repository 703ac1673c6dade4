#pragma once
// The command loop: draws the prompt and the line, feeds the keys of each terminal
// event through the custom bindings and the key map, shows the effects the commands
// emit, follows resizes and external prints, and gives the first command's result.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "command.hpp"
#include "editor.hpp"
#include "line_state.hpp"
#include "term.hpp"

namespace quenlo {

namespace detail {

// Runs the program of `root` to its end on the terminal of ops; the frame keeps the value.
void runProgramLoop(LineEditor& editor, const TermOps& ops, const Graphemes& prompt, const LineChars& initial,
                    std::unique_ptr<Frame> root);

// The line as it may reach the terminal: after the prompt, every control character
// (and what an escape sequence carries) is shown in caret notation, ^[ for ESC. Only
// the prompt's own sequences pass as they are.
LineChars visibleLineChars(const Graphemes& prompt, const LineChars& line);
// The same for a whole text printed by a command.
std::string visibleText(std::string_view text);

}  // namespace detail

// Edits one line on the terminal of ops, starting from `initial` under `prompt`.
template <LineState S, class A>
A runCommandLoop(LineEditor& editor, const TermOps& ops, const Graphemes& prompt, const KeyCommand<S, A>& km,
                 const S& initial) {
  std::optional<A> result;
  detail::runProgramLoop(editor, ops, prompt, lineChars(prompt, initial),
                         std::make_unique<detail::RootFrame<A>>(keyCommand(km)(initial).program(), result));
  return std::move(*result);
}

}  // namespace quenlo
