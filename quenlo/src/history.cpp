#include "history.hpp"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/show.hpp"
#include "platform/show_list.hpp"
#include "platform/utf8.hpp"

namespace quenlo {

namespace {
// Byte masks for looking at 8 bytes at a time.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
}  // namespace

// --- the store of entries ----------------------------------------------------

namespace {
// Whether the line editor shows the entry's bytes as they are: well-formed UTF-8
// without the two control characters it drops or reads as markup.
bool usualEntry(std::string_view line) {
  // Two scans for one byte each: find_first_of would look up every byte of the line.
  if (line.find('\x01') != std::string_view::npos || line.find('\x02') != std::string_view::npos) return false;
  return platform::validUtf8Prefix(line) == line.size();
}

// The end offset stored for an entry ending at `end`, marked when the entry is unusual.
std::uint64_t markedEnd(std::size_t end, std::string_view line) {
  return end | (usualEntry(line) ? 0 : detail::HistoryStore::kUnusual);
}
}  // namespace

void detail::HistoryStore::append(std::string_view line) {
  bytes.append(line);
  ends.push_back(markedEnd(bytes.size(), line));
}

std::string History::at(std::size_t i) const {
  std::lock_guard lock(store_->mutex);
  return std::string(store_->entry(end_ - 1 - i));
}

std::vector<std::string> History::lines() const {
  std::vector<std::string> out;
  out.reserve(size());
  Store::forEachLine(*this, [&out](std::string_view line) { out.emplace_back(line); });
  return out;
}

// A store of its own holding just this version's entries.
History History::copyRange() const {
  History h;
  h.store_ = std::make_shared<detail::HistoryStore>();
  h.stifleAmt_ = stifleAmt_;
  if (empty()) return h;
  std::lock_guard lock(store_->mutex);
  const std::size_t from = store_->startOf(begin_);
  const std::size_t to = store_->startOf(end_);
  h.store_->bytes.assign(store_->bytes, from, to - from);
  h.store_->ends.reserve(size());
  for (std::size_t i = begin_; i < end_; ++i) {
    h.store_->ends.push_back(((store_->ends[i] & ~detail::HistoryStore::kUnusual) - from) |
                             (store_->ends[i] & detail::HistoryStore::kUnusual));
  }
  h.end_ = size();
  return h;
}

History History::pushNewest(std::string_view line) const {
  if (store_) {
    std::lock_guard lock(store_->mutex);
    // The newest version appends in place: older versions never look past their end.
    if (store_->count() == end_) {
      store_->append(line);
      History h = *this;
      ++h.end_;
      return h;
    }
  }
  History h = copyRange();
  h.store_->append(line);
  ++h.end_;
  return h;
}

History History::dropOldest() const {
  History h = *this;
  ++h.begin_;
  // Entries dropped outnumber those kept: copying the kept ones frees the rest and
  // costs no more than the drops that led here.
  if (h.begin_ > 64 && h.begin_ > h.size()) return h.copyRange();
  return h;
}

History History::withCap(std::optional<std::int64_t> cap) const {
  History h = *this;
  h.stifleAmt_ = cap;
  return h;
}

History History::fromLines(const std::vector<std::string>& newestFirst, std::optional<std::int64_t> cap) {
  History h;
  h.store_ = std::make_shared<detail::HistoryStore>();
  h.store_->ends.reserve(newestFirst.size());
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) h.store_->append(*it);
  h.end_ = newestFirst.size();
  h.stifleAmt_ = cap;
  return h;
}

History History::fromOldestFirstText(std::string text) {
  History h;
  if (text.empty()) return h;
  h.store_ = std::make_shared<detail::HistoryStore>();
  detail::HistoryStore& store = *h.store_;
  // The line feeds are squeezed out in place, so the text's buffer holds the entries
  // (not shrunk: that would copy it all to save a byte a line).
  store.ends.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t kept = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    const std::size_t end = nl == std::string::npos ? text.size() : nl;
    if (kept != start) std::memmove(text.data() + kept, text.data() + start, end - start);
    const std::string_view line(text.data() + kept, end - start);
    kept += line.size();
    store.ends.push_back(markedEnd(kept, line));
    if (nl == std::string::npos || nl + 1 == text.size()) break;
    start = nl + 1;
  }
  text.resize(kept);
  store.bytes = std::move(text);
  h.end_ = store.count();
  return h;
}

bool operator==(const History& a, const History& b) {
  return a.stifleAmt_ == b.stifleAmt_ && a.size() == b.size() && a.lines() == b.lines();
}

// --- operations -------------------------------------------------------------

std::vector<std::string> historyLines(const History& h) { return h.lines(); }

std::optional<std::int64_t> stifleAmount(const History& h) { return h.stifleAmt(); }

History addHistory(std::string line, const History& h) {
  History out = h.pushNewest(line);
  std::optional<std::int64_t> cap = out.stifleAmt();
  // The invariant holds before the push, so one removal restores it.
  if (cap && *cap < static_cast<std::int64_t>(out.size())) out = out.dropOldest();
  return out;
}

History addHistoryUnlessConsecutiveDupe(std::string line, const History& h) {
  if (!h.empty() && h.newest() == line) return h;
  return addHistory(std::move(line), h);
}

History addHistoryRemovingAllDupes(std::string line, const History& h) {
  std::vector<std::string> kept = h.lines();
  std::erase(kept, line);
  return addHistory(std::move(line), History::fromLines(kept, h.stifleAmt()));
}

History stifleHistory(std::optional<std::int64_t> cap, const History& h) {
  if (!cap || *cap > static_cast<std::int64_t>(h.size())) return h.withCap(cap);
  std::vector<std::string> lines = h.lines();
  lines.resize(static_cast<std::size_t>(std::max<std::int64_t>(*cap, 0)));
  return History::fromLines(lines, cap);
}

// --- printed form -----------------------------------------------------------

std::string showsPrec(int, const History& h) {
  std::string out = "fromList [";
  bool first = true;
  History::Store::forEachLine(h, [&](std::string_view line) {
    if (!first) out += ',';
    first = false;
    out += platform::showStringLiteral(line);
  });
  out += ']';
  return out;
}

std::string show(const History& h) { return showsPrec(0, h); }

std::string show(const std::vector<History>& hs) {
  return platform::showList(hs, [](const History& h) { return show(h); });
}

std::ostream& operator<<(std::ostream& os, const History& h) { return os << show(h); }

// --- files ------------------------------------------------------------------

namespace detail {

namespace {

[[noreturn]] void throwErrno(const char* operation, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), std::string(operation) + " " + path);
}

bool hasNul(const std::string& path) { return path.find('\0') != std::string::npos; }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting the error a deferred close would hide.
  int release() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> readRegularFile(const std::string& path) {
  if (hasNul(path)) return std::nullopt;
  // Non-blocking, so that opening a FIFO cannot wait for a writer; the type is
  // checked on the open descriptor, so the path cannot change in between.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throwErrno("open", path);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throwErrno("stat", path);
  if (!S_ISREG(st.st_mode)) return std::nullopt;

  std::string content;
  // One byte more than the size, so the read that meets the end needs no larger buffer.
  content.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == content.size()) content.resize(std::max<std::size_t>(content.size() * 2, 4096));
    ssize_t n = ::read(fd.get(), content.data() + used, content.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno("read", path);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  content.resize(used);
  return content;
}

std::string repairUtf8(std::string bytes) { return platform::repairUtf8(std::move(bytes)); }

}  // namespace detail

namespace {

// The file holds the newest line first; the store keeps the oldest first. The lines
// are put in that order within the text's own buffer: the whole text reversed, then
// each line reversed back.
History historyFromText(std::string text) {
  if (text.empty()) return emptyHistory;
  if (text.back() == '\n') text.pop_back();  // a final line feed starts no line
  std::reverse(text.begin(), text.end());
  for (auto start = text.begin();;) {
    const auto nl = std::find(start, text.end(), '\n');
    std::reverse(start, nl);
    if (nl == text.end()) break;
    start = nl + 1;
  }
  text.push_back('\n');
  return History::fromOldestFirstText(std::move(text));
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// True when the 8 bytes are ASCII and none is a line feed.
bool plainWord(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  std::uint64_t lf = w ^ (kLowBits * '\n');
  return ((w | ((lf - kLowBits) & ~lf)) & kHighBits) == 0;
}

// ASCII without a line feed: most entries, written as they are.
bool plainLine(const unsigned char* p, std::size_t n) {
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] >= 0x80 || p[i] == '\n') return false;
    }
    return true;
  }
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    if (!plainWord(p + i)) return false;
  }
  return plainWord(p + n - 8);  // the last word may overlap the one before
}

// Appends a history entry and its line feed as valid UTF-8. An entry holding a line
// feed is written as it is and reads back as several entries.
void appendEntry(std::string& out, std::string_view line) {
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  if (plainLine(p, line.size())) {
    out.append(line);
  } else {
    platform::appendRepairedUtf8(out, line);
  }
  out.push_back('\n');
}

// Writes the entries in pieces, so the file is never held twice in memory.
bool writeEntries(int fd, const History& h) {
  constexpr std::size_t kChunk = 1 << 20;
  std::string buffer;
  buffer.reserve(kChunk * 2);
  bool ok = true;
  History::Store::forEachLine(h, [&](std::string_view line) {
    appendEntry(buffer, line);
    if (ok && buffer.size() >= kChunk) {
      ok = writeAll(fd, buffer);
      buffer.clear();
    }
  });
  return ok && writeAll(fd, buffer);
}

// Writes a new file beside `target` and renames it over `target`.
bool replaceFile(const std::string& target, const History& h) {
  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  // A device or FIFO standing for the history (say /dev/null) must not be replaced.
  if (exists && !S_ISREG(old.st_mode)) return false;

  std::size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = dir + "." + base + ".XXXXXX";
  int raw = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
  if (raw < 0) return false;
  detail::Fd fd(raw);
  bool ok = (!exists || ::fchmod(fd.get(), old.st_mode & 07777) == 0) && writeEntries(fd.get(), h);
  ok = fd.release() == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

History readHistory(const std::string& path) {
  try {
    std::optional<std::string> bytes = detail::readRegularFile(path);
    if (!bytes) return emptyHistory;
    return historyFromText(detail::repairUtf8(std::move(*bytes)));
  } catch (const std::system_error&) {
    return emptyHistory;
  }
}

bool writeHistory(const std::string& path, const History& h) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  // Through a symbolic link the file it points to is replaced, not the link.
  std::string target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
    if (resolved) target = resolved.get();
  }
  return replaceFile(target, h);
}

}  // namespace quenlo
