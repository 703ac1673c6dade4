#pragma once
// Listing completion candidates below the line: a question first when there are many,
// columns filled down that fit the terminal width, and a "----More----" pager that
// shows a screenful at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "command.hpp"
#include "completion.hpp"
#include "keys.hpp"
#include "layers.hpp"
#include "line_state.hpp"
#include "prefs.hpp"
#include "term.hpp"

namespace quenlo {

// A word of a listing with its width in cells, measured once.
struct ListedWord {
  std::string text;  // control characters already in caret notation
  std::int64_t width = 0;
};

// The text as the user should see it: control characters in caret notation ("^[" for
// ESC, "^?" for DEL, "M-^[" for U+009B), so that a candidate cannot send the terminal
// a control sequence. Undecodable bytes become U+FFFD.
std::string caretNotation(std::string_view text);

// The word in caret notation with its width (wide characters 2 cells, marks 0).
ListedWord listedWord(std::string_view display);

// Every word but the last is padded to the column width; no trailing blanks.
std::string padWords(std::int64_t columnWidth, const std::vector<ListedWord>& row);

// The rows of a listing in `cols` columns filled down: word i goes to row i mod rows,
// where rows = ceil(n / cols).
std::vector<std::vector<ListedWord>> splitIntoGroups(std::int64_t cols, const std::vector<ListedWord>& words);

// The screen lines of the words for the layout's width.
std::vector<std::string> makeLines(const std::vector<ListedWord>& words, const Layout& layout);

// The question shown before listing more candidates than the preferences allow.
std::u32string possibilitiesQuestion(std::size_t n);

namespace detail {

using ScreenLines = std::shared_ptr<const std::vector<std::string>>;

// The program that f gives, built only when the walk reaches it.
template <class M, class F>
auto deferred(F f) {
  return bindCmd(CmdM<M, std::monostate>(pureCmd(std::monostate{})),
                 [f = std::move(f)](const std::monostate&) { return f(); });
}

// Blanks the row of a question or pager prompt, the cursor at its start.
inline CmdM<void, std::monostate> clearMessage() {
  return effect(LineChange{[](const Graphemes&) { return LineChars{}; }});
}

inline CmdM<void, std::monostate> showMessage(std::u32string text) {
  return mapCmd([](const Message&) { return std::monostate{}; }, setState(Message{std::move(text)}));
}

template <class M>
CmdM<M, std::monostate> printPage(ScreenLines lines, std::size_t from);

// The pager over the lines from `from` on.
template <class M>
CmdM<M, std::monostate> pageCompletions(ScreenLines lines, std::size_t from) {
  using Pager = CmdM<M, std::monostate>;
  if (from >= lines->size()) return pureCmd(std::monostate{});
  const Pager oneLine =
      then(clearMessage(), then(effect(PrintLines{{(*lines)[from]}}),
                                deferred<M>([lines, from] { return pageCompletions<M>(lines, from + 1); })));
  const Pager page = then(clearMessage(), deferred<M>([lines, from] { return printPage<M>(lines, from); }));
  return then(showMessage(U"----More----"), keyChoiceCmdM<M, std::monostate>({
                                                useKey(simpleChar(U'\n'), oneLine),
                                                useKey(simpleKey(DownKey{}), oneLine),
                                                useKey(simpleChar(U'q'), Pager(pureCmd(std::monostate{}))),
                                                useKey(simpleChar(U' '), page),
                                            }));
}

// One screenful (height - 1 lines, none when that is not positive), then the pager.
template <class M>
CmdM<M, std::monostate> printPage(ScreenLines lines, std::size_t from) {
  return CmdM<M, std::monostate>::Action([lines = std::move(lines), from](M& m) {
    const std::int64_t pageSize = ask<Layout>(m).height - 1;
    const std::size_t end =
        pageSize > 0 ? from + std::min(lines->size() - from, static_cast<std::size_t>(pageSize)) : from;
    PrintLines page{std::vector<std::string>(lines->begin() + static_cast<std::ptrdiff_t>(from),
                                             lines->begin() + static_cast<std::ptrdiff_t>(end))};
    return then(effect(std::move(page)), pageCompletions<M>(lines, end));
  });
}

}  // namespace detail

// The action, or first the question "Display all n possibilities? (y or n)" when the
// preferences' limit is below n: y runs the action, n skips it, other keys ring.
template <class M>
CmdM<M, std::monostate> askFirst(const Prefs& prefs, std::size_t n, CmdM<M, std::monostate> action) {
  const auto& limit = prefs.completionPromptLimit;
  if (!limit || *limit >= static_cast<std::int64_t>(n)) return action;
  return then(detail::showMessage(possibilitiesQuestion(n)),
              keyChoiceCmdM<M, std::monostate>({
                  useKey(simpleChar(U'y'), std::move(action)),
                  useKey(simpleChar(U'n'), CmdM<M, std::monostate>(pureCmd(std::monostate{}))),
              }));
}

// Lists the candidates' display texts below the line and finishes with `line` shown
// again. Unless the preferences ask for an immediate listing, it rings first and lists
// only when k is pressed again; another key ends it with `line`, the key not consumed.
// The width is read at the start; the columns are laid out only once the listing is
// sure to be printed.
template <class M>
  requires MonadReader<M, Layout>
CmdM<M, InsertMode> pagingCompletion(const Key& k, const Prefs& prefs, std::vector<Completion> candidates,
                                     const InsertMode& line) {
  auto shared = std::make_shared<const std::vector<Completion>>(std::move(candidates));
  return CmdM<M, InsertMode>::Action([k, prefs, shared, line](M& m) -> CmdM<M, InsertMode> {
    const Layout layout = ask<Layout>(m);
    const bool paging = prefs.completionPaging;
    auto printing = detail::deferred<M>([shared, layout, paging]() -> CmdM<M, std::monostate> {
      std::vector<ListedWord> words;
      words.reserve(shared->size());
      for (const Completion& c : *shared) words.push_back(listedWord(c.display));
      auto lines = std::make_shared<const std::vector<std::string>>(makeLines(words, layout));
      if (paging) return detail::printPage<M>(std::move(lines), 0);
      return effect(PrintLines{*lines});
    });
    const CmdM<M, InsertMode> pageAction = then(askFirst<M>(prefs, shared->size(), printing), setState(line));
    if (prefs.listCompletionsImmediately) return pageAction;
    const Command<M, InsertMode, InsertMode> onSecondPress = [pageAction](const InsertMode&) { return pageAction; };
    return then(effect(RingBell{}), try_(useKey(k, onSecondPress))(line));
  });
}

}  // namespace quenlo
