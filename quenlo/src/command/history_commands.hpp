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
#include "history.hpp"
#include "layers.hpp"
#include "line_state.hpp"

namespace quenlo {

// The lines around the one shown. Newest to oldest: futureHistory reversed, the line
// shown, pastHistory. The last line of futureHistory is the line being edited.
struct HistLog {
  platform::PList<Graphemes> pastHistory;    // nearest first
  platform::PList<Graphemes> futureHistory;  // nearest first
  friend bool operator==(const HistLog&, const HistLog&) = default;
};

std::string showsPrec(int prec, const HistLog& h);
std::string show(const HistLog& h);
std::ostream& operator<<(std::ostream& os, const HistLog& h);

enum class Direction { Forward, Reverse };
std::string show(Direction d);
std::ostream& operator<<(std::ostream& os, Direction d);

// Every stored line in pastHistory, newest first; the position at the line being edited.
HistLog histLog(const History& h);

// (the nearest older line, the position at it); absent when there is none.
std::optional<std::pair<Graphemes, HistLog>> prevHistoryM(const Graphemes& current, const HistLog& h);

// The past and future exchanged.
inline HistLog mirror(const HistLog& h) { return HistLog{h.futureHistory, h.pastHistory}; }

// One step towards older lines; with none the line stays and the cursor goes to its end.
template <Save S>
std::pair<S, HistLog> prevHistory(const S& s, const HistLog& h) {
  const Graphemes current = listSave(s);
  if (auto step = prevHistoryM(current, h)) return {listRestore<S>(step->first), std::move(step->second)};
  return {listRestore<S>(current), h};
}

// Jumps to the oldest line.
template <Save S>
std::pair<S, HistLog> firstHistory(const S& s, const HistLog& h) {
  Graphemes line = listSave(s);
  HistLog at = h;
  while (auto step = prevHistoryM(line, at)) {
    line = std::move(step->first);
    at = std::move(step->second);
  }
  return {listRestore<S>(line), std::move(at)};
}

// Applies step to the context's HistLog, keeps the new one, and gives the line state
// as simpleCommand expects it.
template <class M, class S, class Step>
  requires MonadState<M, HistLog>
std::variant<Effect, S> histUpdate(M& m, const Step& step, const S& s) {
  return std::variant<Effect, S>(std::in_place_index<1>,
                                 update<HistLog>(m, [&](const HistLog& h) { return step(s, h); }));
}

// Runs action with past and future exchanged, and exchanges them back after.
template <class M, class Action>
  requires MonadState<M, HistLog>
auto reverseHist(M& m, Action&& action) {
  modify<HistLog>(m, mirror);
  struct Back {
    M& m;
    ~Back() noexcept(false) { modify<HistLog>(m, mirror); }
  };
  Back back{m};
  return std::forward<Action>(action)();
}

namespace detail {
template <class M, class S, bool Reversed, class Step>
CmdM<M, S> historyCommand(const S& s, Step step) {
  return simpleCommand<M>(
      [step](M& m, const S& st) {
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

template <class M, Save S>
  requires MonadState<M, HistLog>
CmdM<M, S> historyBack(const S& s) {
  return detail::historyCommand<M, S, false>(s, detail::prevStep<S>);
}
template <class M, Save S>
  requires MonadState<M, HistLog>
CmdM<M, S> historyForward(const S& s) {
  return detail::historyCommand<M, S, true>(s, detail::prevStep<S>);
}
template <class M, Save S>
  requires MonadState<M, HistLog>
CmdM<M, S> historyStart(const S& s) {
  return detail::historyCommand<M, S, false>(s, detail::firstStep<S>);
}
template <class M, Save S>
  requires MonadState<M, HistLog>
CmdM<M, S> historyEnd(const S& s) {
  return detail::historyCommand<M, S, true>(s, detail::firstStep<S>);
}

// The first line, walking away from the shown one in direction d, for which cond gives
// a state; the position moves there. Absent (position unchanged) when none does.
template <class M, Save S, class Cond>
  requires MonadState<M, HistLog>
auto findFirst(M& m, const Cond& cond, Direction d, const S& s) -> decltype(cond(std::declval<const Graphemes&>())) {
  if (d == Direction::Forward) return reverseHist(m, [&] { return findFirst(m, cond, Direction::Reverse, s); });
  Graphemes line = listSave(s);
  HistLog at = get<HistLog>(m);
  while (auto step = prevHistoryM(line, at)) {
    if (auto found = cond(step->first)) {
      put<HistLog>(m, std::move(step->second));
      return found;
    }
    line = std::move(step->first);
    at = std::move(step->second);
  }
  return std::nullopt;
}

namespace detail {
// The entry less the prefix, when the prefix begins it.
std::optional<Graphemes> dropPrefix(const Graphemes& prefix, const Graphemes& entry);
}  // namespace detail

// The nearest line in direction d that begins with the text before the cursor; the
// cursor stays after that text. Nothing is shown when no line matches.
template <class M>
  requires MonadState<M, HistLog>
Command<M, InsertMode, InsertMode> searchForPrefix(Direction d) {
  return [d](const InsertMode& s) {
    return CmdM<M, InsertMode>::Action([d, s](M& m) -> CmdM<M, InsertMode> {
      const Graphemes prefix = detail::reverse(s.before);
      auto cond = [&](const Graphemes& entry) -> std::optional<InsertMode> {
        auto rest = detail::dropPrefix(prefix, entry);
        if (!rest) return std::nullopt;
        return InsertMode{s.before, std::move(*rest)};
      };
      if (auto found = findFirst(m, cond, d, s)) return setState(std::move(*found));
      return pureCmd(s);
    });
  };
}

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
