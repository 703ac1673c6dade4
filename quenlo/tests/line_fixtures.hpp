#pragma once
// Lines written as text with a cursor mark: "ab|cd" for insert mode (cursor before c),
// "ab[c]d" for command mode (cursor on c), "[]" for the empty command-mode line.
// Each character is one grapheme; tests that need marks build graphemes directly.
#include <string>

#include "line_state.hpp"
#include "platform/utf8.hpp"

namespace quenlo::testing {

// A grapheme with the given marks.
inline Grapheme g(char32_t base, std::u32string marks = {}) { return Grapheme{base, std::move(marks)}; }

inline Graphemes graphemes(std::u32string_view text) {
  std::vector<Grapheme> out;
  for (char32_t c : text) out.push_back(baseGrapheme(c));
  return detail::listFromVector(std::move(out));
}

inline InsertMode im(std::u32string_view text) {
  const auto bar = text.find(U'|');
  return InsertMode{detail::reverse(graphemes(text.substr(0, bar))), graphemes(text.substr(bar + 1))};
}

inline CommandMode cm(std::u32string_view text) {
  const auto open = text.find(U'[');
  if (text == U"[]") return CEmpty{};
  return CMode{detail::reverse(graphemes(text.substr(0, open))), baseGrapheme(text[open + 1]),
               graphemes(text.substr(open + 3))};
}

inline std::string text(const Graphemes& gs) { return platform::toUtf8(graphemesToString(gs)); }

inline std::string str(const InsertMode& s) { return text(detail::reverse(s.before)) + "|" + text(s.after); }

inline std::string str(const CommandMode& s) {
  const CMode* c = s.cmode();
  if (!c) return "[]";
  return text(detail::reverse(c->before)) + "[" + text(Graphemes{c->cursor}) + "]" + text(c->after);
}

}  // namespace quenlo::testing
