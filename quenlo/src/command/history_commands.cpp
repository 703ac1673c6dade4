/*
 * Renders HistLog and Direction as text, and holds the out-of-line parts of prefix search and of
 * reading a history file for rewriting. searchForPrefix turns the text before the cursor into a
 * prefix in reading order and lets findFirst walk the history in the chosen direction to the
 * nearest line it begins. readHistoryForRewrite decides whether the file may be written back at
 * the end.
 */
#include "command/history_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/show_list.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

namespace {
std::string showLines(const platform::PList<Graphemes>& lines) {
  return platform::showList(lines, [](const Graphemes& l) { return show(l); });
}
}  // namespace

std::string showsPrec(int prec, const HistLog& h) {
  std::string body = "HistLog {pastHistory = " + showLines(h.pastHistory) +
                     ", futureHistory = " + showLines(h.futureHistory) + "}";
  // At precedence 11 or more, as an argument of an application, the record is wrapped in
  // parentheses.
  return prec >= 11 ? "(" + body + ")" : body;
}
std::string show(const HistLog& h) { return showsPrec(0, h); }
std::ostream& operator<<(std::ostream& os, const HistLog& h) { return os << show(h); }

std::string show(Direction d) { return d == Direction::Forward ? "Forward" : "Reverse"; }
std::ostream& operator<<(std::ostream& os, Direction d) { return os << show(d); }

namespace detail {

std::optional<Graphemes> dropPrefix(const Graphemes& prefix, const Graphemes& entry) {
  Graphemes rest = entry;
  // Walks prefix and entry together: prefix "ab" with entry "abc" leaves "c", while entry "a" runs
  // out and gives nullopt; an empty prefix gives the whole entry.
  for (const Grapheme& g : prefix) {
    if (rest.empty() || !(rest.front() == g)) return std::nullopt;
    rest = rest.tail();
  }
  return rest;
}

std::optional<History> readHistoryForRewrite(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // A missing file starts an empty history that is written at the end; any other
    // failure means a file may be there that we could not look at.
    if (errno == ENOENT) return emptyHistory;
    return std::nullopt;
  }
  // A directory or other non-regular file gives nullopt, so it is never written back.
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  // Opening and closing at once only checks that the file can be opened for reading; if it cannot,
  // nullopt keeps the file from being rewritten.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return readHistory(path);
}

}  // namespace detail

}  // namespace quenlo

namespace quenlo {

Command<InsertMode, InsertMode> searchForPrefix(Direction d) {
  return [d](const InsertMode& s) {
    return CmdM<InsertMode>::Action([d, s](LineEditor& m) -> CmdM<InsertMode> {
      // s.before holds the graphemes before the cursor nearest first, so reversing gives the
      // prefix in reading order.
      const Graphemes prefix = detail::reverse(s.before);
      auto cond = [&](const Graphemes& entry) -> std::optional<InsertMode> {
        auto rest = detail::dropPrefix(prefix, entry);
        if (!rest) return std::nullopt;
        // Keeping s.before leaves the cursor right after the prefix, with the rest of the entry
        // after it.
        return InsertMode{s.before, std::move(*rest)};
      };
      if (auto found = findFirst(m, cond, d, s)) return setState(std::move(*found));
      // On a miss findFirst has left the position unchanged, and the state stays as it was.
      return pureCmd(s);
    });
  };
}

}  // namespace quenlo
