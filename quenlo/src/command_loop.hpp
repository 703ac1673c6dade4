#pragma once
// The command loop: draws the prompt and the line, feeds the keys of each terminal
// event through the custom bindings and the key map, shows the effects the commands
// emit, follows resizes and external prints, and gives the first command's result.
#include <deque>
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

// One line read on a terminal, driven from outside: start draws the line and runs the
// program until it waits for a key; each event fed is shown or turned into keys, and
// the program runs on as far as the keys take it. Once finished, the keys not used are
// saved for the next read, the cursor is below the line, and the root frame holds the
// result. The read waits for nothing itself, so any loop (or a test) can drive it.
class LineRead final : WalkHooks {
 public:
  LineRead(LineEditor& editor, const TermOps& ops, Renderer& renderer, const Graphemes& prompt,
           std::unique_ptr<Frame> root);
  LineRead(const LineRead&) = delete;
  LineRead& operator=(const LineRead&) = delete;

  void start(const LineChars& initial);
  // An ErrorEvent leaves the line (as abandon does) and raises its error.
  void feed(const Event& event);
  bool finished() const { return finished_; }
  // Moves below the line when the read ends early (a failed wait, say).
  void abandon();

 private:
  void proceed();
  void showEffect(const Effect& e) override;
  void beforeAction() override;
  void flush();
  void actBell();
  bool drawnEmpty() const;
  void drawEffect(const Effect& e);
  // The line as drawn (visibleLineChars); remembers the line for the next call.
  LineChars shownForm(const LineChars& line);

  // Whether the line last given to shownForm holds no character that needs caret
  // notation, and so is drawn as it is: then a new line that differs from it only in
  // plain graphemes is drawn as it is too, found by looking at what changed alone.
  enum class ShownAs {
    Converted,          // some control was shown in caret notation (or not known)
    PlainAfterPrompt,   // begins with the prompt, plain after it
    Plain,              // plain throughout
  };

  LineEditor& editor_;
  const TermOps& ops_;
  Renderer& renderer_;
  const Graphemes& prompt_;
  Walk walk_;
  LineChars drawn_;
  LineChars shownLine_;  // the line last given to shownForm
  ShownAs shownAs_ = ShownAs::Converted;
  std::deque<Key> keys_;
  std::optional<LineView> pending_;  // kept as it is: a function object would be allocated per key
  bool finished_ = false;
};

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
