#pragma once
// The history: accepted lines, newest first, with an optional cap on their number,
// and the file that keeps it between runs (UTF-8, one entry a line, newest first).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>


namespace quenlo {

namespace detail {
// The entries of a history and of its later versions, oldest first, as UTF-8 in one
// buffer with the end of each entry. Only ever appended to, under the lock, so that a
// version reading its entries (on any thread) never sees them move or change.
struct HistoryStore {
  // Set in an end when the entry is not well-formed UTF-8 or holds a byte the line
  // editor drops or reads as markup (U+0001, U+0002): its shown text may then differ
  // from its bytes, so byte searches must not rule it out.
  static constexpr std::uint64_t kUnusual = std::uint64_t{1} << 63;

  mutable std::mutex mutex;
  std::string bytes;
  std::vector<std::uint64_t> ends;

  std::size_t count() const { return ends.size(); }
  std::size_t startOf(std::size_t i) const { return i == 0 ? 0 : static_cast<std::size_t>(ends[i - 1] & ~kUnusual); }
  std::string_view entry(std::size_t i) const {
    const std::size_t start = startOf(i);
    return std::string_view(bytes).substr(start, static_cast<std::size_t>(ends[i] & ~kUnusual) - start);
  }
  bool usual(std::size_t i) const { return (ends[i] & kUnusual) == 0; }
  void append(std::string_view line);
};
}  // namespace detail

// An immutable history. Versions share one store of entries and each sees a range of
// it, so copying is O(1), adding costs amortised O(1) (on the newest version; adding
// to an older one copies it) and dropping the oldest entry is O(1) amortised.
class History {
 public:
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
  // Calls f(bytes) on each line, newest first, without copying them. f must not
  // change the history.
  template <class F>
  void forEachLine(F f) const {
    if (empty()) return;
    std::lock_guard lock(store_->mutex);
    for (std::size_t i = end_; i > begin_; --i) f(store_->entry(i - 1));
  }
  // Visits up to `count` entries from entry `first` (counted from the newest), one by
  // one towards older entries (step +1) or newer ones (step -1), calling
  // f(bytes, usual) until it gives true; gives the number of entries passed before
  // that one (count when f never gave true). f must not change the history.
  template <class F>
  std::size_t scan(std::size_t first, std::size_t count, int step, F f) const {
    if (count == 0) return 0;
    std::lock_guard lock(store_->mutex);
    std::size_t i = end_ - 1 - first;  // store index
    for (std::size_t n = 0; n < count; ++n, i -= static_cast<std::size_t>(step)) {
      if (f(store_->entry(i), store_->usual(i))) return n;
    }
    return count;
  }
  // True when both are views of the same entries (the same store and range).
  bool sameEntries(const History& o) const { return store_ == o.store_ && begin_ == o.begin_ && end_ == o.end_; }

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
  std::shared_ptr<detail::HistoryStore> store_;
  std::size_t begin_ = 0;  // oldest entry seen, as a store index
  std::size_t end_ = 0;    // one past the newest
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
// owner (0600); an existing one keeps its mode. Entries holding a line feed are
// written as they are, so they read back as separate entries. Gives whether the file was replaced;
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
