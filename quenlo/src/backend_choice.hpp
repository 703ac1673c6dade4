#pragma once
// Which back end a run gets: the terminal (with the terminfo renderer when the
// terminal's description allows it, else the plain renderer) or plain reading.
#include <optional>

#include "backend/posix/handles.hpp"
#include "platform/handle.hpp"
#include "term.hpp"

namespace quenlo {

// The terminal on standard input and "/dev/tty" when standard input is a terminal with
// echo on; otherwise plain reading from standard input. The echo query's failure
// (standard input closed) propagates.
RunTerm defaultRunTerm();
// "/dev/tty" in both directions when it opens, else plain reading from standard input.
RunTerm terminalRunTerm();
// Plain reading from h (never closed here), output to standard output.
RunTerm fileHandleRunTerm(platform::Handle h);

// Keys from standard input, drawing to "/dev/tty" (closed at the end); absent when
// standard input is no terminal or the device does not open.
std::optional<RunTerm> stdinTTY();
// "/dev/tty" for keys and drawing (both closed at the end); absent when it does not open.
std::optional<RunTerm> directTTY();
// The terminfo renderer's run-term over hs when it can serve the terminal, else the plain one.
RunTerm runDraw(const Handles& hs);

}  // namespace quenlo
