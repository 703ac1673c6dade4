/*
 * Checks the word-array layer against hand-worked word lists. A MutableWordArray is sized, filled
 * and shrunk, then frozen into a WordArray that copies share. The free functions operate on these
 * arrays: trimming of high zero words, counting of zero words from the top, offset comparison,
 * in-place addition and subtraction with carries and borrows, and building arrays from words.
 * `mutableOf` and `words` provide literal inputs, and results are compared as `std::vector<Word>`
 * so that a failure prints every word.
 */
#include "karnix/word_array.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "platform/sanitizers.hpp"
#include "test_support.hpp"

namespace karnix {
namespace {

using testing::words;
using testing::wordsOf;
using V = std::vector<Word>;
constexpr Word kMax = std::numeric_limits<Word>::max();

MutableWordArray mutableOf(std::initializer_list<Word> ws) {
  MutableWordArray m(ws.size());
  std::size_t i = 0;
  for (Word w : ws) m[i++] = w;
  return m;
}

// Three words are allocated and `shrink(1)` leaves two. Freezing keeps the same memory, and a copy
// of the frozen array reports the same array.
TEST(WordArray, SharingAndFreezing) {
  MutableWordArray m(3);
  m[0] = 7;
  const Word* memory = m.data();
  m.shrink(1);
  WordArray a = std::move(m).freeze();
  EXPECT_EQ(a.data(), memory);  // frozen without copying
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], 7u);
  WordArray b = a;
  EXPECT_TRUE(b.sameArray(a));
  EXPECT_EQ(wordArrayLastRaw(a), a[1]);
  EXPECT_TRUE(WordArray().empty());
}

TEST(WordArray, TrimmedConstructions) {
  // The trimmed builders drop high zero words after the callback has filled them, so three zero
  // words give an empty array.
  WordArray zeros = withNewWordArrayTrimmedRaw(3, [](MutableWordArray& m) { mwaFillRaw(m, 0, 0, 3); });
  EXPECT_TRUE(zeros.empty());

  // Each array is trimmed on its own: {1, 0} becomes {1}, and {0, 4, 0} becomes {0, 4}, keeping
  // the low zero.
  auto [q, r] = withNewWordArray2TrimmedRaw(2, 3, [](MutableWordArray& m1, MutableWordArray& m2) {
    m1[0] = 1;
    m1[1] = 0;
    mwaFillRaw(m2, 0, 0, 3);
    m2[1] = 4;
  });
  EXPECT_EQ(wordsOf(q), V{1});
  EXPECT_EQ(wordsOf(r), (V{0, 4}));

  // When the callback returns false, the Maybe builder yields an empty result. When it returns
  // true, it yields the trimmed array.
  EXPECT_FALSE(withNewWordArrayTrimmedMaybeRaw(1, [](MutableWordArray&) { return false; }));
  auto ok = withNewWordArrayTrimmedMaybeRaw(2, [](MutableWordArray& m) {
    m[0] = 3;
    m[1] = 0;
    return true;
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(wordsOf(*ok), V{3});
}

TEST(WordArray, Trimming) {
  struct Case {
    std::initializer_list<Word> in;
    V out;
  };
  // Only zero words at the top are removed: {0, 5} keeps its low zero, and all-zero input becomes
  // empty.
  for (const Case& c : {Case{{5, 0, 0}, {5}}, Case{{0, 5}, {0, 5}}, Case{{}, {}}, Case{{0, 0}, {}}}) {
    MutableWordArray m = mutableOf(c.in);
    mwaTrimZeroesRaw(m);
    EXPECT_EQ(V(m.words().begin(), m.words().end()), c.out);
  }
  MutableWordArray m = mutableOf({1, 0, 0, 2, 0});
  // Zero words are counted from the top: index 4 is zero and index 3 is 2, so the count is 1. From
  // index 2 down, indexes 2 and 1 are zero, giving 2.
  EXPECT_EQ(mwaClz(m), 1u);
  EXPECT_EQ(mwaClzAt(m, 2), 2u);
  EXPECT_EQ(waClzAt(words({0, 0}), 1), 2u);
}

TEST(WordArray, Compare) {
  // The first argument is the starting index in the mutable array, and high zeros are ignored. So
  // {9, 3} from index 1 reads {3}, and {9, 3, 0} reads the same.
  EXPECT_EQ(mwaTrimCompare(1, mutableOf({9, 3}), words({3})), std::strong_ordering::equal);
  EXPECT_EQ(mwaTrimCompare(1, mutableOf({9, 3, 0}), words({3})), std::strong_ordering::equal);
  EXPECT_EQ(mwaTrimCompare(1, mutableOf({9, 3}), words({4, 1})), std::strong_ordering::less);
  EXPECT_EQ(mwaTrimCompare(0, mutableOf({2, 0}), words({3})), std::strong_ordering::less);
  EXPECT_EQ(mwaTrimCompare(0, mutableOf({4, 0}), words({3})), std::strong_ordering::greater);

  // From the cases: an empty array equals an empty one and is less than {1}. {1, 5} equals {5},
  // and {9, 5} is less than {1, 6} because 5 < 6 in the top words.
  EXPECT_EQ(wordArrayCompareMSWords(WordArray(), WordArray()), std::strong_ordering::equal);
  EXPECT_EQ(wordArrayCompareMSWords(WordArray(), words({1})), std::strong_ordering::less);
  EXPECT_EQ(wordArrayCompareMSWords(words({1, 5}), words({5})), std::strong_ordering::equal);
  EXPECT_EQ(wordArrayCompareMSWords(words({9, 5}), words({1, 6})), std::strong_ordering::less);
}

TEST(WordArray, InPlaceArithmetic) {
  MutableWordArray m = mutableOf({0, 1});
  // The borrow ripples from word 0 into word 1: {0, 1} - 1 = {max, 0}, and the call returns true.
  // For {0} the subtraction would go below zero, and the call returns false.
  EXPECT_TRUE(mwaSubInplaceWordRaw(m, 0, 1));
  EXPECT_EQ(m[0], kMax);
  EXPECT_EQ(m[1], 0u);
  MutableWordArray zero = mutableOf({0});
  EXPECT_FALSE(mwaSubInplaceWordRaw(zero, 0, 1));

  MutableWordArray x = mutableOf({kMax, kMax, 0});
  // Carries ripple upward: {max, max, 0} + 1 = {0, 0, 1}, and adding {max, max} then gives {max,
  // max, 1}.
  mwaAddInplaceWordRaw(x, 0, 1);
  EXPECT_EQ(V(x.words().begin(), x.words().end()), (V{0, 0, 1}));
  mwaAddInplaceArray(x, 0, words({kMax, kMax}));
  EXPECT_EQ(V(x.words().begin(), x.words().end()), (V{kMax, kMax, 1}));
  // From index 1, {max, 1} - {max, 1} is zero, leaving {max, 0, 0}. Subtracting 1 from index 1
  // would then need a borrow beyond the top word, so the call returns false.
  EXPECT_TRUE(mwaSubInplaceArray(x, 1, words({kMax, 1})));
  EXPECT_EQ(V(x.words().begin(), x.words().end()), (V{kMax, 0, 0}));
  EXPECT_FALSE(mwaSubInplaceMutableArray(x, 1, mutableOf({1})));
  MutableWordArray y = mutableOf({5, 1});
  // From index 1, {5, 1} - {1} gives {5, 0}, and the zero top word is trimmed away.
  mwaSubInplaceArrayTrim(y, 1, words({1}));
  EXPECT_EQ(V(y.words().begin(), y.words().end()), V{5});
}

TEST(WordArray, PlusWordAndWriteOrShrink) {
  MutableWordArray m(2);
  // {max} + 1 carries into the second word, giving {0, 1}. {5} + 1 leaves the spare word unused,
  // so `n` ends with one word, and `p` ends with three.
  mwaInitArrayPlusWord(m, words({kMax}), 1);
  EXPECT_EQ(V(m.words().begin(), m.words().end()), (V{0, 1}));
  MutableWordArray n(2);
  mwaInitArrayPlusWord(n, words({5}), 1);
  EXPECT_EQ(V(n.words().begin(), n.words().end()), V{6});
  MutableWordArray p(4);
  mwaInitArrayPlusWord(p, words({kMax, 7, 9}), 1);
  EXPECT_EQ(V(p.words().begin(), p.words().end()), (V{0, 8, 9}));

  MutableWordArray s = mutableOf({1, 2, 3});
  mwaWriteOrShrink(s, 0, 0);  // shrinks even though 0 is not the top index
  EXPECT_EQ(V(s.words().begin(), s.words().end()), (V{1, 2}));
}

TEST(WordArray, SizesAndSmallArrays) {
  // With 8-byte words, 15 bytes give 1 whole word and 2 words take 16 bytes.
  EXPECT_EQ(bytesToWordsRaw(15), 1u);
  EXPECT_EQ(wordsToBytesRaw(2), 16u);
  // The first argument becomes the high word, so the array reads {2, 1} from low to high.
  EXPECT_EQ(wordsOf(wordArrayFromWord2Raw(1, 2)), (V{2, 1}));
  EXPECT_EQ(wordsOf(wordArrayFromWordRaw(9)), V{9});
  MutableWordArray m(1);
  // An index past the end, or below zero, reads as 0 and does not fault.
  EXPECT_EQ(mwaReadOrZero(m, 1), 0u);
  EXPECT_EQ(mwaReadOrZero(m, -1), 0u);
  auto b = words({1, 2, 3});
  MutableWordArray c(5);
  // The five-word target shrinks to the three words of `b`.
  mwaInitCopyShrinkRaw(c, b);
  EXPECT_EQ(c.size(), 3u);
  EXPECT_EQ(c[2], 3u);
  // c[0] is 6 - 3, and c[1] is checked to hold 2.
  mwaInitArrayBinOp(c, words({6, 6}), words({3}), [](Word x, Word y) { return x - y; });
  EXPECT_EQ(c[0], 3u);
  EXPECT_EQ(c[1], 2u);
}

#if defined(PLATFORM_ADDRESS_SANITIZER)
// This test runs only under AddressSanitizer, and the threadsafe style reruns the test binary in
// the child process. Reading a released array's words must abort as poisoned or freed memory.
TEST(WordArrayDeathTest, WordsOfAReleasedArrayCannotBeRead) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Released small arrays are kept for reuse; their words must stay out of reach.
  const Word* stale = nullptr;
  {
    WordArray a = words({1, 2, 3});
    stale = a.data();
  }
  EXPECT_DEATH(
      {
        volatile Word w = stale[1];
        (void)w;
      },
      "use-after-poison|heap-use-after-free");
}
#endif

}  // namespace
}  // namespace karnix
