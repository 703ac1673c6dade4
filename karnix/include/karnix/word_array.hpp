#pragma once
// Storage of every magnitude: an immutable, reference-counted array of 64-bit words,
// and the mutable array in which a result is built at its largest size, shrunk in
// place and frozen without copying.
#include <atomic>
#include <compare>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "karnix/primitives.hpp"

#pragma GCC visibility push(default)
namespace karnix {

// The largest array, in words (16 GiB): every size and count computed from a shift
// count, a bit index or a byte count stays far from overflow below it, and GMP's
// integer functions accept every number that fits. A larger array raises
// std::length_error before anything is allocated or written.
inline constexpr std::size_t kMaxWordArrayWords = (std::size_t{1} << 31) - 1;

namespace detail {
// One allocation: this header, then the words. The size only ever shrinks below the
// capacity allocated.
struct WordBlock {
  std::atomic<std::size_t> refs;
  std::size_t size;
  std::size_t capacity;
  WordBlock* nextFree;  // links blocks kept for reuse
  Word* words() noexcept { return reinterpret_cast<Word*>(this + 1); }
};
static_assert(sizeof(WordBlock) % alignof(Word) == 0);
// std::length_error above kMaxWordArrayWords, std::bad_alloc when memory runs out.
WordBlock* allocateWordBlock(std::size_t words);
void freeWordBlock(WordBlock* block) noexcept;
}  // namespace detail

class MutableWordArray;

// Arrays of at most this many words live inside the object, with no heap block: the
// numbers below 2^128 are computed and kept without allocating.
inline constexpr std::size_t kInlineWords = 2;

namespace detail {
// Only the words in use, one at a time: a copy as one wide load straight after the
// words were stored one by one (as a result just computed is) would stall the load.
inline void copyInlineWords(Word* to, const Word* from, std::size_t n) noexcept {
  static_assert(kInlineWords == 2);
  if (n > 0) to[0] = from[0];
  if (n > 1) to[1] = from[1];
}
}  // namespace detail


// Immutable; copies share the words of a heap block (an inline array is copied, which
// nobody can tell from sharing, since the words never change). The default value is
// the empty array.
class WordArray {
 public:
  WordArray() noexcept = default;
  WordArray(const WordArray& other) noexcept {
    copyFields(other);
    retain();
  }
  WordArray(WordArray&& other) noexcept {
    copyFields(other);
    other.block_ = nullptr;
    other.inlineSize_ = 0;
  }
  WordArray& operator=(const WordArray& other) noexcept {
    other.retain();
    release();
    copyFields(other);
    return *this;
  }
  WordArray& operator=(WordArray&& other) noexcept {
    if (this != &other) {
      release();
      copyFields(other);
      other.block_ = nullptr;
      other.inlineSize_ = 0;
    }
    return *this;
  }
  ~WordArray() { release(); }

  std::size_t size() const noexcept { return block_ != nullptr ? block_->size : inlineSize_; }
  bool empty() const noexcept { return size() == 0; }
  const Word* data() const noexcept { return block_ != nullptr ? block_->words() : inline_; }
  Word operator[](std::size_t i) const noexcept { return data()[i]; }
  std::span<const Word> words() const noexcept { return {data(), size()}; }
  // True when both hold the very same words (an operation returned its argument); two
  // inline arrays hold the same words when they hold equal ones.
  bool sameArray(const WordArray& other) const noexcept {
    if (block_ != nullptr || other.block_ != nullptr) return block_ == other.block_;
    return inlineSize_ == other.inlineSize_ && (inlineSize_ < 1 || inline_[0] == other.inline_[0]) &&
           (inlineSize_ < 2 || inline_[1] == other.inline_[1]);
  }

  // For an owner about to change the number in place (compound assignment): when no
  // other array shares the words and the storage holds `words` of them, the size becomes
  // `words` (words above the old size unset) and the words are returned for writing;
  // otherwise null, and nothing changes. Afterwards shrinkInPlace trims the size.
  Word* reuseInPlace(std::size_t words) noexcept;
  void shrinkInPlace(std::size_t words) noexcept;
  // A number's owner keeps an array of few words inside itself: words that a shrunk
  // result left in a heap block move inline and the block goes back.
  void keepSmallInline() noexcept {
    if (block_ != nullptr && block_->size <= kInlineWords) moveInline();
  }
  void swap(WordArray& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(inlineSize_, other.inlineSize_);
    std::swap(inline_, other.inline_);
  }

 private:
  friend class MutableWordArray;
  explicit WordArray(detail::WordBlock* block) noexcept : block_(block) {}
  void moveInline() noexcept;
  void copyFields(const WordArray& other) noexcept {
    block_ = other.block_;
    inlineSize_ = other.inlineSize_;
    detail::copyInlineWords(inline_, other.inline_, other.inlineSize_);
  }
  void retain() const noexcept {
    if (block_ != nullptr) block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept {
    if (block_ == nullptr) return;
    // A sole owner frees without the atomic decrement: no other holder exists who
    // could add a reference meanwhile.
    if (block_->refs.load(std::memory_order_acquire) == 1 ||
        block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      detail::freeWordBlock(block_);
    }
  }
  detail::WordBlock* block_ = nullptr;  // null: the words are inline_
  std::size_t inlineSize_ = 0;
  Word inline_[kInlineWords] = {};
};

// Owned by the one computation that fills it; the contents of a new array are unset.
// Up to kInlineWords words live inside the object, so moving it moves them.
class MutableWordArray {
 public:
  explicit MutableWordArray(std::size_t words)
      : block_(words > kInlineWords ? detail::allocateWordBlock(words) : nullptr), inlineSize_(words) {}
  MutableWordArray(MutableWordArray&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)), inlineSize_(other.inlineSize_) {
    if (block_ == nullptr) detail::copyInlineWords(inline_, other.inline_, inlineSize_);
  }
  MutableWordArray& operator=(MutableWordArray&&) = delete;
  MutableWordArray(const MutableWordArray&) = delete;
  MutableWordArray& operator=(const MutableWordArray&) = delete;
  ~MutableWordArray() {
    if (block_ != nullptr) detail::freeWordBlock(block_);
  }

  std::size_t size() const noexcept { return block_ != nullptr ? block_->size : inlineSize_; }
  Word* data() noexcept { return block_ != nullptr ? block_->words() : inline_; }
  const Word* data() const noexcept { return block_ != nullptr ? block_->words() : inline_; }
  Word& operator[](std::size_t i) noexcept { return data()[i]; }
  Word operator[](std::size_t i) const noexcept { return data()[i]; }
  std::span<const Word> words() const noexcept { return {data(), size()}; }
  // Shrinks in place: the first n words keep their contents, nothing is copied.
  void setSize(std::size_t n) noexcept {
    if (block_ != nullptr) {
      block_->size = n;
    } else {
      inlineSize_ = n;
    }
  }
  void shrink(std::size_t k) noexcept { setSize(size() - k); }
  // The immutable array on the same memory (inline words move with it); this array is
  // not used afterwards.
  WordArray freeze() && noexcept {
    if (block_ != nullptr) return WordArray(std::exchange(block_, nullptr));
    WordArray out;
    out.inlineSize_ = inlineSize_;
    detail::copyInlineWords(out.inline_, inline_, inlineSize_);
    return out;
  }

 private:
  detail::WordBlock* block_;  // null: the words are inline_
  std::size_t inlineSize_;
  Word inline_[kInlineWords] = {};
};

// Sizes and allocation.
constexpr Word wordsToBytesRaw(Word n) noexcept { return n * 8; }
constexpr Word bytesToWordsRaw(Word b) noexcept { return b / 8; }
inline MutableWordArray newWordArrayRaw(std::size_t n) { return MutableWordArray(n); }
inline std::size_t wordArraySizeRaw(const WordArray& a) noexcept { return a.size(); }
inline std::size_t mwaSizeRaw(const MutableWordArray& m) noexcept { return m.size(); }
inline Word wordArrayLastRaw(const WordArray& a) noexcept { return a[a.size() - 1]; }
inline void mwaSetSizeRaw(MutableWordArray& m, std::size_t n) noexcept { m.setSize(n); }
inline void mwaShrinkRaw(MutableWordArray& m, std::size_t k) noexcept { m.shrink(k); }
// Both inline, so that the words are written straight into the value that keeps them.
inline WordArray wordArrayFromWordRaw(Word w) {
  MutableWordArray m(1);
  m[0] = w;
  return std::move(m).freeze();
}
// The two-word array [l, h]: the first argument is the high word.
inline WordArray wordArrayFromWord2Raw(Word h, Word l) {
  MutableWordArray m(2);
  m[0] = l;
  m[1] = h;
  return std::move(m).freeze();
}

// Counting and trimming.
std::size_t waClzAt(std::span<const Word> a, std::ptrdiff_t i) noexcept;
inline std::size_t waClzAt(const WordArray& a, std::ptrdiff_t i) noexcept { return waClzAt(a.words(), i); }
inline std::size_t mwaClzAt(const MutableWordArray& m, std::ptrdiff_t i) noexcept { return waClzAt(m.words(), i); }
inline std::size_t mwaClz(const MutableWordArray& m) noexcept {
  return mwaClzAt(m, static_cast<std::ptrdiff_t>(m.size()) - 1);
}
// Removes the zero words at the top; an all-zero array becomes empty.
inline void mwaTrimZeroesRaw(MutableWordArray& m) noexcept {
  std::size_t n = m.size();
  const Word* p = m.data();
  while (n > 0 && p[n - 1] == 0) --n;
  m.setSize(n);
}

// Constructions: allocate, let init fill the array, (trim,) freeze.
template <class Init>
WordArray withNewWordArrayRaw(std::size_t n, Init&& init) {
  MutableWordArray m(n);
  init(m);
  return std::move(m).freeze();
}
template <class Init>
std::pair<WordArray, WordArray> withNewWordArray2Raw(std::size_t n, std::size_t k, Init&& init) {
  MutableWordArray m1(n);
  MutableWordArray m2(k);
  init(m1, m2);
  return {std::move(m1).freeze(), std::move(m2).freeze()};
}
template <class Init>
WordArray withNewWordArrayTrimmedRaw(std::size_t n, Init&& init) {
  MutableWordArray m(n);
  init(m);
  mwaTrimZeroesRaw(m);
  return std::move(m).freeze();
}
template <class Init>
std::pair<WordArray, WordArray> withNewWordArray2TrimmedRaw(std::size_t n, std::size_t k, Init&& init) {
  MutableWordArray m1(n);
  MutableWordArray m2(k);
  init(m1, m2);
  mwaTrimZeroesRaw(m1);
  mwaTrimZeroesRaw(m2);
  return {std::move(m1).freeze(), std::move(m2).freeze()};
}
// init returns whether it succeeded; on failure the array is dropped.
template <class Init>
std::optional<WordArray> withNewWordArrayTrimmedMaybeRaw(std::size_t n, Init&& init) {
  MutableWordArray m(n);
  if (!init(m)) return std::nullopt;
  mwaTrimZeroesRaw(m);
  return std::move(m).freeze();
}

// Reading, writing, copying.
inline Word mwaReadRaw(const MutableWordArray& m, std::size_t i) noexcept { return m[i]; }
inline void mwaWriteRaw(MutableWordArray& m, std::size_t i, Word w) noexcept { m[i] = w; }
inline Word mwaReadOrZero(const MutableWordArray& m, std::ptrdiff_t i) noexcept {
  return i >= 0 && static_cast<std::size_t>(i) < m.size() ? m[static_cast<std::size_t>(i)] : 0;
}
void mwaFillRaw(MutableWordArray& m, Word w, std::size_t start, std::size_t count) noexcept;
void mwaArrayCopyRaw(MutableWordArray& m, std::size_t mi, const WordArray& a, std::size_t ai,
                     std::ptrdiff_t count) noexcept;
void mwaInitCopyShrinkRaw(MutableWordArray& m, const WordArray& a) noexcept;
// w != 0: m[i] = w; w == 0: shrinks m by one word instead.
inline void mwaWriteOrShrink(MutableWordArray& m, Word w, std::size_t i) noexcept {
  if (w != 0) {
    m[i] = w;
  } else {
    m.shrink(1);
  }
}
inline void mwaWriteMostSignificant(MutableWordArray& m, Word w) noexcept { mwaWriteOrShrink(m, w, m.size() - 1); }
template <class Op>
void mwaInitArrayBinOp(MutableWordArray& m, const WordArray& a, const WordArray& b, Op op) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) m[i] = op(a[i], b[i]);
}

// Comparisons.
// The number formed by m's words from index k upward against the normalised b.
std::strong_ordering mwaTrimCompare(std::size_t k, const MutableWordArray& m, const WordArray& b) noexcept;
// The words aligned at the most significant end; sizes are not otherwise compared.
std::strong_ordering wordArrayCompareMSWords(const WordArray& a, const WordArray& b) noexcept;

// In-place addition and subtraction with propagation. The additions have no upper
// bound: the caller guarantees the carry stops inside m. The subtractions return
// false when a borrow would run past the top of m.
void mwaAddInplaceWordRaw(MutableWordArray& m, std::size_t i, Word w) noexcept;
void mwaAddInplaceArray(MutableWordArray& m, std::size_t off, const WordArray& b) noexcept;
bool mwaSubInplaceWordRaw(MutableWordArray& m, std::size_t i, Word w) noexcept;
bool mwaSubInplaceArray(MutableWordArray& m, std::size_t off, const WordArray& b) noexcept;
bool mwaSubInplaceMutableArray(MutableWordArray& m, std::size_t off, const MutableWordArray& mb) noexcept;
void mwaSubInplaceArrayTrim(MutableWordArray& m, std::size_t off, const WordArray& b) noexcept;
// m = a + w, where m has size(a) + 1 words; a zero final carry shrinks m by one.
void mwaInitArrayPlusWord(MutableWordArray& m, const WordArray& a, Word w) noexcept;

}  // namespace karnix
#pragma GCC visibility pop
