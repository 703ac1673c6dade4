#include "public_api/prompt.hpp"

#include <string_view>
#include <vector>

#include "platform/unicode.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

namespace {
// Nothing but white space; a line with an ASCII character that is none is settled
// without decoding it.
bool blankLine(std::string_view line) {
  for (const char b : line) {
    const auto byte = static_cast<unsigned char>(b);
    if (byte < 0x80 && !platform::isSpace(byte)) return false;
  }
  for (char32_t c : platform::decodeUtf8(line)) {
    if (!platform::isSpace(c)) return false;
  }
  return true;
}
}  // namespace

std::pair<Graphemes, Graphemes> splitPrompt(const Graphemes& prompt) {
  const Grapheme cr = baseGrapheme(U'\r');
  const Grapheme lf = baseGrapheme(U'\n');
  // The usual prompt has no line break: all of it goes before the line, shared as it is.
  bool breaks = false;
  for (const Grapheme& g : prompt) breaks = breaks || g == cr || g == lf;
  if (!breaks) return {Graphemes{}, prompt};
  std::vector<Grapheme> all(prompt.begin(), prompt.end());
  std::size_t cut = all.size();
  while (cut > 0 && !(all[cut - 1] == cr || all[cut - 1] == lf)) --cut;
  std::vector<Grapheme> printed(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cut));
  std::vector<Grapheme> prefix(all.begin() + static_cast<std::ptrdiff_t>(cut), all.end());
  return {detail::listFromVector(std::move(printed)), detail::listFromVector(std::move(prefix))};
}

History addAcceptedLine(const std::string& line, bool autoAddHistory, const Prefs& prefs, const History& h) {
  if (!autoAddHistory) return h;
  if (blankLine(line)) return h;
  switch (prefs.historyDuplicates) {
    case HistoryDuplicates::AlwaysAdd: return addHistory(line, h);
    case HistoryDuplicates::IgnoreConsecutive: return addHistoryUnlessConsecutiveDupe(line, h);
    case HistoryDuplicates::IgnoreAll: return addHistoryRemovingAllDupes(line, h);
  }
  return h;
}

}  // namespace quenlo
