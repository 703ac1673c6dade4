#include "public_api/prompt.hpp"

#include <vector>

#include "platform/unicode.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

std::pair<Graphemes, Graphemes> splitPrompt(const Graphemes& prompt) {
  const Grapheme cr = baseGrapheme(U'\r');
  const Grapheme lf = baseGrapheme(U'\n');
  std::vector<Grapheme> all(prompt.begin(), prompt.end());
  std::size_t cut = all.size();
  while (cut > 0 && !(all[cut - 1] == cr || all[cut - 1] == lf)) --cut;
  std::vector<Grapheme> printed(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cut));
  std::vector<Grapheme> prefix(all.begin() + static_cast<std::ptrdiff_t>(cut), all.end());
  return {detail::listFromVector(std::move(printed)), detail::listFromVector(std::move(prefix))};
}

History addAcceptedLine(const std::string& line, bool autoAddHistory, const Prefs& prefs, const History& h) {
  if (!autoAddHistory) return h;
  bool blank = true;
  for (char32_t c : platform::decodeUtf8(line)) blank = blank && platform::isSpace(c);
  if (blank) return h;
  switch (prefs.historyDuplicates) {
    case HistoryDuplicates::AlwaysAdd: return addHistory(line, h);
    case HistoryDuplicates::IgnoreConsecutive: return addHistoryUnlessConsecutiveDupe(line, h);
    case HistoryDuplicates::IgnoreAll: return addHistoryRemovingAllDupes(line, h);
  }
  return h;
}

}  // namespace quenlo
