#pragma once
// How the line editor shows control characters: in caret notation, ^X for a C0
// control (^@ to ^_), ^? for DEL and M-^X for a C1 control. Every place that shows
// text on the terminal (the command loop, the renderers, completion listings) uses
// this one rule.
#include <string>

namespace quenlo {

// C0 controls, DEL and C1 controls. Inline: a redraw asks it of every character.
inline bool isControlChar(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The caret form of a control character: "^A", "^?", "M-^[".
std::u32string caretNotation(char32_t c);

}  // namespace quenlo
