#pragma once
// Graphemes: an immutable sequence of graphemes read nearest first, the shape of each
// side of the cursor. It is a list in use (front, tail, cons, size) but flat in memory:
// at most two runs of flat buffers that states share.
//
// A run is a range of one buffer read downwards (the nearest grapheme at its top) or
// upwards. cons on a run read downwards whose top is the buffer's end appends in
// place; a state that shares the buffer keeps its own length and sees nothing of it.
// cons also reuses the grapheme already above the top when it is the one being put
// there (moving the cursor back over what it just left), and only otherwise copies.
// So typing, moving and undo snapshots share one buffer, and a line costs about 4
// bytes per grapheme (one Cell) however it was edited.
//
// A buffer keeps the marks of its tagged cells beside them, by position, so they go
// when the buffer goes; copying a line copies its marks' handles with its cells.
//
// Values that share a buffer must stay on one thread (the line read's).
#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "grapheme.hpp"

namespace quenlo {

class Graphemes {
  // What a tagged cell keeps beside its buffer (also made for a plain one on its way in).
  struct Beside {
    std::size_t pos = 0;  // the cell's place in the buffer
    char32_t base = 0;
    Marks marks;
    Cell cell() const { return Cell::of(base, !marks.empty()); }
    bool sameGrapheme(const Beside& other) const { return base == other.base && marks == other.marks; }
  };
  struct Store {
    std::vector<Cell> items;
    std::vector<Beside> beside;  // one for each tagged cell of items, in their order

    // What the tagged cell at pos keeps beside it. hint is where the last one was
    // found: a walk meets them in turn.
    const Beside& besideAt(std::size_t pos, std::size_t& hint) const;
    // The index in beside of the first tagged cell at pos or above.
    static std::size_t firstFrom(const std::vector<Beside>& beside, std::size_t pos);
    Grapheme at(std::size_t pos, std::size_t& hint) const {
      const Cell c = items[pos];
      if (c.plain()) return Grapheme{c.plainChar(), {}};
      const Beside& b = besideAt(pos, hint);
      return Grapheme{b.base, b.marks};
    }
    // Puts c at the end, with what b says of it when it is tagged.
    void push(Cell c, const Beside* b);
    // Keeps the first n cells.
    void truncate(std::size_t n);
    // Whether the cell at pos is c with what b says of it.
    bool holds(std::size_t pos, Cell c, const Beside* b) const;
  };
  // items [lo, hi) of store, read from hi-1 down (falling) or from lo up (rising).
  struct Run {
    std::shared_ptr<Store> store;
    std::size_t lo = 0;
    std::size_t hi = 0;
    bool rising = false;
    std::size_t size() const { return hi - lo; }
    std::size_t frontPos() const { return rising ? lo : hi - 1; }
    friend bool operator==(const Run&, const Run&) = default;
  };

 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Grapheme;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Grapheme;

    const_iterator() = default;
    // By value: a buffer may grow (and move) while a reader holds an iterator.
    Grapheme operator*() const { return at_.store->at(herePos(), at_.hint); }
    // The grapheme as the buffer holds it (all of it when plain).
    Cell cell() const { return here(); }
    // Whether the grapheme here has this base and these marks.
    bool holds(char32_t base, std::u32string_view marks) const;
    // The cells from here to the end of the current run, when it reads upwards (as the
    // runs of a drawn line do); empty otherwise. Valid until the buffer grows.
    std::span<const Cell> risingCells() const {
      if (!at_.rising) return {};
      return std::span<const Cell>(at_.store->items.data() + at_.pos, at_.stop - at_.pos);
    }
    // Passes n graphemes of the current run (n at most what risingCells gives).
    void skipInRun(std::size_t n) { advance(n); }
    // How many graphemes are left from here.
    std::size_t left() const { return at_.left() + next_.left(); }
    const_iterator& operator++() {
      advance(1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      advance(1);
      return old;
    }
    // Equal iterators stand before the same graphemes of the same buffers: their
    // suffixes are equal (the converse need not hold).
    bool operator==(const const_iterator&) const = default;

   private:
    friend class Graphemes;
    // The next grapheme is items[pos] (rising) or items[pos - 1]; the run ends at pos == stop.
    struct Cursor {
      const Store* store = nullptr;
      std::size_t pos = 0;
      std::size_t stop = 0;
      bool rising = false;
      mutable std::size_t hint = 0;  // for Store::besideAt; not part of where the cursor is
      std::size_t left() const { return rising ? stop - pos : pos - stop; }
      bool operator==(const Cursor& o) const {
        return store == o.store && pos == o.pos && stop == o.stop && rising == o.rising;
      }
    };
    static Cursor cursorOf(const Run& r) {
      if (r.size() == 0) return {};
      return r.rising ? Cursor{r.store.get(), r.lo, r.hi, true} : Cursor{r.store.get(), r.hi, r.lo, false};
    }
    const_iterator(const Run& first, const Run& second) : at_(cursorOf(first)), next_(cursorOf(second)) {
      if (at_.store == nullptr) {
        at_ = next_;
        next_ = {};
      }
    }
    std::size_t herePos() const { return at_.rising ? at_.pos : at_.pos - 1; }
    const Cell& here() const { return at_.store->items[herePos()]; }
    // What the tagged cell here keeps beside it.
    const Beside& besideHere() const { return at_.store->besideAt(herePos(), at_.hint); }
    // The same grapheme stands at a and b.
    static bool sameGrapheme(const const_iterator& a, const const_iterator& b) {
      return a.here() == b.here() && (a.here().plain() || a.besideHere().sameGrapheme(b.besideHere()));
    }
    // n at most what is left of the current run.
    void advance(std::size_t n) {
      if (at_.rising) at_.pos += n;
      else at_.pos -= n;
      if (at_.pos == at_.stop) {
        at_ = next_;
        next_ = {};
      }
    }
    Cursor at_;
    Cursor next_;
  };
  using iterator = const_iterator;
  using value_type = Grapheme;

  // Makes a line in one buffer, its graphemes put in order, the first nearest.
  class Builder {
   public:
    // Room for about n graphemes.
    explicit Builder(std::size_t n = 0);
    void push(const Grapheme& g);
    void pushChar(char32_t c) { push(Grapheme{c, {}}); }
    // Each byte a grapheme (all below 0x80), as one widening copy.
    void appendAscii(std::string_view ascii);
    // Gives the grapheme put last these marks (it has none yet). Equal runs of marks
    // given lately share one: text mostly repeats a few.
    void markLast(std::u32string_view marks);
    Graphemes done() &&;

   private:
    std::shared_ptr<Store> store_;
    std::array<Marks, 8> recent_;
    std::size_t nextRecent_ = 0;
  };

  Graphemes() = default;
  Graphemes(std::initializer_list<Grapheme> items) : Graphemes(fromRange(items.begin(), items.end())) {}
  // items in order, the first nearest.
  static Graphemes fromVector(const std::vector<Grapheme>& items) { return fromRange(items.begin(), items.end()); }
  template <class It>
  static Graphemes fromRange(It first, It last) {
    Builder out;
    for (; first != last; ++first) out.push(*first);
    return std::move(out).done();
  }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }  // O(1)
  Grapheme front() const {
    std::size_t hint = 0;
    return runs_[0].store->at(runs_[0].frontPos(), hint);
  }
  Graphemes tail() const { return drop(1); }
  Graphemes cons(Grapheme g) const;
  // Without the first n graphemes (all of them when there are fewer); O(1).
  Graphemes drop(std::size_t n) const;
  // The same graphemes the other way round; O(1).
  Graphemes reversed() const;
  // a followed by b; O(1) unless that takes more than two runs.
  static Graphemes concat(const Graphemes& a, const Graphemes& b);
  // xs reversed, followed by tail.
  static Graphemes reverseOnto(const Graphemes& xs, const Graphemes& tail);

  const_iterator begin() const { return const_iterator(runs_[0], runs_[1]); }
  const_iterator end() const { return const_iterator(); }

  // Moves a and b past their longest common beginning and gives its length. Runs the
  // two share are passed over without comparing them.
  static std::size_t skipCommon(const_iterator& a, const_iterator& b);

  // True when both are the very same runs of the same buffers (used to show sharing).
  bool sharesWith(const Graphemes& other) const { return runs_ == other.runs_; }
  friend bool operator==(const Graphemes& a, const Graphemes& b);

 private:
  int runCount() const { return runs_[0].size() == 0 ? 0 : (runs_[1].size() == 0 ? 1 : 2); }
  // A fresh buffer holding these graphemes, read downwards, with c in front if given
  // (b says what a tagged c keeps beside it).
  Graphemes copied(const Cell* c, const Beside* b) const;
  Graphemes consCell(Cell c, const Beside* b) const;
  // How many of the graphemes are tagged cells.
  std::size_t taggedCount() const;
  // A fresh buffer holding xs followed by ys, read downwards from its top.
  static std::shared_ptr<Store> copyDown(const Graphemes& xs, const Graphemes& ys);

  std::array<Run, 2> runs_;  // runs_[1] is empty when runs_[0] is
  std::size_t size_ = 0;
};

}  // namespace quenlo
