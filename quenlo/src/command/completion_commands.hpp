#pragma once
// The word-completion command: asks the context's completer for the candidates that
// complete the text before the cursor, and inserts one, cycles through them (menu
// style) or inserts their common prefix and lists them (list style).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command.hpp"
#include "command/completion_listing.hpp"
#include "command/undo.hpp"
#include "completion.hpp"
#include "keys.hpp"
#include "layers.hpp"
#include "line_state.hpp"
#include "prefs.hpp"
#include "term.hpp"

namespace quenlo {

// The longest common leading run of code points.
std::u32string commonPrefix(std::u32string_view a, std::u32string_view b);

// (text left of the cursor reversed by code points, text right of it), as a completer
// takes them.
std::pair<std::string, std::string> completionInput(const InsertMode& line);

// The line with the completer's word taken out: the remaining left text (reversed, as
// the completer gives it) before the cursor, the text after the cursor unchanged.
InsertMode restLine(std::string_view remainingReversed, const InsertMode& line);

// The candidate's replacement inserted at the cursor of the rest line, followed by a
// blank when the candidate is finished.
InsertMode useCompletion(const InsertMode& rest, const Completion& c);

// The candidates' longest common prefix inserted at the cursor, never with a blank.
InsertMode makePartialCompletion(const InsertMode& rest, const std::vector<Completion>& candidates);

namespace detail {

using Candidates = std::shared_ptr<const std::vector<Completion>>;

// Shows candidate i; k shows the next one (the last one stays and ends the menu), any
// other key ends the menu with the shown line and is offered again. Each candidate's
// line is built only when its key arrives.
template <class M>
CmdM<M, InsertMode> menuFrom(const Key& k, const InsertMode& rest, Candidates candidates, std::size_t i) {
  const InsertMode shown = useCompletion(rest, (*candidates)[i]);
  const Command<M, InsertMode, InsertMode> next = [k, rest, candidates, i](const InsertMode& s) -> CmdM<M, InsertMode> {
    if (i + 1 >= candidates->size()) return setState(s);
    return menuFrom<M>(k, rest, candidates, i + 1);
  };
  return bindCmd(CmdM<M, InsertMode>(setState(shown)), try_(useKey(k, next)));
}

template <class M>
CmdM<M, InsertMode> presentCompletions(const Key& k, const InsertMode& line, const InsertMode& rest,
                                       Candidates candidates) {
  return CmdM<M, InsertMode>::Action([k, line, rest, candidates](M& m) -> CmdM<M, InsertMode> {
    const Prefs prefs = ask<Prefs>(m);
    if (prefs.completionType == CompletionType::MenuCompletion) return menuFrom<M>(k, rest, candidates, 0);
    const InsertMode partial = makePartialCompletion(rest, *candidates);
    if (!(partial == line)) return setState(partial);
    return then(setState(partial), pagingCompletion<M>(k, prefs, *candidates, partial));
  });
}

// Asks the completer about the line and applies what it offers.
template <class M>
CmdM<M, InsertMode> completeLine(const Key& k, const InsertMode& line) {
  return CmdM<M, InsertMode>::Action([k, line](M& m) -> CmdM<M, InsertMode> {
    CompletionResult found = runCompletion(m, completionInput(line));
    if (found.second.empty()) return CmdM<M, InsertMode>::DoEffect(RingBell{}, pureCmd(line));
    const InsertMode rest = restLine(found.first, line);
    if (found.second.size() == 1) return setState(useCompletion(rest, found.second.front()));
    return presentCompletions<M>(k, line, rest,
                                 std::make_shared<const std::vector<Completion>>(std::move(found.second)));
  });
}

}  // namespace detail

// k bound, consumed, to word completion; the line before it is recorded for undo.
template <class M>
  requires MonadState<M, Undo> && MonadReader<M, Prefs> && MonadReader<M, Layout>
KeyCommand<M, InsertMode, InsertMode> completionCmd(const Key& k) {
  const Command<M, InsertMode, InsertMode> complete = [k](const InsertMode& line) {
    return bindCmd(saveForUndo<M>(line), [k](const InsertMode& saved) { return detail::completeLine<M>(k, saved); });
  };
  return useKey(k, complete);
}

}  // namespace quenlo
