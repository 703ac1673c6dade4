#pragma once
// The command loop: draws the prompt and the line, feeds the keys of each terminal
// event through the custom bindings and the key map, shows the effects the commands
// emit, follows resizes and external prints, and gives the first command's result.
#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "command.hpp"
#include "layers.hpp"
#include "line_state.hpp"
#include "term.hpp"

namespace quenlo {

namespace detail {

// What the loop needs of its command context, without its type.
struct LoopContext {
  CommandMonad& monad;
  void* actionContext;  // what the program's actions receive
  std::function<Layout()> getLayout;
  std::function<void(Layout)> putLayout;
};

std::any runCommandLoopErased(const LoopContext& context, const TermOps& ops, const Graphemes& prompt,
                              const LineChars& initial, const Prog& program);

// The line as it may reach the terminal: after the prompt, every control character
// (and what an escape sequence carries) is shown in caret notation, ^[ for ESC. Only
// the prompt's own sequences pass as they are.
LineChars visibleLineChars(const Graphemes& prompt, const LineChars& line);
// The same for a whole text printed by a command.
std::string visibleText(std::string_view text);

}  // namespace detail

// Edits one line on the terminal of ops, starting from `initial` under `prompt`. The
// context is InputCmdT or a layer stacked on it (such as the vi mode's).
template <class M, LineState S, class A>
  requires CommandContext<M> && MonadState<M, Layout>
A runCommandLoop(M& m, const TermOps& ops, const Graphemes& prompt, const KeyCommand<M, S, A>& km, const S& initial) {
  const CmdM<M, A> program = keyCommand(km)(initial);
  auto run = [&](CommandMonad& monad) {
    const detail::LoopContext context{monad, static_cast<void*>(std::addressof(m)), [&m] { return get<Layout>(m); },
                                      [&m](Layout l) { put<Layout>(m, l); }};
    return detail::runCommandLoopErased(context, ops, prompt, lineChars(prompt, initial), program.program());
  };
  std::any result;
  if constexpr (std::derived_from<M, CommandMonad>) {
    result = run(m);
  } else {
    CommandMonadOf<M> monad(m);
    result = run(monad);
  }
  return std::any_cast<A>(std::move(result));
}

}  // namespace quenlo
