#pragma once
// Walking the vi key map over keys in a small line-editor context, from insert mode,
// with an optional history; the effects are kept as short texts.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "command_walk_fixture.hpp"
#include "vi/vi_commands.hpp"

namespace quenlo::testing::vi_walk {

inline const Key esc = simpleChar(U'\x1b');
inline const Key enter = simpleChar(U'\n');

struct Edited {
  std::vector<std::string> shown;  // effects, and "unbound" for keys no map took
  std::optional<std::string> result;  // "EOF" for end of input
  KillRing ring;
  std::size_t keysLeft = 0;

  // The line shown last, "before|after" (in command mode the cursor grapheme follows '|').
  std::string line() const {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      if (it->rfind("line ", 0) == 0) return it->substr(5);
    }
    return "";
  }
  bool rang() const {
    for (const auto& s : shown) {
      if (s == "unbound" || s == "bell") return true;
    }
    return false;
  }
};

struct Keys {
  std::vector<Key> keys;
  Keys(const char32_t* typed) : keys(testing::typed(typed)) {}  // NOLINT: implicit on purpose
  Keys(std::initializer_list<Key> ks) : keys(ks) {}
  Keys(std::vector<Key> ks) : keys(std::move(ks)) {}  // NOLINT: implicit on purpose
};

inline std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

inline Keys operator+(const Keys& a, const Keys& b) {
  std::vector<Key> out = a.keys;
  out.insert(out.end(), b.keys.begin(), b.keys.end());
  return Keys(std::move(out));
}

inline Edited edit(const Keys& typed, const InsertMode& start = {}, const std::vector<std::string>& history = {}) {
  const std::vector<Key>& keys = typed.keys;
  testing::ScriptedContext base;
  base.setPastLines(history);
  LineEditor& editor = base.editor();
  Edited out;
  std::deque<Key> queue(keys.begin(), keys.end());
  const auto result = runWithKeys(
      editor, vi::viCommands(start), queue, [&](const Effect& e) { out.shown.push_back(testing::describe(e)); },
      [&](const Key&) { out.shown.emplace_back("unbound"); });
  if (result) out.result = *result ? platform::toUtf8(**result) : "EOF";
  out.ring = base.ring;
  out.keysLeft = queue.size();
  return out;
}

// The line in command mode with the cursor on grapheme c (as ESC leaves it when the
// insertion point is just after c). The text holds no '|'.
inline InsertMode onGrapheme(std::u32string_view text, std::size_t c) {
  std::u32string marked(text);
  marked.insert(c + 1, U"|");
  return im(marked);
}

// Keys typed in command mode with the cursor on grapheme c of text.
inline Edited command(const Keys& keys, std::u32string_view text, std::size_t c,
                      const std::vector<std::string>& history = {}) {
  return edit(Keys{esc} + keys, onGrapheme(text, c), history);
}

// Where the cursor of the line shown last stands (ASCII lines).
inline long cursor(const Edited& e) { return static_cast<long>(e.line().find('|')); }

// The current kill-ring entry, "none" for an empty ring.
inline std::string killed(const Edited& e) {
  const auto top = peek(e.ring);
  return top ? text(*top) : "none";
}

}  // namespace quenlo::testing::vi_walk
