#include "command/completion_commands.hpp"

#include <algorithm>

#include "platform/utf8.hpp"

namespace quenlo {

std::u32string commonPrefix(std::u32string_view a, std::u32string_view b) {
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return std::u32string(a.begin(), ia);
}

std::pair<std::string, std::string> completionInput(const InsertMode& line) {
  std::u32string left = graphemesToString(detail::reverse(line.before));
  std::reverse(left.begin(), left.end());
  return {platform::toUtf8(left), platform::toUtf8(graphemesToString(line.after))};
}

InsertMode restLine(std::string_view remainingReversed, const InsertMode& line) {
  std::u32string remaining = platform::decodeUtf8(remainingReversed);
  std::reverse(remaining.begin(), remaining.end());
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
  for (std::size_t i = 1; i < candidates.size() && !prefix.empty(); ++i) {
    prefix = commonPrefix(prefix, platform::decodeUtf8(candidates[i].replacement));
  }
  return insertText(rest, prefix);
}

}  // namespace quenlo
