/*
 * Implements word completion on an InsertMode line, whose text before the cursor is held in
 * reverse grapheme order. completionCmd records the line for undo, then completeLine sends the
 * completer the left text (reversed by code points) and the right text. If there are no candidates
 * it rings the bell, and a single candidate is inserted directly. Several candidates go to
 * presentCompletions, which either cycles through them in menu style or inserts their common
 * prefix and lists them through pagingCompletion only when that prefix changes nothing.
 */
#include "command/completion_commands.hpp"

#include <algorithm>
#include <memory>

#include "command/undo.hpp"
#include "editor.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

std::u32string commonPrefix(std::u32string_view a, std::u32string_view b) {
  // The two-range mismatch stops at the end of the shorter view, so "abc" and "abd" give "ab", and
  // "ab" and "abc" give "ab".
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return std::u32string(a.begin(), ia);
}

std::pair<std::string, std::string> completionInput(const InsertMode& line) {
  std::u32string left = graphemesToString(detail::reverse(line.before));
  // The string is first built in reading order, then reversed, so the completer gets the code
  // points nearest the cursor first.
  std::reverse(left.begin(), left.end());
  return {platform::toUtf8(left), platform::toUtf8(graphemesToString(line.after))};
}

InsertMode restLine(std::string_view remainingReversed, const InsertMode& line) {
  std::u32string remaining = platform::decodeUtf8(remainingReversed);
  std::reverse(remaining.begin(), remaining.end());
  // The decoded text is put back into reading order before being split into graphemes and stored
  // reversed again as the new before-cursor part.
  return InsertMode{detail::reverse(stringToGraphemes(remaining)), line.after};
}

namespace {
InsertMode insertText(const InsertMode& rest, std::u32string_view text) {
  return InsertMode{detail::reverseOnto(stringToGraphemes(text), rest.before), rest.after};
}
}  // namespace

InsertMode useCompletion(const InsertMode& rest, const Completion& c) {
  std::u32string text = platform::decodeUtf8(c.replacement);
  if (c.isFinished) text += U' ';
  return insertText(rest, text);
}

InsertMode makePartialCompletion(const InsertMode& rest, const std::vector<Completion>& candidates) {
  if (candidates.empty()) return rest;
  std::u32string prefix = platform::decodeUtf8(candidates.front().replacement);
  // Stops early once the prefix is empty, since no later candidate can extend it.
  for (std::size_t i = 1; i < candidates.size() && !prefix.empty(); ++i) {
    prefix = commonPrefix(prefix, platform::decodeUtf8(candidates[i].replacement));
  }
  return insertText(rest, prefix);
}

namespace {

using Candidates = std::shared_ptr<const std::vector<Completion>>;

// Shows candidate i; k shows the next one (the last one stays and ends the menu), any
// other key ends the menu with the shown line and is offered again. Each candidate's
// line is built only when its key arrives.
CmdM<InsertMode> menuFrom(const Key& k, const InsertMode& rest, Candidates candidates, std::size_t i) {
  const InsertMode shown = useCompletion(rest, (*candidates)[i]);
  const Command<InsertMode, InsertMode> next = [k, rest, candidates, i](const InsertMode& s) -> CmdM<InsertMode> {
    // At the last candidate, pressing k keeps the current state and ends the menu.
    if (i + 1 >= candidates->size()) return setState(s);
    return menuFrom(k, rest, candidates, i + 1);
  };
  return bindCmd(setState(shown), try_(useKey(k, next)));
}

CmdM<InsertMode> presentCompletions(const Key& k, const InsertMode& line, const InsertMode& rest,
                                    Candidates candidates) {
  return CmdM<InsertMode>::Action([k, line, rest, candidates](LineEditor& m) -> CmdM<InsertMode> {
    const Prefs& prefs = m.prefs;
    if (prefs.completionType == CompletionType::MenuCompletion) return menuFrom(k, rest, candidates, 0);
    const InsertMode partial = makePartialCompletion(rest, *candidates);
    // For "foo" with candidates "foobar" and "foobaz", the line grows to "fooba" and nothing is
    // listed; the listing starts only when the prefix adds nothing.
    if (!(partial == line)) return setState(partial);
    return then(setState(partial), pagingCompletion(k, prefs, *candidates, partial));
  });
}

// Asks the completer about the line and applies what it offers.
CmdM<InsertMode> completeLine(const Key& k, const InsertMode& line) {
  return CmdM<InsertMode>::Action([k, line](LineEditor& m) -> CmdM<InsertMode> {
    CompletionResult found = m.runCompletion(completionInput(line));
    if (found.second.empty()) return CmdM<InsertMode>::DoEffect(RingBell{}, pureCmd(line));
    const InsertMode rest = restLine(found.first, line);
    if (found.second.size() == 1) return setState(useCompletion(rest, found.second.front()));
    // The vector is moved into shared ownership so the menu's chained closures can all refer to
    // it.
    return presentCompletions(k, line, rest,
                              std::make_shared<const std::vector<Completion>>(std::move(found.second)));
  });
}

}  // namespace

KeyCommand<InsertMode, InsertMode> completionCmd(const Key& k) {
  const Command<InsertMode, InsertMode> complete = [k](const InsertMode& line) {
    return bindCmd(saveForUndo(line), [k](const InsertMode& saved) { return completeLine(k, saved); });
  };
  return useKey(k, complete);
}

}  // namespace quenlo
