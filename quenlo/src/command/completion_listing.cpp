#include "command/completion_listing.hpp"

#include <algorithm>

#include "caret.hpp"
#include "editor.hpp"
#include "platform/utf8.hpp"
#include "quenlo_wcwidth.h"

namespace quenlo {

namespace {

void appendCaret(std::string& out, char32_t c) {
  for (char32_t v : caretNotation(c)) platform::appendUtf8(out, v);
}

// The width of a character as part of a grapheme: marks join the grapheme before
// them and add nothing; characters without a width take no cell.
std::int64_t charWidth(char32_t c) {
  if (isCombiningChar(c)) return 0;
  const std::int32_t w = quenlo_wcwidth_wide(static_cast<std::int32_t>(c));  // [wide] as drawn today
  return w < 0 ? 0 : w;
}

}  // namespace

std::string caretNotation(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : platform::decodeUtf8(text)) {
    if (isControlChar(c)) {
      appendCaret(out, c);
    } else {
      platform::appendUtf8(out, c);
    }
  }
  return out;
}

ListedWord listedWord(std::string_view display) {
  ListedWord word;
  word.text.reserve(display.size());
  for (char32_t c : platform::decodeUtf8(display)) {
    if (isControlChar(c)) {
      const std::size_t before = word.text.size();
      appendCaret(word.text, c);
      word.width += static_cast<std::int64_t>(word.text.size() - before);
    } else {
      platform::appendUtf8(word.text, c);
      word.width += charWidth(c);
    }
  }
  return word;
}

std::string padWords(std::int64_t columnWidth, const std::vector<ListedWord>& row) {
  std::string out;
  for (std::size_t i = 0; i < row.size(); ++i) {
    out += row[i].text;
    if (i + 1 < row.size() && columnWidth > row[i].width) {
      out.append(static_cast<std::size_t>(columnWidth - row[i].width), ' ');
    }
  }
  return out;
}

std::vector<std::vector<ListedWord>> splitIntoGroups(std::int64_t cols, const std::vector<ListedWord>& words) {
  const auto n = static_cast<std::int64_t>(words.size());
  const std::int64_t columns = std::max<std::int64_t>(cols, 1);
  const std::int64_t rows = n / columns + (n % columns == 0 ? 0 : 1);
  std::vector<std::vector<ListedWord>> out(static_cast<std::size_t>(rows));
  for (std::int64_t i = 0; i < n; ++i)
    out[static_cast<std::size_t>(i % rows)].push_back(words[static_cast<std::size_t>(i)]);
  return out;
}

std::vector<std::string> makeLines(const std::vector<ListedWord>& words, const Layout& layout) {
  std::vector<std::string> lines;
  if (words.empty()) return lines;
  const std::int64_t widest =
      std::max_element(words.begin(), words.end(), [](const ListedWord& a, const ListedWord& b) {
        return a.width < b.width;
      })->width;
  const std::int64_t width = layout.width;
  const std::int64_t columnWidth = std::min(width, widest + 2);
  if (columnWidth >= width) {
    lines.reserve(words.size());
    for (const ListedWord& w : words) lines.push_back(w.text);
    return lines;
  }
  for (const auto& row : splitIntoGroups(width / columnWidth, words)) lines.push_back(padWords(columnWidth, row));
  return lines;
}

std::u32string possibilitiesQuestion(std::size_t n) {
  std::u32string text = U"Display all ";
  for (char c : std::to_string(n)) text += static_cast<char32_t>(c);
  return text + U" possibilities? (y or n)";
}

namespace {

using ScreenLines = std::shared_ptr<const std::vector<std::string>>;

// The program that f gives, built only when the walk reaches it.
template <class F>
auto deferred(F f) {
  return bindCmd(pureCmd(std::monostate{}),
                 [f = std::move(f)](const std::monostate&) { return f(); });
}

// Blanks the row of a question or pager prompt, the cursor at its start.
inline CmdM<std::monostate> clearMessage() {
  return effect(LineChange{[](const Graphemes&) { return LineChars{}; }});
}

inline CmdM<std::monostate> showMessage(std::u32string text) {
  return mapCmd([](const Message&) { return std::monostate{}; }, setState(Message{std::move(text)}));
}

CmdM<std::monostate> printPage(ScreenLines lines, std::size_t from);

// The pager over the lines from `from` on.
CmdM<std::monostate> pageCompletions(ScreenLines lines, std::size_t from) {
  using Pager = CmdM<std::monostate>;
  if (from >= lines->size()) return pureCmd(std::monostate{});
  const Pager oneLine =
      then(clearMessage(), then(effect(PrintLines{{(*lines)[from]}}),
                                deferred([lines, from] { return pageCompletions(lines, from + 1); })));
  const Pager page = then(clearMessage(), deferred([lines, from] { return printPage(lines, from); }));
  return then(showMessage(U"----More----"), keyChoiceCmdM<std::monostate>({
                                                useKey(simpleChar(U'\n'), oneLine),
                                                useKey(simpleKey(DownKey{}), oneLine),
                                                useKey(simpleChar(U'q'), Pager(pureCmd(std::monostate{}))),
                                                useKey(simpleChar(U' '), page),
                                            }));
}

// One screenful (height - 1 lines, none when that is not positive), then the pager.
CmdM<std::monostate> printPage(ScreenLines lines, std::size_t from) {
  return CmdM<std::monostate>::Action([lines = std::move(lines), from](LineEditor& m) {
    const std::int64_t pageSize = m.layout.height - 1;
    const std::size_t end =
        pageSize > 0 ? from + std::min(lines->size() - from, static_cast<std::size_t>(pageSize)) : from;
    PrintLines page{std::vector<std::string>(lines->begin() + static_cast<std::ptrdiff_t>(from),
                                             lines->begin() + static_cast<std::ptrdiff_t>(end))};
    return then(effect(std::move(page)), pageCompletions(lines, end));
  });
}

}  // namespace

// The action, or first the question "Display all n possibilities? (y or n)" when the
// preferences' limit is below n: y runs the action, n skips it, other keys ring.
CmdM<std::monostate> askFirst(const Prefs& prefs, std::size_t n, CmdM<std::monostate> action) {
  const auto& limit = prefs.completionPromptLimit;
  if (!limit || *limit >= static_cast<std::int64_t>(n)) return action;
  return then(showMessage(possibilitiesQuestion(n)),
              keyChoiceCmdM<std::monostate>({
                  useKey(simpleChar(U'y'), std::move(action)),
                  useKey(simpleChar(U'n'), pureCmd(std::monostate{})),
              }));
}

// Lists the candidates' display texts below the line and finishes with `line` shown
// again. Unless the preferences ask for an immediate listing, it rings first and lists
// only when k is pressed again; another key ends it with `line`, the key not consumed.
// The width is read at the start; the columns are laid out only once the listing is
// sure to be printed.
CmdM<InsertMode> pagingCompletion(const Key& k, const Prefs& prefs, std::vector<Completion> candidates,
                                  const InsertMode& line) {
  auto shared = std::make_shared<const std::vector<Completion>>(std::move(candidates));
  return CmdM<InsertMode>::Action([k, prefs, shared, line](LineEditor& m) -> CmdM<InsertMode> {
    const Layout layout = m.layout;
    const bool paging = prefs.completionPaging;
    auto printing = deferred([shared, layout, paging]() -> CmdM<std::monostate> {
      std::vector<ListedWord> words;
      words.reserve(shared->size());
      for (const Completion& c : *shared) words.push_back(listedWord(c.display));
      auto lines = std::make_shared<const std::vector<std::string>>(makeLines(words, layout));
      if (paging) return printPage(std::move(lines), 0);
      return effect(PrintLines{*lines});
    });
    const CmdM<InsertMode> pageAction = then(askFirst(prefs, shared->size(), printing), setState(line));
    if (prefs.listCompletionsImmediately) return pageAction;
    const Command<InsertMode, InsertMode> onSecondPress = [pageAction](const InsertMode&) { return pageAction; };
    return then(effect(RingBell{}), try_(useKey(k, onSecondPress))(line));
  });
}

}  // namespace quenlo
