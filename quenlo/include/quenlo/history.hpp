#pragma once
// The history: accepted lines, newest first, with an optional cap on their number,
// and the file that keeps it between runs (UTF-8, one entry a line, newest first).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)
namespace quenlo {

// An immutable history. Versions share one store of entries and each sees a range of
// it, so copying is O(1), adding costs amortised O(1) (on the newest version; adding
// to an older one copies it) and dropping the oldest entry is O(1) amortised.
class History {
 public:
  // The entries shared by versions of a history, defined (and kept hidden) by the library.
  struct __attribute__((visibility("hidden"))) Store;

  History() = default;

  std::size_t size() const { return end_ - begin_; }
  bool empty() const { return size() == 0; }
  std::optional<std::int64_t> stifleAmt() const { return stifleAmt_; }
  // Entry i, counted from the newest (0); i < size().
  std::string at(std::size_t i) const;
  // Newest line; the history must not be empty.
  std::string newest() const { return at(0); }

  // Lines newest first.
  std::vector<std::string> lines() const;
  // True when both are views of the same entries (the same store and range).
  bool sameEntries(const History& o) const { return store_ == o.store_ && begin_ == o.begin_ && end_ == o.end_; }

  // Building blocks of the operations below, which also keep the cap.
  History pushNewest(std::string_view line) const;
  // Drops the oldest line; the history must not be empty.
  History dropOldest() const;
  History withCap(std::optional<std::int64_t> cap) const;
  // Lines given newest first.
  static History fromLines(const std::vector<std::string>& newestFirst, std::optional<std::int64_t> cap);
  // Lines given oldest first, each ended by a line feed (the last one may lack it);
  // the text's buffer becomes the store's.
  static History fromOldestFirstText(std::string text);

  friend bool operator==(const History& a, const History& b);

 private:
  History copyRange() const;
  std::shared_ptr<Store> store_;
  std::size_t begin_ = 0;  // oldest entry seen, as a store index
  std::size_t end_ = 0;    // one past the newest
  std::optional<std::int64_t> stifleAmt_;
};

// Equal when they hold the same lines and the same cap.
bool operator==(const History& a, const History& b);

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
// owner (0600); an existing one keeps its mode. Entries holding a line feed are
// written as they are, so they read back as separate entries. Gives whether the file was replaced;
// errors are not raised.
bool writeHistory(const std::string& path, const History& h);

// Printed form of the lines, newest first; the cap is not shown.
std::string showsPrec(int prec, const History& h);
std::string show(const History& h);
std::string show(const std::vector<History>& hs);
std::ostream& operator<<(std::ostream& os, const History& h);

}  // namespace quenlo
#pragma GCC visibility pop
