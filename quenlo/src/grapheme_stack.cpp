#include "grapheme_stack.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <utility>

namespace quenlo {

namespace {

// A long line's buffer gives its pages back to the system when it goes: malloc keeps
// what is freed for later, and a pasted megabyte (with the buffers it outgrew on the
// way) would otherwise stay resident for the life of the host.
constexpr std::size_t kGiveBackBytes = std::size_t{1} << 20;

// A buffer that does so; S is the class's buffer type.
template <class S>
struct GivingBack : S {
  GivingBack() = default;
  GivingBack(const GivingBack&) = delete;
  GivingBack& operator=(const GivingBack&) = delete;
  ~GivingBack() {
    const bool large = this->items.capacity() * sizeof(Cell) >= kGiveBackBytes;
    std::vector<Cell>().swap(this->items);
    if (large) ::malloc_trim(0);
  }
};

template <class S>
std::shared_ptr<S> newStore() {
  return std::make_shared<GivingBack<S>>();
}

// Grows by half rather than doubling: a long line holds less room it does not use.
void pushGrowing(std::vector<Cell>& items, Cell c) {
  if (items.size() == items.capacity()) Graphemes::reserveCells(items, items.size() + items.size() / 2 + 16);
  items.push_back(std::move(c));
}

// Buffers from this size on (a line of some 4 MB) take their memory in huge pages:
// filling one then faults once per 2 MB instead of once per 4 KB.
constexpr std::size_t kHugeBytes = std::size_t{16} << 20;
constexpr std::uintptr_t kPageBytes = 4096;

}  // namespace

void Graphemes::reserveCells(std::vector<Cell>& cells, std::size_t n) {
  cells.reserve(n);
  const std::size_t bytes = cells.capacity() * sizeof(Cell);
  if (bytes < kHugeBytes) return;
  // The whole pages of the buffer: a block this large has pages of its own.
  const auto start = (reinterpret_cast<std::uintptr_t>(cells.data()) + kPageBytes - 1) & ~(kPageBytes - 1);
  const auto stop = (reinterpret_cast<std::uintptr_t>(cells.data()) + bytes) & ~(kPageBytes - 1);
  if (start < stop) ::madvise(reinterpret_cast<void*>(start), stop - start, MADV_HUGEPAGE);  // a hint: failure is fine
}

Graphemes Graphemes::fromVector(const std::vector<Grapheme>& items) {
  std::vector<Cell> cells;
  cells.reserve(items.size());
  for (const Grapheme& g : items) cells.emplace_back(g);
  return fromCells(std::move(cells));
}

Graphemes Graphemes::fromCells(std::vector<Cell> cells) {
  Graphemes out;
  if (cells.empty()) return out;
  out.size_ = cells.size();
  auto store = newStore<Store>();
  store->items = std::move(cells);
  out.runs_[0] = Run{std::move(store), 0, out.size_, true};
  return out;
}

Graphemes Graphemes::copied(const Cell* c) const {
  auto store = newStore<Store>();
  std::vector<Cell>& items = store->items;
  reserveCells(items, size_ + (c ? 1 : 0) + 16);
  items.resize(size_);
  std::size_t i = size_;
  for (const_iterator it = begin(); it != end(); ++it) items[--i] = it.here();
  if (c) items.push_back(*c);
  Graphemes out;
  out.size_ = items.size();
  out.runs_[0] = Run{std::move(store), 0, out.size_, false};
  return out;
}

Graphemes Graphemes::cons(Grapheme g) const { return consCell(Cell(g)); }

Graphemes Graphemes::consCell(Cell c) const {
  if (empty()) return copied(&c);
  Graphemes out = *this;
  Run& r = out.runs_[0];
  std::vector<Cell>& items = r.store->items;
  if (r.rising) {
    if (r.lo > 0 && items[r.lo - 1] == c) {
      --r.lo;
      ++out.size_;
      return out;
    }
    return copied(&c);
  }
  if (r.hi < items.size()) {
    if (items[r.hi] == c) {
      ++r.hi;
      ++out.size_;
      return out;
    }
    // Held by this value and out alone: what lies above the run is no one's.
    const bool alone = r.store.use_count() == 2 && out.runs_[1].store != r.store;
    if (!alone) return copied(&c);
    items.resize(r.hi);
  }
  pushGrowing(items, std::move(c));
  ++r.hi;
  ++out.size_;
  return out;
}

Graphemes Graphemes::drop(std::size_t n) const {
  if (n >= size_) return {};
  Graphemes out = *this;
  out.size_ -= n;
  while (n > 0) {
    Run& r = out.runs_[0];
    const std::size_t k = std::min(n, r.size());
    if (r.rising) r.lo += k;
    else r.hi -= k;
    n -= k;
    if (r.size() == 0) {
      out.runs_[0] = std::move(out.runs_[1]);
      out.runs_[1] = Run{};
    }
  }
  return out;
}

Graphemes Graphemes::reversed() const {
  Graphemes out = *this;
  if (runCount() == 2) std::swap(out.runs_[0], out.runs_[1]);
  for (Run& r : out.runs_) {
    if (r.size() != 0) r.rising = !r.rising;
  }
  return out;
}

Graphemes Graphemes::concat(const Graphemes& a, const Graphemes& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  std::array<Run, 4> runs;
  std::size_t count = 0;
  for (const Graphemes* side : {&a, &b}) {
    for (const Run& r : side->runs_) {
      if (r.size() == 0) continue;
      // A run that continues the one before it in the same buffer joins it.
      if (count > 0) {
        Run& last = runs[count - 1];
        if (last.store == r.store && last.rising == r.rising) {
          if (r.rising && last.hi == r.lo) {
            last.hi = r.hi;
            continue;
          }
          if (!r.rising && last.lo == r.hi) {
            last.lo = r.lo;
            continue;
          }
        }
      }
      runs[count++] = r;
    }
  }
  Graphemes out;
  out.size_ = a.size_ + b.size_;
  if (count <= 2) {
    for (std::size_t i = 0; i < count; ++i) out.runs_[i] = std::move(runs[i]);
    return out;
  }
  // More runs than a value holds: one buffer, filled from the end.
  auto store = newStore<Store>();
  std::vector<Cell>& items = store->items;
  reserveCells(items, out.size_ + 16);
  items.resize(out.size_);
  std::size_t i = out.size_;
  for (const Graphemes* side : {&a, &b}) {
    for (const_iterator it = side->begin(); it != side->end(); ++it) items[--i] = it.here();
  }
  out.runs_ = {Run{std::move(store), 0, out.size_, false}, Run{}};
  return out;
}

Graphemes Graphemes::reverseOnto(const Graphemes& xs, const Graphemes& tail) {
  if (xs.runCount() + tail.runCount() <= 2) return concat(xs.reversed(), tail);
  // Put one by one: onto the end of a buffer they go in place, and at worst the first
  // one copies the line once.
  Graphemes out = tail;
  for (const_iterator it = xs.begin(); it != xs.end(); ++it) out = out.consCell(it.here());
  return out;
}

std::size_t Graphemes::skipCommon(const_iterator& a, const_iterator& b) {
  std::size_t n = 0;
  const const_iterator end;
  while (a != end && b != end) {
    if (a == b) {
      // The same buffers from here on: nothing differs.
      n += a.at_.left() + a.next_.left();
      a = b = end;
      break;
    }
    if (a.at_.store == b.at_.store && a.at_.rising == b.at_.rising && a.at_.pos == b.at_.pos) {
      const std::size_t k = std::min(a.at_.left(), b.at_.left());
      a.advance(k);
      b.advance(k);
      n += k;
      continue;
    }
    if (!(a.here() == b.here())) break;
    ++a;
    ++b;
    ++n;
  }
  return n;
}

bool operator==(const Graphemes& a, const Graphemes& b) {
  if (a.size_ != b.size_) return false;
  if (a.sharesWith(b)) return true;
  Graphemes::const_iterator i = a.begin();
  Graphemes::const_iterator j = b.begin();
  Graphemes::skipCommon(i, j);
  return i == a.end();
}

}  // namespace quenlo
