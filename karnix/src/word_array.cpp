#include "karnix/word_array.hpp"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/sanitizers.hpp"

#if defined(PLATFORM_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace karnix {

namespace detail {

namespace {

// Blocks freed on a thread are kept there for the next result of the same size class:
// immutable results make allocation the main cost of small operations, and large
// results that come and go (a number growing by a word at a time) would otherwise
// make the C library hand memory back to the system and fault it in again.
// Capacities up to kExactWords are exact; above, four size classes per power of two
// (at most 25% slack), up to kLargestCached words; bigger blocks are not kept.
// Under AddressSanitizer the words of a kept block, and the slack above a block's
// size, are poisoned, so a use after the last reference or past the end is reported.
constexpr std::size_t kExactWords = 32;
constexpr unsigned kClassesPerOctave = 4;
constexpr unsigned kLargestCachedLog = 20;
constexpr std::size_t kLargestCached = std::size_t{1} << kLargestCachedLog;
// The exact classes 0 .. 32, then four per octave from 2^5 to kLargestCached.
constexpr std::size_t kClasses = kExactWords + 1 + kClassesPerOctave * (kLargestCachedLog - 5);
constexpr unsigned kBlocksPerClass = 8;
// Words a thread may keep in blocks above kExactWords.
constexpr std::size_t kLargeBudgetWords = std::size_t{1} << 19;

struct SizeClass {
  std::size_t index;     // kClasses for blocks that are never kept
  std::size_t capacity;  // words allocated
};

SizeClass sizeClassOf(std::size_t words) noexcept {
  if (words <= kExactWords) return {words, words};
  if (words > kLargestCached) return {kClasses, words};
  // 2^e < words <= 2^(e+1), in steps of 2^(e-2).
  unsigned e = static_cast<unsigned>(std::bit_width(words - 1)) - 1;
  std::size_t step = std::size_t{1} << (e - 2);
  std::size_t steps = (words + step - 1) / step;  // 5 .. 8
  return {kExactWords + 1 + (e - 5) * kClassesPerOctave + (steps - 5), steps * step};
}

struct BlockCache {
  WordBlock* head[kClasses];
  unsigned count[kClasses];
  std::size_t largeWords;
  bool alive;
};

// Zero-initialised, so reaching it needs no guard. Not initial-exec: that would put the
// library's thread-local block in the static one, where a library opened later with
// dlopen may find no room.
thread_local BlockCache tCache;

void poisonWords(WordBlock* block, std::size_t from) noexcept {
  ASAN_POISON_MEMORY_REGION(block->words() + from, (block->capacity - from) * sizeof(Word));
}

void unpoisonWords(WordBlock* block, std::size_t upTo) noexcept {
  ASAN_UNPOISON_MEMORY_REGION(block->words(), upTo * sizeof(Word));
}

void freeMemory(WordBlock* block) noexcept {
  block->~WordBlock();
  std::free(block);
}

// Releases the kept blocks when the thread ends; afterwards blocks go straight back.
struct BlockCacheOwner {
  BlockCacheOwner() noexcept { tCache.alive = true; }
  ~BlockCacheOwner() {
    tCache.alive = false;
    for (std::size_t c = 0; c < kClasses; ++c) {
      while (WordBlock* block = tCache.head[c]) {
        tCache.head[c] = block->nextFree;
        unpoisonWords(block, block->capacity);
        freeMemory(block);
      }
    }
  }
};

void startCache() noexcept {
  static thread_local BlockCacheOwner owner;
  (void)owner;
}

}  // namespace

WordBlock* allocateWordBlock(std::size_t words) {
  if (words > kMaxWordArrayWords) {
    throw std::length_error("karnix: a number of " + std::to_string(words) + " words is larger than the largest, " +
                            std::to_string(kMaxWordArrayWords) + " words");
  }
  SizeClass sc = sizeClassOf(words);
  WordBlock* block = nullptr;
  if (sc.index < kClasses && tCache.head[sc.index] != nullptr) {
    block = tCache.head[sc.index];
    tCache.head[sc.index] = block->nextFree;
    --tCache.count[sc.index];
    if (sc.index > kExactWords) tCache.largeWords -= block->capacity;
  } else {
    void* memory = std::malloc(sizeof(WordBlock) + sc.capacity * sizeof(Word));
    if (memory == nullptr) throw std::bad_alloc();
    block = new (memory) WordBlock;
    block->capacity = sc.capacity;
    block->nextFree = nullptr;
    poisonWords(block, 0);
  }
  unpoisonWords(block, words);
  block->refs.store(1, std::memory_order_relaxed);
  block->size = words;
  return block;
}

void freeWordBlock(WordBlock* block) noexcept {
  SizeClass sc = sizeClassOf(block->capacity);
  bool large = sc.index > kExactWords;
  if (sc.index < kClasses && tCache.count[sc.index] < kBlocksPerClass &&
      (!large || tCache.largeWords + block->capacity <= kLargeBudgetWords)) {
    if (!tCache.alive) startCache();
    if (tCache.alive) {
      poisonWords(block, 0);
      block->nextFree = tCache.head[sc.index];
      tCache.head[sc.index] = block;
      ++tCache.count[sc.index];
      if (large) tCache.largeWords += block->capacity;
      return;
    }
  }
  unpoisonWords(block, block->capacity);
  freeMemory(block);
}

}  // namespace detail

Word* WordArray::reuseInPlace(std::size_t words) noexcept {
  if (block_ == nullptr) {
    if (words > kInlineWords) return nullptr;
    inlineSize_ = words;
    return inline_;
  }
  // One reference means this array alone holds the block: no other thread can be
  // reading it, nor take a copy meanwhile.
  if (block_->capacity < words || block_->refs.load(std::memory_order_acquire) != 1) return nullptr;
  detail::unpoisonWords(block_, words);
  block_->size = words;
  return block_->words();
}

void WordArray::moveInline() noexcept {
  WordArray small;
  small.inlineSize_ = block_->size;
  for (std::size_t i = 0; i < small.inlineSize_; ++i) small.inline_[i] = block_->words()[i];
  *this = std::move(small);
}

void WordArray::shrinkInPlace(std::size_t words) noexcept {
  if (block_ == nullptr) {
    inlineSize_ = words;
    return;
  }
  block_->size = words;
  detail::poisonWords(block_, words);
}

namespace {

// Subtracts w at index i with upward borrow; false when the borrow runs past the top.
bool subBorrowFrom(Word* p, std::size_t n, std::size_t i, Word w) noexcept {
  Word c = w;
  for (; c != 0; ++i) {
    if (i >= n) return false;
    Word old = p[i];
    p[i] = old - c;
    c = old < c;
  }
  return true;
}

// Subtracts b shifted up by off words, each word of b from the top down.
bool subArrayFrom(MutableWordArray& m, std::size_t off, std::span<const Word> b) noexcept {
  for (std::size_t j = b.size(); j-- > 0;) {
    if (!subBorrowFrom(m.data(), m.size(), off + j, b[j])) return false;
  }
  return true;
}

}  // namespace

std::size_t waClzAt(std::span<const Word> a, std::ptrdiff_t i) noexcept {
  std::size_t count = 0;
  for (; i >= 0 && a[static_cast<std::size_t>(i)] == 0; --i) ++count;
  return count;
}

void mwaFillRaw(MutableWordArray& m, Word w, std::size_t start, std::size_t count) noexcept {
  Word* p = m.data() + start;
  for (std::size_t i = 0; i < count; ++i) p[i] = w;
}

void mwaArrayCopyRaw(MutableWordArray& m, std::size_t mi, const WordArray& a, std::size_t ai,
                     std::ptrdiff_t count) noexcept {
  if (count <= 0) return;
  std::memcpy(m.data() + mi, a.data() + ai, static_cast<std::size_t>(count) * sizeof(Word));
}

void mwaInitCopyShrinkRaw(MutableWordArray& m, const WordArray& a) noexcept {
  mwaArrayCopyRaw(m, 0, a, 0, static_cast<std::ptrdiff_t>(a.size()));
  m.setSize(a.size());
}

std::strong_ordering mwaTrimCompare(std::size_t k, const MutableWordArray& m, const WordArray& b) noexcept {
  if (m.size() < k || m.size() - k < b.size()) return std::strong_ordering::less;
  for (std::size_t i = m.size() - k; i-- > 0;) {
    Word x = m[i + k];
    Word y = i < b.size() ? b[i] : 0;
    if (x != y) return x <=> y;
  }
  return std::strong_ordering::equal;
}

std::strong_ordering wordArrayCompareMSWords(const WordArray& a, const WordArray& b) noexcept {
  std::size_t na = a.size();
  std::size_t nb = b.size();
  if (na == 0 || nb == 0) return (na != 0) <=> (nb != 0);
  for (std::size_t t = 0; t < na && t < nb; ++t) {
    Word x = a[na - 1 - t];
    Word y = b[nb - 1 - t];
    if (x != y) return x <=> y;
  }
  return std::strong_ordering::equal;
}

void mwaAddInplaceWordRaw(MutableWordArray& m, std::size_t i, Word w) noexcept {
  Word* p = m.data();
  for (Word c = w; c != 0; ++i) {
    p[i] += c;
    c = p[i] < c;
  }
}

void mwaAddInplaceArray(MutableWordArray& m, std::size_t off, const WordArray& b) noexcept {
  Word* p = m.data() + off;
  Word carry = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    Word2 s = plusWord3Raw(p[i], b[i], carry);
    p[i] = s.lo;
    carry = s.hi;
  }
  mwaAddInplaceWordRaw(m, off + b.size(), carry);
}

bool mwaSubInplaceWordRaw(MutableWordArray& m, std::size_t i, Word w) noexcept {
  return subBorrowFrom(m.data(), m.size(), i, w);
}

bool mwaSubInplaceArray(MutableWordArray& m, std::size_t off, const WordArray& b) noexcept {
  return subArrayFrom(m, off, b.words());
}

bool mwaSubInplaceMutableArray(MutableWordArray& m, std::size_t off, const MutableWordArray& mb) noexcept {
  return subArrayFrom(m, off, mb.words());
}

void mwaSubInplaceArrayTrim(MutableWordArray& m, std::size_t off, const WordArray& b) noexcept {
  subArrayFrom(m, off, b.words());
  mwaTrimZeroesRaw(m);
}

void mwaInitArrayPlusWord(MutableWordArray& m, const WordArray& a, Word w) noexcept {
  std::size_t n = a.size();
  Word c = w;
  std::size_t i = 0;
  for (; i < n && c != 0; ++i) {
    m[i] = a[i] + c;
    c = m[i] < c;
  }
  if (i < n) {
    mwaArrayCopyRaw(m, i, a, i, static_cast<std::ptrdiff_t>(n - i));
  }
  mwaWriteMostSignificant(m, c);
}

}  // namespace karnix
