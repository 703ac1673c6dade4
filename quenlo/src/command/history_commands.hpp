#pragma once
// The history as the line editor sees it: the history cell of an input context, read
// from and written back to the history file, and the position of one line edit in it
// (HistLog), with stepping to older and newer lines and search by prefix.
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

#include "command.hpp"
#include "command/hist_log.hpp"
#include "editor.hpp"
#include "history.hpp"
#include "line_state.hpp"
#include "ref.hpp"

namespace quenlo {

// Applies step to the editor's HistLog, keeps the new one, and gives the line state
// as simpleCommand expects it.
template <class S, class Step>
std::variant<Effect, S> histUpdate(LineEditor& m, const Step& step, const S& s) {
  auto [line, at] = step(s, m.histLog);
  m.histLog = std::move(at);
  return std::variant<Effect, S>(std::in_place_index<1>, std::move(line));
}

// Runs action with past and future exchanged, and exchanges them back after.
template <class Action>
auto reverseHist(LineEditor& m, Action&& action) {
  m.histLog = mirror(m.histLog);
  struct Back {
    LineEditor& m;
    ~Back() noexcept(false) { m.histLog = mirror(m.histLog); }
  };
  Back back{m};
  return std::forward<Action>(action)();
}

namespace detail {
template <class S, bool Reversed, class Step>
CmdM<S> historyCommand(const S& s, Step step) {
  return simpleCommand(
      [step](LineEditor& m, const S& st) {
        if constexpr (Reversed) {
          return reverseHist(m, [&] { return histUpdate(m, step, st); });
        } else {
          return histUpdate(m, step, st);
        }
      },
      s);
}
template <class S>
inline constexpr auto prevStep = [](const S& s, const HistLog& h) { return prevHistory(s, h); };
template <class S>
inline constexpr auto firstStep = [](const S& s, const HistLog& h) { return firstHistory(s, h); };
}  // namespace detail

template <Save S>
CmdM<S> historyBack(const S& s) {
  return detail::historyCommand<S, false>(s, detail::prevStep<S>);
}
template <Save S>
CmdM<S> historyForward(const S& s) {
  return detail::historyCommand<S, true>(s, detail::prevStep<S>);
}
template <Save S>
CmdM<S> historyStart(const S& s) {
  return detail::historyCommand<S, false>(s, detail::firstStep<S>);
}
template <Save S>
CmdM<S> historyEnd(const S& s) {
  return detail::historyCommand<S, true>(s, detail::firstStep<S>);
}

// The first line, walking away from the shown one in direction d, for which cond gives
// a state; the position moves there. Absent (position unchanged) when none does.
// `needle`: text that every line cond accepts contains (see findInLines).
template <Save S, class Cond>
auto findFirst(LineEditor& m, const Cond& cond, Direction d, const S& s, std::string_view needle = {})
    -> decltype(cond(std::declval<const Graphemes&>())) {
  if (d == Direction::Forward) {
    return reverseHist(m, [&] { return findFirst(m, cond, Direction::Reverse, s, needle); });
  }
  auto found = findInLines(m.histLog.pastHistory, needle, cond);
  if (!found) return std::nullopt;
  m.histLog = stepBack(listSave(s), found->first + 1, m.histLog).second;
  return std::move(found->second);
}

namespace detail {
// The entry less the prefix, when the prefix begins it.
std::optional<Graphemes> dropPrefix(const Graphemes& prefix, const Graphemes& entry);
}  // namespace detail

// The nearest line in direction d that begins with the text before the cursor; the
// cursor stays after that text. Nothing is shown when no line matches.
Command<InsertMode, InsertMode> searchForPrefix(Direction d);

// The history cell of an input context: without a path it starts empty and uncapped
// and no file is touched. With a path the file is read, capped at maxSize, and the
// cell is written back on every exit of body; a file that exists but could not be
// read is left as it was.
template <class Body>
auto runHistoryFromFile(const std::optional<std::string>& path, std::optional<std::int64_t> maxSize, Body&& body);

namespace detail {
// The history in the file; nullopt when the file exists but could not be read.
std::optional<History> readHistoryForRewrite(const std::string& path);
}  // namespace detail

template <class Body>
auto runHistoryFromFile(const std::optional<std::string>& path, std::optional<std::int64_t> maxSize, Body&& body) {
  if (!path) return std::forward<Body>(body)(Ref<History>(emptyHistory));
  std::optional<History> read = detail::readHistoryForRewrite(*path);
  const bool writeBack = read.has_value();
  Ref<History> cell(stifleHistory(maxSize, read ? std::move(*read) : emptyHistory));
  auto writeOut = [&] {
    if (writeBack) writeHistory(*path, cell.read());
  };
  try {
    if constexpr (std::is_void_v<decltype(std::forward<Body>(body)(cell))>) {
      std::forward<Body>(body)(cell);
      writeOut();
    } else {
      auto result = std::forward<Body>(body)(cell);
      writeOut();
      return result;
    }
  } catch (...) {
    writeOut();
    throw;
  }
}

}  // namespace quenlo
