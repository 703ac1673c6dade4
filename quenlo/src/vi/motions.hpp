#pragma once
// The cursor motions of vi command mode: vi's own word classes ('_' belongs to words,
// unlike the Emacs word motions), the table of single-key motions, the end-of-word
// forms the operators use, and the word erase of ctrl-W. Every motion is a pure
// function of the insert-mode line that only moves the cursor, in a loop: its cost
// follows the distance moved, never the length of the line.
#include <functional>
#include <string_view>
#include <vector>

#include "command/kill_ring.hpp"
#include "keys.hpp"
#include "line_state.hpp"

namespace quenlo::vi {

// Letters, numbers and '_'.
bool isWordChar(char32_t c);
// Neither white space nor a word character: punctuation, symbols and the like.
bool isOtherChar(char32_t c);
// Anything but white space.
bool isBigWordChar(char32_t c);

// f .||. g: f(x), or else g(x).
template <class F, class G>
auto orPred(F f, G g) {
  return [f = std::move(f), g = std::move(g)](const auto& x) { return f(x) || g(x); };
}

using Motion = std::function<InsertMode(const InsertMode&)>;

InsertMode wordForward(const InsertMode& s);      // 'w'
InsertMode bigWordForward(const InsertMode& s);   // 'W'
InsertMode wordBackward(const InsertMode& s);     // 'b'
InsertMode bigWordBackward(const InsertMode& s);  // 'B'
InsertMode wordEnd(const InsertMode& s);          // 'e'
InsertMode bigWordEnd(const InsertMode& s);       // 'E'
InsertMode firstNonSpace(const InsertMode& s);    // '^'

// Just after the end of this or the next word: what 'e' and 'E' take for an operator.
InsertMode goToWordDelEnd(const InsertMode& s);
InsertMode goToBigWordDelEnd(const InsertMode& s);

struct MovementKey {
  Key key;
  Motion motion;
  std::string_view name;
};

// The fifteen single-key motions, in the order they are bound.
const std::vector<MovementKey>& movements();

// ctrl-W in both modes: the text back to where 'B' leads.
extern const KillHelper wordErase;

}  // namespace quenlo::vi
