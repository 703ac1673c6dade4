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
// Values that share a buffer must stay on one thread (the line read's).
#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "grapheme.hpp"

namespace quenlo {

class Graphemes {
  struct Store {
    std::vector<Cell> items;
  };
  // items [lo, hi) of store, read from hi-1 down (falling) or from lo up (rising).
  struct Run {
    std::shared_ptr<Store> store;
    std::size_t lo = 0;
    std::size_t hi = 0;
    bool rising = false;
    std::size_t size() const { return hi - lo; }
    const Cell& front() const { return rising ? store->items[lo] : store->items[hi - 1]; }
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
    Grapheme operator*() const { return cell().grapheme(); }
    // The grapheme as the buffer holds it.
    Cell cell() const { return here(); }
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
      std::size_t left() const { return rising ? stop - pos : pos - stop; }
      bool operator==(const Cursor&) const = default;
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
    const Cell& here() const { return at_.rising ? at_.store->items[at_.pos] : at_.store->items[at_.pos - 1]; }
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

  Graphemes() = default;
  Graphemes(std::initializer_list<Grapheme> items) : Graphemes(fromVector(std::vector<Grapheme>(items))) {}
  // items in order, the first nearest.
  static Graphemes fromVector(const std::vector<Grapheme>& items);
  static Graphemes fromCells(std::vector<Cell> cells);
  // Room for n cells; a buffer for a huge line takes its memory in large pieces.
  static void reserveCells(std::vector<Cell>& cells, std::size_t n);
  template <class It>
  static Graphemes fromRange(It first, It last) {
    std::vector<Cell> cells;
    for (; first != last; ++first) cells.emplace_back(*first);
    return fromCells(std::move(cells));
  }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }  // O(1)
  Grapheme front() const { return runs_[0].front().grapheme(); }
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
  // A fresh buffer holding these graphemes, read downwards, with g in front if given.
  Graphemes copied(const Cell* c) const;
  Graphemes consCell(Cell c) const;

  std::array<Run, 2> runs_;  // runs_[1] is empty when runs_[0] is
  std::size_t size_ = 0;
};

}  // namespace quenlo
