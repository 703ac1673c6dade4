#pragma once
// One grapheme: a base character with the non-spacing marks that follow it (for an ESC
// read from a prompt, the control sequence it starts). Marks are rare, so a grapheme
// keeps them out of line as the number of an interned run: an ordinary grapheme is
// 8 bytes, and copying or freeing one without marks touches nothing else.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

}  // namespace quenlo
