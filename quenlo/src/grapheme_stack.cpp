#include "grapheme_stack.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <iterator>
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
    using Besides = decltype(this->beside);
    const std::size_t bytes =
        this->items.capacity() * sizeof(Cell) + this->beside.capacity() * sizeof(typename Besides::value_type);
    Besides().swap(this->beside);  // with the marks no other buffer holds
    std::vector<Cell>().swap(this->items);
    if (bytes >= kGiveBackBytes) ::malloc_trim(0);
  }
};

template <class S>
std::shared_ptr<S> newStore() {
  return std::make_shared<GivingBack<S>>();
}

// Buffers from this size on (a line of some 4 MB) take their memory in huge pages:
// filling one then faults once per 2 MB instead of once per 4 KB.
constexpr std::size_t kHugeBytes = std::size_t{16} << 20;
constexpr std::uintptr_t kPageBytes = 4096;

// Room for n items; a buffer for a huge line takes its memory in large pieces.
template <class T>
void reserveRoom(std::vector<T>& items, std::size_t n) {
  items.reserve(n);
  const std::size_t bytes = items.capacity() * sizeof(T);
  if (bytes < kHugeBytes) return;
  // The whole pages of the buffer: a block this large has pages of its own.
  const auto start = (reinterpret_cast<std::uintptr_t>(items.data()) + kPageBytes - 1) & ~(kPageBytes - 1);
  const auto stop = (reinterpret_cast<std::uintptr_t>(items.data()) + bytes) & ~(kPageBytes - 1);
  if (start < stop) ::madvise(reinterpret_cast<void*>(start), stop - start, MADV_HUGEPAGE);  // a hint: failure is fine
}

// Grows by half rather than doubling: a long line holds less room it does not use. The
// items move into a buffer that has had its advice, so they too land in large pages.
template <class T>
void pushGrowing(std::vector<T>& items, T item) {
  if (items.size() == items.capacity()) {
    std::vector<T> bigger;
    reserveRoom(bigger, items.size() + items.size() / 2 + 16);
    bigger.insert(bigger.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    items.swap(bigger);
  }
  items.push_back(std::move(item));
}

}  // namespace

// --- a buffer and its marks ---

std::size_t Graphemes::Store::firstFrom(const std::vector<Beside>& beside, std::size_t pos) {
  const auto it = std::lower_bound(beside.begin(), beside.end(), pos, [](const Beside& b, std::size_t p) { return b.pos < p; });
  return static_cast<std::size_t>(it - beside.begin());
}

const Graphemes::Beside& Graphemes::Store::besideAt(std::size_t pos, std::size_t& hint) const {
  for (const std::size_t i : {hint, hint + 1, hint - 1}) {
    if (i < beside.size() && beside[i].pos == pos) {
      hint = i;
      return beside[i];
    }
  }
  hint = firstFrom(beside, pos);
  return beside[hint];
}

void Graphemes::Store::push(Cell c, const Beside* b) {
  pushGrowing(items, c);
  if (c.plain()) return;
  try {
    pushGrowing(beside, Beside{items.size() - 1, b->base, b->marks});
  } catch (...) {
    items.pop_back();
    throw;
  }
}

void Graphemes::Store::truncate(std::size_t n) {
  items.resize(n);
  while (!beside.empty() && beside.back().pos >= n) beside.pop_back();
}

bool Graphemes::Store::holds(std::size_t pos, Cell c, const Beside* b) const {
  if (!(items[pos] == c)) return false;
  std::size_t hint = beside.size() - 1;  // the cell looked at is mostly the last
  return c.plain() || besideAt(pos, hint).sameGrapheme(*b);
}

bool Graphemes::const_iterator::holds(char32_t base, std::u32string_view marks) const {
  const Cell c = here();
  if (c.plain()) return marks.empty() && c.plainChar() == base;
  const Beside& b = besideHere();
  return b.base == base && b.marks == marks;
}

// --- making lines ---

Graphemes::Builder::Builder(std::size_t n) : store_(newStore<Store>()) { reserveRoom(store_->items, n); }

void Graphemes::Builder::push(const Grapheme& g) {
  const Beside b{0, g.gBaseChar, g.combiningChars};
  store_->push(b.cell(), &b);
}

void Graphemes::Builder::appendAscii(std::string_view ascii) {
  std::vector<Cell>& items = store_->items;
  const std::size_t at = items.size();
  if (at + ascii.size() > items.capacity()) reserveRoom(items, std::max(at + ascii.size(), at + at / 2 + 16));
  items.resize(at + ascii.size());
  Cell* out = items.data() + at;
  for (std::size_t i = 0; i < ascii.size(); ++i) out[i] = Cell(static_cast<unsigned char>(ascii[i]));
}

void Graphemes::Builder::markLast(std::u32string_view marks) {
  if (marks.empty()) return;
  Store& s = *store_;
  const std::size_t pos = s.items.size() - 1;
  Marks* run = std::find(recent_.begin(), recent_.end(), marks);
  if (run == recent_.end()) {
    run = &recent_[nextRecent_++ % recent_.size()];
    *run = Marks(marks);
  }
  if (s.items[pos].plain()) {
    const Beside b{0, s.items[pos].plainChar(), *run};
    s.truncate(pos);
    s.push(b.cell(), &b);
  } else {
    s.beside.back().marks = *run;  // a base too large for a plain cell, without marks so far
  }
}

Graphemes Graphemes::Builder::done() && {
  Graphemes out;
  if (store_->items.empty()) return out;
  out.size_ = store_->items.size();
  out.runs_[0] = Run{std::move(store_), 0, out.size_, true};
  return out;
}

std::size_t Graphemes::taggedCount() const {
  std::size_t n = 0;
  for (const Run& r : runs_) {
    if (r.size() != 0) n += Store::firstFrom(r.store->beside, r.hi) - Store::firstFrom(r.store->beside, r.lo);
  }
  return n;
}

std::shared_ptr<Graphemes::Store> Graphemes::copyDown(const Graphemes& xs, const Graphemes& ys) {
  auto store = newStore<Store>();
  const std::size_t n = xs.size_ + ys.size_;
  reserveRoom(store->items, n + 16);
  store->items.resize(n);
  if (const std::size_t tagged = xs.taggedCount() + ys.taggedCount(); tagged > 0) reserveRoom(store->beside, tagged + 1);
  std::size_t at = n;
  for (const Graphemes* side : {&xs, &ys}) {
    for (const_iterator it = side->begin(); it != side->end(); ++it) {
      const Cell c = it.here();
      store->items[--at] = c;
      if (c.plain()) continue;
      const Beside& b = it.besideHere();
      store->beside.push_back(Beside{at, b.base, b.marks});
    }
  }
  std::reverse(store->beside.begin(), store->beside.end());  // they went in from the top
  return store;
}

Graphemes Graphemes::copied(const Cell* c, const Beside* b) const {
  std::shared_ptr<Store> store = copyDown(*this, Graphemes{});
  if (c) store->push(*c, b);
  Graphemes out;
  out.size_ = store->items.size();
  out.runs_[0] = Run{std::move(store), 0, out.size_, false};
  return out;
}

Graphemes Graphemes::cons(Grapheme g) const {
  const Beside b{0, g.gBaseChar, std::move(g.combiningChars)};
  return consCell(b.cell(), &b);
}

Graphemes Graphemes::consCell(Cell c, const Beside* b) const {
  if (empty()) return copied(&c, b);
  Graphemes out = *this;
  Run& r = out.runs_[0];
  Store& store = *r.store;
  if (r.rising) {
    if (r.lo > 0 && store.holds(r.lo - 1, c, b)) {
      --r.lo;
      ++out.size_;
      return out;
    }
    return copied(&c, b);
  }
  if (r.hi < store.items.size()) {
    if (store.holds(r.hi, c, b)) {
      ++r.hi;
      ++out.size_;
      return out;
    }
    // Held by this value and out alone: what lies above the run is no one's.
    const bool alone = r.store.use_count() == 2 && out.runs_[1].store != r.store;
    if (!alone) return copied(&c, b);
    store.truncate(r.hi);
  }
  store.push(c, b);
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
  // More runs than a value holds: one buffer.
  out.runs_ = {Run{copyDown(a, b), 0, out.size_, false}, Run{}};
  return out;
}

Graphemes Graphemes::reverseOnto(const Graphemes& xs, const Graphemes& tail) {
  if (xs.runCount() + tail.runCount() <= 2) return concat(xs.reversed(), tail);
  // Put one by one: onto the end of a buffer they go in place, and at worst the first
  // one copies the line once.
  Graphemes out = tail;
  for (const_iterator it = xs.begin(); it != xs.end(); ++it) {
    const Cell c = it.here();
    out = out.consCell(c, c.plain() ? nullptr : &it.besideHere());
  }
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
    if (!const_iterator::sameGrapheme(a, b)) break;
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
