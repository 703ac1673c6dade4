#pragma once
// One grapheme: a base character with the non-spacing marks that follow it (for an ESC
// read from a prompt, the control sequence it starts). Marks are rare, so a grapheme
// keeps them out of line, shared by its copies, and copying or freeing one without
// marks touches nothing else.
//
// A line keeps its graphemes as Cells of 4 bytes: an ordinary grapheme is its
// character, and one with marks is tagged, its marks kept with the line's buffer.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quenlo {

// A run of marks: immutable, shared by the graphemes and lines that hold it, and freed
// with the last of them. The empty run holds nothing.
class Marks {
 public:
  Marks() = default;
  Marks(std::u32string_view marks);  // NOLINT(google-explicit-constructor)
  Marks(const std::u32string& marks) : Marks(std::u32string_view(marks)) {}  // NOLINT(google-explicit-constructor)
  Marks(const char32_t* marks) : Marks(std::u32string_view(marks)) {}        // NOLINT(google-explicit-constructor)
  Marks(const Marks& other) : run_(other.run_) {
    if (run_ != nullptr) run_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  Marks(Marks&& other) noexcept : run_(std::exchange(other.run_, nullptr)) {}
  Marks& operator=(const Marks& other) {
    Marks copy(other);
    std::swap(run_, copy.run_);
    return *this;
  }
  Marks& operator=(Marks&& other) noexcept {
    std::swap(run_, other.run_);
    return *this;
  }
  ~Marks() {
    if (run_ != nullptr) release();
  }

  std::u32string_view view() const { return run_ == nullptr ? std::u32string_view() : run_->marks(); }
  operator std::u32string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  std::u32string str() const { return std::u32string(view()); }

  bool empty() const { return run_ == nullptr; }
  std::size_t size() const { return view().size(); }
  char32_t front() const { return view().front(); }
  const char32_t* begin() const { return view().data(); }
  const char32_t* end() const {
    const std::u32string_view v = view();
    return v.data() + v.size();
  }

  // The run with one more mark at its end.
  Marks& operator+=(char32_t mark);

  friend bool operator==(const Marks& a, const Marks& b) { return a.run_ == b.run_ || a.view() == b.view(); }
  friend bool operator==(const Marks& a, std::u32string_view b) { return a.view() == b; }

 private:
  // The marks follow the header in the same allocation.
  struct Run {
    std::atomic<std::uint32_t> holders{1};
    std::size_t size = 0;
    std::u32string_view marks() const { return {reinterpret_cast<const char32_t*>(this + 1), size}; }
  };
  void release();

  Run* run_ = nullptr;
};

struct Grapheme {
  char32_t gBaseChar = 0;
  Marks combiningChars;  // marks in text order; for ESC, the control sequence
  friend bool operator==(const Grapheme&, const Grapheme&) = default;
};

// A grapheme as a line's buffer holds it, in 4 bytes. A grapheme without marks whose
// character is below kTagBit is that character (every code point is). Any other is
// tagged: kTagBit with as much of its base character as fits, the grapheme itself kept
// beside the buffer, by the cell's position. So a line of plain text is its code
// points, and a cell means the same in any buffer but tells only part of a tagged
// grapheme: tagged cells that differ hold different graphemes.
class Cell {
 public:
  static constexpr std::uint32_t kTagBit = 0x80000000u;

  Cell() = default;  // U+0000

  // No marks and a code point: the cell is its character.
  bool plain() const { return bits_ < kTagBit; }
  // The character of a plain cell.
  char32_t plainChar() const { return bits_; }

  friend bool operator==(const Cell& a, const Cell& b) { return a.bits_ == b.bits_; }

 private:
  friend class Graphemes;
  explicit Cell(std::uint32_t bits) : bits_(bits) {}
  // The cell of a grapheme with base base; tagged when it has marks.
  static Cell of(char32_t base, bool marked) {
    if (!marked && base < kTagBit) return Cell(base);
    return Cell(kTagBit | (base & ~kTagBit));
  }

  std::uint32_t bits_ = 0;
};

}  // namespace quenlo
