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

// Immutable; copies share the words. The default value is the empty array.
class WordArray {
 public:
  WordArray() noexcept = default;
  WordArray(const WordArray& other) noexcept : block_(other.block_) { retain(); }
  WordArray(WordArray&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  WordArray& operator=(const WordArray& other) noexcept {
    WordArray copy(other);
    swap(copy);
    return *this;
  }
  WordArray& operator=(WordArray&& other) noexcept {
    WordArray moved(std::move(other));
    swap(moved);
    return *this;
  }
  ~WordArray() { release(); }

  std::size_t size() const noexcept { return block_ != nullptr ? block_->size : 0; }
  bool empty() const noexcept { return size() == 0; }
  const Word* data() const noexcept { return block_ != nullptr ? block_->words() : nullptr; }
  Word operator[](std::size_t i) const noexcept { return block_->words()[i]; }
  std::span<const Word> words() const noexcept { return {data(), size()}; }
  // True when both hold the very same words (an operation returned its argument).
  bool sameArray(const WordArray& other) const noexcept { return block_ == other.block_; }

  // For an owner about to change the number in place (compound assignment): when no
  // other array shares the words and the block holds `words` of them, the size becomes
  // `words` (words above the old size unset) and the words are returned for writing;
  // otherwise null, and nothing changes. Afterwards shrinkInPlace trims the size.
  Word* reuseInPlace(std::size_t words) noexcept;
  void shrinkInPlace(std::size_t words) noexcept;
  void swap(WordArray& other) noexcept { std::swap(block_, other.block_); }

 private:
  friend class MutableWordArray;
  explicit WordArray(detail::WordBlock* block) noexcept : block_(block) {}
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
  detail::WordBlock* block_ = nullptr;
};

// Owned by the one computation that fills it; the contents of a new array are unset.
class MutableWordArray {
 public:
  explicit MutableWordArray(std::size_t words) : block_(detail::allocateWordBlock(words)) {}
  MutableWordArray(MutableWordArray&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  MutableWordArray& operator=(MutableWordArray&&) = delete;
  MutableWordArray(const MutableWordArray&) = delete;
  MutableWordArray& operator=(const MutableWordArray&) = delete;
  ~MutableWordArray() {
    if (block_ != nullptr) detail::freeWordBlock(block_);
  }

  std::size_t size() const noexcept { return block_->size; }
  Word* data() noexcept { return block_->words(); }
  const Word* data() const noexcept { return block_->words(); }
  Word& operator[](std::size_t i) noexcept { return block_->words()[i]; }
  Word operator[](std::size_t i) const noexcept { return block_->words()[i]; }
  std::span<const Word> words() const noexcept { return {data(), size()}; }
  // Shrinks in place: the first n words keep their contents, nothing is copied.
  void setSize(std::size_t n) noexcept { block_->size = n; }
  void shrink(std::size_t k) noexcept { block_->size -= k; }
  // The immutable array on the same memory; this array is not used afterwards.
  WordArray freeze() && noexcept { return WordArray(std::exchange(block_, nullptr)); }

 private:
  detail::WordBlock* block_;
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
WordArray wordArrayFromWordRaw(Word w);
// The two-word array [l, h]: the first argument is the high word.
WordArray wordArrayFromWord2Raw(Word h, Word l);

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
