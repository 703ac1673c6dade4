#pragma once
// The history: accepted lines, newest first, with an optional cap on their number,
// and the file that keeps it between runs (UTF-8, one entry a line, newest first).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/persistent_list.hpp"

namespace quenlo {

// An immutable history. Versions share their lines; adding costs amortised constant
// time when each version is used once, as the input context does.
class History {
 public:
  History() = default;

  std::size_t size() const { return frontSize_ + backSize_; }
  bool empty() const { return size() == 0; }
  std::optional<std::int64_t> stifleAmt() const { return stifleAmt_; }
  // Newest line; the history must not be empty.
  const std::string& newest() const;

  // Lines newest first.
  std::vector<std::string> lines() const;
  // Calls f on each line, newest first, without copying them.
  template <class F>
  void forEachLine(F f) const {
    for (const std::string& line : front_) f(line);
    std::vector<const std::string*> older;
    older.reserve(backSize_);
    for (const std::string& line : back_) older.push_back(&line);
    for (auto it = older.rbegin(); it != older.rend(); ++it) f(**it);
  }

  History pushNewest(std::string line) const;
  // Drops the oldest line; the history must not be empty.
  History dropOldest() const;
  History withCap(std::optional<std::int64_t> cap) const;
  // Lines given newest first.
  static History fromLines(std::vector<std::string> newestFirst, std::optional<std::int64_t> cap);

  friend bool operator==(const History& a, const History& b);

 private:
  // A deque out of two shared lists: new lines go on `front_`; old lines leave from
  // `back_`, which is refilled by reversing `front_` when it runs dry.
  platform::PList<std::string> front_;  // newest first
  platform::PList<std::string> back_;   // oldest first
  std::size_t frontSize_ = 0;
  std::size_t backSize_ = 0;
  std::optional<std::int64_t> stifleAmt_;
};

inline const History emptyHistory{};

std::vector<std::string> historyLines(const History& h);
std::optional<std::int64_t> stifleAmount(const History& h);

History addHistory(std::string line, const History& h);
History addHistoryUnlessConsecutiveDupe(std::string line, const History& h);
History addHistoryRemovingAllDupes(std::string line, const History& h);
History stifleHistory(std::optional<std::int64_t> cap, const History& h);

// Reads a history file; anything but a readable regular file gives the empty history.
// Bytes that are not UTF-8 read as one U+FFFD each; only a line feed ends a line.
History readHistory(const std::string& path);

// Replaces the file at `path` with the history, through a temporary file in the same
// folder, so a failed write leaves the old file whole. A new file is private to its
// owner (0600); an existing one keeps its mode. Entries holding a line feed are left
// out, since one line of the file is one entry. Gives whether the file was replaced;
// errors are not raised.
bool writeHistory(const std::string& path, const History& h);

// Printed form of the lines, newest first; the cap is not shown.
std::string showsPrec(int prec, const History& h);
std::string show(const History& h);
std::string show(const std::vector<History>& hs);
std::ostream& operator<<(std::ostream& os, const History& h);

namespace detail {
// Whole content of a regular file; nullopt when the path is missing or is not a
// regular file (so a FIFO or a device is never opened for reading). Read failures
// throw std::system_error.
std::optional<std::string> readRegularFile(const std::string& path);
// Valid UTF-8: each byte that does not decode becomes U+FFFD.
std::string repairUtf8(std::string bytes);
}  // namespace detail

}  // namespace quenlo
