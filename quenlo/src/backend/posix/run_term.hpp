#pragma once
// The run-terms of the POSIX layer: plain reading from a handle (file style), and a
// terminal with a renderer (terminal style), which owns the run's event queue.
#include <functional>
#include <vector>

#include "backend/posix/handles.hpp"
#include "backend/posix/key_decoding.hpp"
#include "backend/posix/window_size.hpp"
#include "platform/handle.hpp"
#include "term.hpp"

namespace quenlo {

// What a renderer keeps switched on while keys are read (the keypad mode, say).
using EventWrapper = std::function<void(const std::function<void()>& read)>;
// The maker of the renderers that draw on the handle pair.
using RendererFactory = std::function<RendererMaker(const Handles& hs)>;

// Lines and characters read plainly from the pair's input; nothing is drawn.
RunTerm posixFileRunTerm(const Handles& hs);

// Plain reading from a handle of the caller's, writing to standard output. Closing
// it closes nothing.
RunTerm fileRunTerm(platform::Handle in);

// A terminal run-term over the pair. Nothing on the terminal changes here: modes,
// handlers and the key reader are set up by withGetEvent for each read.
RunTerm posixRunTerm(const Handles& hs, std::vector<LayoutSource> layouts, std::vector<KeySequence> rendererKeys,
                     EventWrapper eventWrapper, RendererFactory rendererFactory);

}  // namespace quenlo
