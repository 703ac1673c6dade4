#pragma once
// One grapheme: a base character with the non-spacing marks that follow it (for an ESC
// read from a prompt, the control sequence it starts). Marks are rare, so a grapheme
// keeps them out of line as the number of an interned run, and copying or freeing one
// without marks touches nothing else.
//
// A line keeps its graphemes as Cells of 4 bytes: an ordinary grapheme is its
// character, and one with marks is the tagged number of an interned (base, marks) pair.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenlo {

// A run of marks, interned while some grapheme holds it: equal runs have equal
// numbers, the empty run is 0, and a run no grapheme holds any more is given back.
class Marks {
 public:
  Marks() = default;
  Marks(std::u32string_view marks);  // NOLINT(google-explicit-constructor)
  Marks(const std::u32string& marks) : Marks(std::u32string_view(marks)) {}  // NOLINT(google-explicit-constructor)
  Marks(const char32_t* marks) : Marks(std::u32string_view(marks)) {}        // NOLINT(google-explicit-constructor)
  Marks(const Marks& other) : id_(other.id_) { retain(); }
  Marks(Marks&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  Marks& operator=(const Marks& other) {
    Marks copy(other);
    std::swap(id_, copy.id_);
    return *this;
  }
  Marks& operator=(Marks&& other) noexcept {
    std::swap(id_, other.id_);
    return *this;
  }
  ~Marks() { release(); }

  std::u32string_view view() const;
  operator std::u32string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  std::u32string str() const { return std::u32string(view()); }

  bool empty() const { return id_ == 0; }
  std::size_t size() const { return view().size(); }
  char32_t front() const { return view().front(); }
  const char32_t* begin() const { return view().data(); }
  const char32_t* end() const {
    const std::u32string_view v = view();
    return v.data() + v.size();
  }

  // The run with one more mark at its end.
  Marks& operator+=(char32_t mark);

  friend bool operator==(const Marks& a, const Marks& b) { return a.id_ == b.id_; }
  friend bool operator==(const Marks& a, std::u32string_view b) { return a.view() == b; }

 private:
  friend class Cell;

  // Ordinary graphemes have no marks: only a run pays for the count.
  void retain() const {
    if (id_ != 0) retainRun(id_);
  }
  void release() const {
    if (id_ != 0) releaseRun(id_);
  }
  static void retainRun(std::uint32_t id);
  static void releaseRun(std::uint32_t id);

  std::uint32_t id_ = 0;
};

struct Grapheme {
  char32_t gBaseChar = 0;
  Marks combiningChars;  // marks in text order; for ESC, the control sequence
  friend bool operator==(const Grapheme&, const Grapheme&) = default;
};

// A grapheme as a line's buffer holds it, in 4 bytes. A grapheme without marks whose
// character is below kTagBit is that character (every code point is); any other is
// kTagBit with the number of its (base, marks) pair, interned while some cell holds it.
// So equal graphemes have equal cells, and a line of plain text is its code points.
class Cell {
 public:
  static constexpr std::uint32_t kTagBit = 0x80000000u;

  Cell() = default;  // U+0000
  explicit Cell(const Grapheme& g) : bits_(g.combiningChars.empty() && g.gBaseChar < kTagBit ? g.gBaseChar : intern(g)) {}
  // A character without marks.
  static Cell ofChar(char32_t c) { return c < kTagBit ? Cell(static_cast<std::uint32_t>(c)) : Cell(Grapheme{c, {}}); }
  Cell(const Cell& other) : bits_(other.bits_) { retain(); }
  Cell(Cell&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
  Cell& operator=(const Cell& other) {
    Cell copy(other);
    std::swap(bits_, copy.bits_);
    return *this;
  }
  Cell& operator=(Cell&& other) noexcept {
    std::swap(bits_, other.bits_);
    return *this;
  }
  ~Cell() { release(); }

  // No marks and a code point: the cell is its character.
  bool plain() const { return bits_ < kTagBit; }
  // The character of a plain cell.
  char32_t plainChar() const { return bits_; }
  char32_t baseChar() const { return plain() ? bits_ : taggedBase(); }
  Grapheme grapheme() const { return plain() ? Grapheme{bits_, {}} : taggedGrapheme(); }

  friend bool operator==(const Cell& a, const Cell& b) { return a.bits_ == b.bits_; }

  // Appends a cell for each byte of ascii (all below 0x80), as one widening copy.
  static void appendAscii(std::vector<Cell>& cells, std::string_view ascii) {
    const std::size_t at = cells.size();
    cells.resize(at + ascii.size());
    Cell* out = cells.data() + at;
    for (std::size_t i = 0; i < ascii.size(); ++i) out[i].bits_ = static_cast<unsigned char>(ascii[i]);
  }

 private:
  explicit Cell(std::uint32_t bits) : bits_(bits) {}
  void retain() const {
    if (!plain()) retainPair(bits_);
  }
  void release() const {
    if (!plain()) releasePair(bits_);
  }
  static std::uint32_t intern(const Grapheme& g);
  static void retainPair(std::uint32_t bits);
  static void releasePair(std::uint32_t bits);
  char32_t taggedBase() const;
  Grapheme taggedGrapheme() const;

  std::uint32_t bits_ = 0;
};

}  // namespace quenlo
