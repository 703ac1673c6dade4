#pragma once
// The history's store of entries and the walks over it, beside the public history.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quenlo/history.hpp"

namespace quenlo {

// The entries of a history and of its later versions, oldest first, as UTF-8 in one
// buffer with the end of each entry. Only ever appended to, under the lock, so that a
// version reading its entries (on any thread) never sees them move or change.
struct History::Store {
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

  // The walks of the library's searches over the entries a history sees, without
  // copying them (defined below).
  template <class F>
  static void forEachLine(const History& h, F f);
  template <class F>
  static std::size_t scan(const History& h, std::size_t first, std::size_t count, int step, F f);
};

namespace detail {
using HistoryStore = History::Store;
}  // namespace detail

// Calls f(bytes) on each line of h, newest first, without copying them. f must not
// change the history.
template <class F>
void History::Store::forEachLine(const History& h, F f) {
  if (h.empty()) return;
  std::lock_guard lock(h.store_->mutex);
  for (std::size_t i = h.end_; i > h.begin_; --i) f(h.store_->entry(i - 1));
}

// Visits up to `count` entries from entry `first` (counted from the newest), one by
// one towards older entries (step +1) or newer ones (step -1), calling
// f(bytes, usual) until it gives true; gives the number of entries passed before
// that one (count when f never gave true). f must not change the history.
template <class F>
std::size_t History::Store::scan(const History& h, std::size_t first, std::size_t count, int step, F f) {
  if (count == 0) return 0;
  std::lock_guard lock(h.store_->mutex);
  std::size_t i = h.end_ - 1 - first;  // store index
  for (std::size_t n = 0; n < count; ++n, i -= static_cast<std::size_t>(step)) {
    if (f(h.store_->entry(i), h.store_->usual(i))) return n;
  }
  return count;
}

namespace detail {
// Whole content of a regular file; nullopt when the path is missing or is not a
// regular file (so a FIFO or a device is never opened for reading). Read failures
// throw std::system_error.
std::optional<std::string> readRegularFile(const std::string& path);
// Valid UTF-8: each byte that does not decode becomes U+FFFD.
std::string repairUtf8(std::string bytes);
}  // namespace detail

}  // namespace quenlo
