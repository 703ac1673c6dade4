#pragma once
// Setting up the terminfo renderer for a terminal: loading its description, the key
// sequences it states, its own size, the keypad mode around reads, and the run-term.
#include <memory>
#include <optional>
#include <vector>

#include "backend/posix/handles.hpp"
#include "backend/posix/key_decoding.hpp"
#include "backend/posix/run_term.hpp"
#include "backend/posix/window_size.hpp"
#include "backend/terminfo/capabilities.hpp"
#include "term.hpp"

namespace quenlo {

// The sequences of the description's special keys, in a fixed order, each as the
// description stores it; a key it lacks (or states as empty) is left out.
std::vector<KeySequence> terminfoKeys(const Terminal& term);

// The description's cols and lines, read afresh each time; nothing when either is absent.
LayoutSource tinfoLayout(std::shared_ptr<const Terminal> term);

// Keypad-transmit mode (smkx, rmkx, looked up once) around each read; the mode is
// switched off again on every exit.
EventWrapper wrapKeypad(platform::Handle out, std::shared_ptr<const Terminal> term);

// The terminal named by TERM ("dumb" when TERM is unset or empty); nothing when there
// is no description, or it cannot drive the renderer. Nothing is written to the
// terminal before the renderer is chosen.
std::optional<RunTerm> runTerminfoDraw(const Handles& h);

}  // namespace quenlo
