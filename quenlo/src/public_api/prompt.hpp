#pragma once
// The pure rules of the public line read: where a prompt splits into the lines printed
// before the edit and the prefix drawn in front of the line, and which accepted lines
// join the history.
#include <optional>
#include <string>
#include <utility>

#include "history.hpp"
#include "line_state.hpp"
#include "prefs.hpp"

namespace quenlo {

// (printed part, prefix): the prefix is what follows the last line-break grapheme
// ("\r" or "\n" standing alone, without marks); the printed part ends with it.
std::pair<Graphemes, Graphemes> splitPrompt(const Graphemes& prompt);

// The history after a line was accepted: unchanged unless adding is on and the line
// holds something besides white space; then added by the preferences' duplicate rule.
History addAcceptedLine(const std::string& line, bool autoAddHistory, const Prefs& prefs, const History& h);

}  // namespace quenlo
