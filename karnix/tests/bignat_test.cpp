/*
 * Exercises the karnix natural-number operations, whose values live in word arrays stored lowest
 * word first with no zero top word, so the empty array is zero. The `words` helper builds such an
 * array from a lowest-first list, and `wordsOf` reads one back as a vector for value checks.
 * `sameArray` checks identity rather than value: many operations hand back an operand's own array,
 * or the one shared array for one, when the result equals it. The tests also cover where each
 * operation throws `out_of_range`, `Underflow`, `DivideByZero` or `Overflow`.
 */
#include "karnix/bignat.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "platform/arith_error.hpp"
#include "test_support.hpp"

namespace karnix {
namespace {

using testing::words;
using testing::wordsOf;
using V = std::vector<Word>;
constexpr Word kMax = std::numeric_limits<Word>::max();
// kTop is 2^63, the top bit of a 64-bit word, and also the magnitude of the minimum Int.
constexpr Word kTop = Word{1} << 63;

TEST(BigNat, Construction) {
  // The first argument is the high word: (1, 0) is 2^64 and gives {0, 1}.
  EXPECT_EQ(wordsOf(bigNatFromWord2Raw(0, 5)), V{5});
  EXPECT_EQ(wordsOf(bigNatFromWord2Raw(1, 0)), (V{0, 1}));
  EXPECT_TRUE(bigNatFromWord2Raw(0, 0).empty());
  EXPECT_TRUE(bigNatFromWordRaw(0).empty());
  // The magnitude of the minimum Int is 2^63, which does not fit in Int but fits in one word.
  EXPECT_EQ(wordsOf(bigNatFromAbsIntRaw(std::numeric_limits<Int>::min())), V{kTop});

  // Word lists run most significant first, and leading zero entries are dropped: {0, 0, 7, 1} is
  // 7·2^64 + 1, stored as {1, 7}.
  const std::array<Word, 4> list{0, 0, 7, 1};
  EXPECT_EQ(wordsOf(bigNatFromWordList(list)), (V{1, 7}));
  EXPECT_TRUE(bigNatFromWordList({}).empty());
  // Only the two leading zeros are taken, so the value is zero.
  EXPECT_TRUE(bigNatFromWordList(std::span(list).first(2)).empty());
  EXPECT_EQ(bigNatToWordList(words({1, 7})), (V{7, 1}));

  // Taking 3 words of {5, 0, 0} trims the two zero top words, so the result is a new one-word
  // array, not `padded` itself.
  WordArray padded = words({5, 0, 0});
  BigNatRaw fromPadded = bigNatFromWordArrayRaw(padded, 3);
  EXPECT_EQ(wordsOf(fromPadded), V{5});
  EXPECT_FALSE(fromPadded.sameArray(padded));
  WordArray exact = words({5, 9});
  // When the count covers the whole array and its top word is nonzero, the array itself is
  // returned.
  EXPECT_TRUE(bigNatFromWordArrayRaw(exact, 2).sameArray(exact));
  EXPECT_EQ(wordsOf(bigNatFromWordArrayRaw(exact, 1)), V{5});
  EXPECT_TRUE(bigNatFromWordArrayRaw(padded, 0).empty());

  // The normal form rule is that the array is empty or its top word is nonzero; lower zero words
  // such as the 0 in {0, 1} are fine.
  EXPECT_TRUE(bigNatCheckRaw(WordArray()));
  EXPECT_FALSE(bigNatCheckRaw(words({0})));
  EXPECT_TRUE(bigNatCheckRaw(words({0, 1})));
  EXPECT_TRUE(bigNatIsOneRaw(bigNatOneRaw()));
  // bigNatOneRaw and bigNatOne share one array for the value one.
  EXPECT_TRUE(bigNatOneRaw().sameArray(bigNatOne().unBigNat));
}

TEST(BigNat, ConversionAndComparison) {
  // A top-bit word read as Int wraps to the minimum Int.
  EXPECT_EQ(bigNatToIntRaw(words({kTop})), std::numeric_limits<Int>::min());
  // Only the low word is returned; the higher word 9 is dropped without notice.
  EXPECT_EQ(bigNatToWordRaw(words({5, 9})), 5u);
  EXPECT_EQ(bigNatToWordRaw(WordArray()), 0u);
  EXPECT_EQ(bigNatToWordMaybeRaw(WordArray()), Word{0});
  // The checked form gives nullopt once a second word is present.
  EXPECT_EQ(bigNatToWordMaybeRaw(words({5, 9})), std::nullopt);

  // Longer arrays are larger: 2^64 + 1 beats 7.
  EXPECT_EQ(bigNatCompare(words({1, 1}), words({7})), std::strong_ordering::greater);
  EXPECT_EQ(bigNatCompare(WordArray(), WordArray()), std::strong_ordering::equal);
  // Equal lengths compare from the top word down: 2·2^64 + 1 is above 2^64 + 9.
  EXPECT_EQ(bigNatCompare(words({9, 1}), words({1, 2})), std::strong_ordering::less);
  EXPECT_EQ(bigNatCompareWordRaw(WordArray(), 0), std::strong_ordering::equal);
  EXPECT_EQ(bigNatCompareWordRaw(WordArray(), 3), std::strong_ordering::less);
  EXPECT_EQ(bigNatCompareWordRaw(words({0, 1}), kMax), std::strong_ordering::greater);
  EXPECT_TRUE(bigNatEqWordRaw(WordArray(), 0));
  EXPECT_FALSE(bigNatEqWordRaw(words({0, 1}), 0));
  EXPECT_TRUE(bigNatGtWordRaw(words({0, 1}), kMax));
  EXPECT_TRUE(bigNatLeWordRaw(words({3}), 3));

  BigNat a{words({4})};
  BigNat b{words({4})};
  EXPECT_TRUE(a == b);
  // On equal values max yields its second argument and min its first, as the array identities
  // show.
  EXPECT_TRUE(karnix::max(a, b).unBigNat.sameArray(b.unBigNat));
  EXPECT_TRUE(karnix::min(a, b).unBigNat.sameArray(a.unBigNat));
  EXPECT_LT(a, BigNat{words({0, 1})});
}

TEST(BigNat, ByteImport) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool bigEndian;
    V value;
  };
  const std::vector<std::uint8_t> nine{1, 0, 0, 0, 0, 0, 0, 0, 0};
  // {1, 2} is 1 + 2·256 = 513 little-endian and 1·256 + 2 = 258 big-endian. The nine-byte input is
  // 1 little-endian and 2^64 big-endian. All-zero and empty inputs give zero, and leading
  // big-endian zeros are skipped.
  for (const Case& c : {Case{{1, 2}, false, {513}}, Case{{1, 2}, true, {258}}, Case{nine, false, {1}},
                        Case{nine, true, {0, 1}}, Case{{}, true, {}}, Case{{0, 0, 0}, false, {}},
                        Case{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, true, {5}}}) {
    // The pointer form and the byte-array form at offset 0 must agree on every case.
    EXPECT_EQ(wordsOf(bigNatFromAddrRaw(c.bytes.size(), c.bytes.data(), c.bigEndian)), c.value);
    EXPECT_EQ(wordsOf(bigNatFromByteArrayRaw(c.bytes.size(), c.bytes, 0, c.bigEndian)), c.value);
  }
  const std::array<std::uint8_t, 4> padded{9, 1, 2, 9};
  // Bytes 1 and 2 of `padded`, read big-endian, give 258; the 9s around them are not read.
  EXPECT_EQ(wordsOf(bigNatFromByteArrayBERaw(2, padded, 1)), V{258});
  // Four bytes from offset 1 run past the four-byte array.
  EXPECT_THROW(bigNatFromByteArrayLERaw(4, padded, 1), std::out_of_range);
}

TEST(BigNat, ByteExport) {
  struct Case {
    V value;
    std::vector<std::uint8_t> le, be;
  };
  // 258 exports as two bytes. 2^64 needs nine bytes, with the 1 last little-endian and first
  // big-endian. Zero exports no bytes.
  for (const Case& c : {Case{{258}, {2, 1}, {1, 2}}, Case{{0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
                        Case{{}, {}, {}}}) {
    // The array is built by filling a fresh mutable array and then wrapping its full length.
    BigNatRaw a = bigNatFromWordArrayRaw(withNewWordArrayRaw(c.value.size(), [&](MutableWordArray& m) {
      for (std::size_t i = 0; i < c.value.size(); ++i) m[i] = c.value[i];
    }), c.value.size());
    // The 0xEE fill shows any byte written past the reported length.
    std::vector<std::uint8_t> out(12, 0xEE);
    EXPECT_EQ(bigNatToAddrLERaw(a, out.data()), c.le.size());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<long>(c.le.size())), c.le);
    // The byte just past the little-endian export must stay untouched.
    EXPECT_EQ(out[c.le.size()], 0xEE);
    // The flag `true` selects big-endian here; this writes from offset 1 and returns the number of
    // bytes written.
    EXPECT_EQ(bigNatToMutableByteArrayRaw(a, out, 1, true), c.be.size());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 1, out.begin() + 1 + static_cast<long>(c.be.size())), c.be);
  }
  std::array<std::uint8_t, 2> small{};
  // 0x10000 needs three bytes but the buffer holds two.
  EXPECT_THROW(bigNatToMutableByteArrayBERaw(words({0x10000}), small, 0), std::out_of_range);
}

TEST(BigNat, AdditionAndSubtraction) {
  // kMax + 1 carries into a new top word.
  EXPECT_EQ(wordsOf(bigNatAdd(words({kMax}), words({1}))), (V{0, 1}));
  EXPECT_EQ(wordsOf(bigNatAdd(words({5}), words({7}))), V{12});
  BigNatRaw b = words({3, 4});
  // Adding zero returns the other operand's own array.
  EXPECT_TRUE(bigNatAdd(WordArray(), b).sameArray(b));
  EXPECT_TRUE(bigNatAddWordRaw(b, 0).sameArray(b));
  EXPECT_EQ(wordsOf(bigNatAddWordRaw(WordArray(), 9)), V{9});
  // The carry ripples through both all-ones words and adds a third.
  EXPECT_EQ(wordsOf(bigNatAddWordRaw(words({kMax, kMax}), 1)), (V{0, 0, 1}));

  // A negative result is reported as nullopt rather than thrown.
  EXPECT_EQ(bigNatSub(words({5}), words({7})), std::nullopt);
  auto same = bigNatSub(words({7}), words({7}));
  ASSERT_TRUE(same);
  EXPECT_TRUE(same->empty());
  // 2^64 − 1 borrows across words, and the emptied top word is trimmed.
  EXPECT_EQ(wordsOf(*bigNatSub(words({0, 1}), words({1}))), V{kMax});
  EXPECT_EQ(bigNatSub(words({5}), words({0, 1})), std::nullopt);
  EXPECT_TRUE(bigNatSubWordRaw(WordArray(), 0)->empty());
  EXPECT_EQ(bigNatSubWordRaw(WordArray(), 3), std::nullopt);
  EXPECT_EQ(bigNatSubWordRaw(words({2}), 3), std::nullopt);

  EXPECT_THROW(bigNatSubUnsafe(words({5}), words({7})), platform::Underflow);
  // A shorter minuend is refused before the words are read.
  EXPECT_THROW(bigNatSubUnsafe(words({5}), words({1, 1, 1})), platform::Underflow);
  // Subtracting zero returns the minuend's own array.
  EXPECT_TRUE(bigNatSubUnsafe(b, WordArray()).sameArray(b));
  EXPECT_EQ(wordsOf(bigNatSubWordUnsafeRaw(words({0, 1}), 1)), V{kMax});
  // 2^128·7 + 5 − 1 needs no borrow, so the zero middle word stays.
  EXPECT_EQ(wordsOf(bigNatSubWordUnsafeRaw(words({5, 0, 7}), 1)), (V{4, 0, 7}));
}

TEST(BigNat, Multiplication) {
  // (2^64 − 1)² = (2^64 − 2)·2^64 + 1, giving the low word 1 and the high word kMax − 1.
  EXPECT_EQ(wordsOf(bigNatMul(words({kMax}), words({kMax}))), (V{1, kMax - 1}));
  BigNatRaw a = words({3, 4});
  // Multiplying by one, on either side and from any array holding one, returns the other operand's
  // array.
  EXPECT_TRUE(bigNatMul(bigNatOneRaw(), a).sameArray(a));
  EXPECT_TRUE(bigNatMul(a, words({1})).sameArray(a));
  EXPECT_TRUE(bigNatMul(a, WordArray()).empty());
  // 2^63·2 = 2^64 moves into a new word.
  EXPECT_EQ(wordsOf(bigNatMulWordRaw(words({kTop}), 2)), (V{0, 1}));
  EXPECT_EQ(wordsOf(bigNatMulWordRaw(words({3}), 2)), V{6});
  EXPECT_TRUE(bigNatMulWordRaw(a, 1).sameArray(a));
  EXPECT_TRUE(bigNatMulWordRaw(a, 0).empty());
  EXPECT_EQ(wordsOf(bigNatMulWordRaw(a, 2)), (V{6, 8}));
  // (2^64)² = 2^128.
  EXPECT_EQ(wordsOf(bigNatSqr(words({0, 1}))), (V{0, 0, 1}));
}

TEST(BigNat, Division) {
  // Equal operands give the shared one as quotient and zero remainder.
  auto [q1, r1] = bigNatQuotRemRaw(words({7}), words({7}));
  EXPECT_TRUE(q1.sameArray(bigNatOneRaw()));
  EXPECT_TRUE(r1.empty());
  BigNatRaw five = words({5});
  // A dividend below the divisor is returned itself as the remainder.
  auto [q2, r2] = bigNatQuotRemRaw(five, words({7}));
  EXPECT_TRUE(q2.empty());
  EXPECT_TRUE(r2.sameArray(five));
  // (2^64 + 1) / 2 = 2^63 remainder 1.
  auto [q3, r3] = bigNatQuotRemRaw(words({1, 1}), words({2}));
  EXPECT_EQ(wordsOf(q3), V{kTop});
  EXPECT_EQ(wordsOf(r3), V{1});
  // (2^64 + 1)(2^64 − 1) = 2^128 − 1, so 2^128 / (2^64 + 1) is kMax with remainder 1.
  auto [q4, r4] = bigNatQuotRemRaw(words({0, 0, 1}), words({1, 1}));
  EXPECT_EQ(wordsOf(q4), V{kMax});
  EXPECT_EQ(wordsOf(r4), V{1});

  // A zero divisor throws for every division form, even with a zero dividend.
  for (const BigNatRaw& n : {WordArray(), words({5}), words({1, 2, 3})}) {
    EXPECT_THROW(bigNatQuotRemRaw(n, WordArray()), platform::DivideByZero);
    EXPECT_THROW(bigNatQuot(n, WordArray()), platform::DivideByZero);
    EXPECT_THROW(bigNatRem(n, WordArray()), platform::DivideByZero);
    EXPECT_THROW(bigNatQuotRemWordRaw(n, 0), platform::DivideByZero);
    EXPECT_THROW(bigNatQuotWordRaw(n, 0), platform::DivideByZero);
    EXPECT_THROW(bigNatRemWordRaw(n, 0), platform::DivideByZero);
  }

  auto [q5, r5] = bigNatQuotRemWordRaw(words({10}), 3);
  EXPECT_EQ(wordsOf(q5), V{3});
  EXPECT_EQ(r5, 1u);
  // A quotient of one is the shared one array.
  auto [q6, r6] = bigNatQuotRemWordRaw(words({3}), 3);
  EXPECT_TRUE(q6.sameArray(bigNatOneRaw()));
  EXPECT_EQ(r6, 0u);
  auto [q7, r7] = bigNatQuotRemWordRaw(words({2}), 3);
  EXPECT_TRUE(q7.empty());
  EXPECT_EQ(r7, 2u);
  auto [q8, r8] = bigNatQuotRemWordRaw(WordArray(), 3);
  EXPECT_TRUE(q8.empty());
  EXPECT_EQ(r8, 0u);
  EXPECT_TRUE(bigNatQuotWordRaw(WordArray(), 3).empty());
  EXPECT_TRUE(bigNatRem(words({10}), words({10})).empty());
  EXPECT_EQ(bigNatRemWordRaw(WordArray(), 5), 0u);
  // Division by one returns the dividend's own array.
  EXPECT_TRUE(bigNatQuot(five, bigNatOneRaw()).sameArray(five));
}

TEST(BigNat, GcdAndLcm) {
  BigNatRaw b = words({3, 4});
  // gcd(0, b) and gcd(b, b) return b's own array.
  EXPECT_TRUE(bigNatGcd(WordArray(), b).sameArray(b));
  EXPECT_TRUE(bigNatGcd(b, b).sameArray(b));
  EXPECT_EQ(wordsOf(bigNatGcd(words({12}), words({18}))), V{6});
  // 6·2^64 is a multiple of 4, so the gcd is 4.
  EXPECT_EQ(wordsOf(bigNatGcd(words({0, 6}), words({4}))), V{4});
  // lcm(2^63, 3) = 3·2^63 = 2^64 + 2^63, giving {kTop, 1}.
  EXPECT_EQ(wordsOf(bigNatLcmWordWordRaw(kTop, 3)), (V{kTop, 1}));
  EXPECT_TRUE(bigNatLcmWordWordRaw(0, 3).empty());
  EXPECT_TRUE(bigNatLcm(b, WordArray()).empty());
  EXPECT_TRUE(bigNatLcmWordRaw(b, 1).sameArray(b));
  // 2^65 is already a multiple of 4, so it is the lcm; with 6 the lcm is 3·2^65 = 6·2^64.
  EXPECT_EQ(wordsOf(bigNatLcmWordRaw(words({0, 2}), 4)), (V{0, 2}));
  EXPECT_EQ(wordsOf(bigNatLcmWordRaw(words({0, 2}), 6)), (V{0, 6}));
  // The gcd of two minimum Ints is 2^63, which comes back with the minimum Int's bit pattern.
  EXPECT_EQ(gcdIntRaw(std::numeric_limits<Int>::min(), std::numeric_limits<Int>::min()),
            std::numeric_limits<Int>::min());
  EXPECT_EQ(gcdWordRaw(0, 7), 7u);
  // A negative operand still gives a positive gcd.
  EXPECT_EQ(gcdIntRaw(-12, 18), 6);
}

TEST(BigNat, ModularPower) {
  // An empty exponent makes 0^0 mod 5 equal 1.
  EXPECT_EQ(bigNatPowModWordRaw(WordArray(), WordArray(), 5), 1u);
  // 4^13 = 67108864 and 67108864 mod 497 = 445.
  EXPECT_EQ(bigNatPowModWordRaw(words({4}), words({13}), 497), 445u);
  // Everything is 0 mod 1, so the result is empty.
  EXPECT_TRUE(bigNatPowMod(words({4}), words({13}), words({1})).empty());
  EXPECT_THROW(bigNatPowMod(words({4}), words({13}), WordArray()), platform::DivideByZero);
  EXPECT_THROW(bigNatPowModWordRaw(WordArray(), WordArray(), 0), platform::DivideByZero);
  BigNatRaw m = words({1, 1});
  // A zero exponent returns the shared one array.
  EXPECT_TRUE(bigNatPowMod(words({4}), WordArray(), m).sameArray(bigNatOneRaw()));
  EXPECT_TRUE(bigNatPowMod(WordArray(), words({2}), m).empty());
  // 2^64 mod (2^64 + 1) = 2^64 (that is, -1).
  EXPECT_EQ(wordsOf(bigNatPowMod(words({2}), words({64}), m)), (V{0, 1}));
  EXPECT_EQ(powModWordRaw(4, 13, 497), 445u);
}

TEST(BigNat, BitwiseCombination) {
  // AND keeps only the words both operands have: 2^64 + 1 AND 1 = 1.
  EXPECT_EQ(wordsOf(bigNatAnd(words({1, 1}), words({1}))), V{1});
  // When AND leaves only zero words, they are trimmed to empty.
  EXPECT_TRUE(bigNatAnd(words({0, 1}), words({1})).empty());
  EXPECT_EQ(wordsOf(bigNatOr(words({1}), words({0, 1}))), (V{1, 1}));
  EXPECT_TRUE(bigNatXor(words({5, 9}), words({5, 9})).empty());
  // AndNot clears the bits of the second operand in the first: {5, 9} minus bits 5 leaves {0, 9}.
  EXPECT_EQ(wordsOf(bigNatAndNot(words({5, 9}), words({5}))), (V{0, 9}));
  // Words the first operand lacks are ignored: 1 AND NOT (2^64 + 1) is 0.
  EXPECT_TRUE(bigNatAndNot(words({1}), words({1, 1})).empty());
  // Words above the second operand's length pass through unchanged: 7 AND NOT 1 = 6.
  EXPECT_EQ(wordsOf(bigNatAndNot(words({7, 8, 9}), words({1}))), (V{6, 8, 9}));

  EXPECT_TRUE(bigNatXorWordRaw(words({5}), 5).empty());
  EXPECT_TRUE(bigNatAndNotWordRaw(words({5}), 7).empty());
  EXPECT_EQ(wordsOf(bigNatAndNotWordRaw(words({5, 1}), 5)), (V{0, 1}));
  // −8 in two's complement has every bit but the low three set, so 5 AND −8 = 0 and higher words
  // pass through.
  EXPECT_TRUE(bigNatAndIntRaw(words({5}), -8).empty());
  EXPECT_EQ(wordsOf(bigNatAndIntRaw(words({5, 1}), -8)), (V{0, 1}));
  // A nonnegative Int has no high bits, so 4 keeps only 5 AND 4 = 4.
  EXPECT_EQ(wordsOf(bigNatAndIntRaw(words({5, 1}), 4)), V{4});
  EXPECT_TRUE(bigNatOrWordRaw(WordArray(), 0).empty());
  EXPECT_EQ(wordsOf(bigNatXorWordRaw(WordArray(), 7)), V{7});
  // A word mask drops every higher word: 6 AND 3 = 2.
  EXPECT_EQ(wordsOf(bigNatAndWordRaw(words({6, 1}), 3)), V{2});

  BigNatRaw a = words({5, 9});
  EXPECT_TRUE(bigNatOr(a, WordArray()).sameArray(a));
  EXPECT_TRUE(bigNatXor(WordArray(), a).sameArray(a));
  EXPECT_TRUE(bigNatAndNot(a, WordArray()).sameArray(a));
  EXPECT_TRUE(bigNatOrWordRaw(a, 0).sameArray(a));
}

TEST(BigNat, CountingAndSingleBits) {
  // Trailing zero bits are 64 for the zero word plus 3 for 8, giving 67; the word count form
  // counts whole zero words instead.
  EXPECT_EQ(bigNatCtzRaw(words({0, 8})), 67u);
  EXPECT_EQ(bigNatCtzWordRaw(words({0, 8})), 1u);
  EXPECT_EQ(bigNatCtzRaw(WordArray()), 0u);
  EXPECT_EQ(bigNatCtzWordRaw(WordArray()), 0u);
  // kMax has 64 set bits and 5 has 2, for 66.
  EXPECT_EQ(bigNatPopCountRaw(words({kMax, 5})), 66u);
  EXPECT_EQ(bigNatPopCountRaw(WordArray()), 0u);

  // Bit 0 alone is the shared one array.
  EXPECT_TRUE(bigNatBitRaw(0).sameArray(bigNatOneRaw()));
  EXPECT_EQ(wordsOf(bigNatBitRaw(64)), (V{0, 1}));
  // Bit 130 is bit 2 of word 2, so that word is 4.
  EXPECT_EQ(wordsOf(bigNatBitRaw(130)), (V{0, 0, 4}));
  EXPECT_TRUE(bigNatTestBitRaw(words({0, 4}), 66));
  // Bits past the top word read as clear.
  EXPECT_FALSE(bigNatTestBitRaw(words({0, 4}), 1000));

  BigNatRaw one = words({1});
  EXPECT_EQ(wordsOf(bigNatSetBitRaw(one, 64)), (V{1, 1}));
  // Setting bit 129 widens the array to three words, leaving the gap word zero.
  EXPECT_EQ(wordsOf(bigNatSetBitRaw(one, 129)), (V{1, 0, 2}));
  // Setting an already-set bit returns the same array.
  EXPECT_TRUE(bigNatSetBitRaw(one, 0).sameArray(one));
  EXPECT_EQ(wordsOf(bigNatClearBitRaw(words({1, 1}), 64)), V{1});
  // Clearing the only top bit trims to empty; below, two zero words are trimmed at once.
  EXPECT_TRUE(bigNatClearBitRaw(words({0, 1}), 64).empty());
  EXPECT_EQ(wordsOf(bigNatClearBitRaw(words({1, 0, 1}), 128)), V{1});
  // Clearing a bit beyond the length returns the same array.
  EXPECT_TRUE(bigNatClearBitRaw(one, 100).sameArray(one));
  EXPECT_EQ(wordsOf(bigNatClearBitRaw(words({3, 1}), 1)), (V{1, 1}));
  // Complementing flips the bit either way: the top bit goes away, and a bit past the end widens
  // the array.
  EXPECT_TRUE(bigNatComplementBitRaw(words({0, 1}), 64).empty());
  EXPECT_EQ(wordsOf(bigNatComplementBitRaw(one, 128)), (V{1, 0, 1}));
}

// Besides plain shifts, `rightNeg` checks a right shift of the negated value, giving the magnitude
// of the result rounded toward minus infinity. For example, −5 >> 1 = −3 gives 3, and −(2^64 + 1)
// >> 64 = −2 gives 2.
TEST(BigNat, Shifts) {
  struct Case {
    V in;
    Word n;
    V left, right, rightNeg;
  };
  for (const Case& c : {
           Case{{1}, 64, {0, 1}, {}, {}},  // a count of all the words gives zero
           Case{{kTop}, 1, {0, 1}, {kTop >> 1}, {kTop >> 1}},
           Case{{0, 1}, 64, {0, 0, 1}, {1}, {1}},
           Case{{5}, 1, {10}, {2}, {3}},
           Case{{4}, 2, {16}, {1}, {1}},
           Case{{kMax}, 64, {0, kMax}, {}, {}},
           Case{{1, 1}, 64, {0, 1, 1}, {1}, {2}},
           Case{{0, 0, 1}, 65, {0, 0, 0, 2}, {kTop}, {kTop}},
       }) {
    // Cases list words lowest first, while bigNatFromWordList wants most significant first, so the
    // list is reversed.
    BigNatRaw a = bigNatFromWordList(std::vector<Word>(c.in.rbegin(), c.in.rend()));
    // Failure messages show the low input word and the shift count to identify the case.
    EXPECT_EQ(wordsOf(bigNatShiftLRaw(a, c.n)), c.left) << c.in[0] << " " << c.n;
    EXPECT_EQ(wordsOf(bigNatShiftRRaw(a, c.n)), c.right) << c.in[0] << " " << c.n;
    EXPECT_EQ(wordsOf(bigNatShiftRNegRaw(a, c.n)), c.rightNeg) << c.in[0] << " " << c.n;
    // A zero shift returns the input's own array.
    EXPECT_TRUE(bigNatShiftLRaw(a, 0).sameArray(a));
    EXPECT_TRUE(bigNatShiftRNegRaw(a, 0).sameArray(a));
  }
}

TEST(BigNat, LogarithmsAndPowersOfTwo) {
  // log2 is the index of the top set bit, 64 for 2^64, and zero gives 0.
  EXPECT_EQ(bigNatLog2Raw(words({0, 1})), 64u);
  EXPECT_EQ(bigNatLog2Raw(WordArray()), 0u);
  // The logarithm is floored: 999 gives 2 and 1000 gives 3.
  EXPECT_EQ(bigNatLogBaseWordRaw(10, words({999})), 2u);
  EXPECT_EQ(bigNatLogBaseWordRaw(10, words({1000})), 3u);
  EXPECT_EQ(bigNatLogBaseWordRaw(10, words({0, 1})), 19u);  // 2^64 has 20 digits
  // With base 2^64, 2^128 gives 2 and 2^128 − 1 gives 1.
  EXPECT_EQ(bigNatLogBaseRaw(words({0, 1}), words({0, 0, 1})), 2u);
  EXPECT_EQ(bigNatLogBaseRaw(words({0, 1}), words({kMax, kMax})), 1u);
  // Zero has no digits here, unlike 1000, which has 4.
  EXPECT_EQ(bigNatSizeInBaseRaw(10, words({1000})), 4u);
  EXPECT_EQ(bigNatSizeInBaseRaw(10, WordArray()), 0u);
  EXPECT_EQ(bigNatSizeInBaseRaw(256, words({0, 1})), 9u);
  // A base of 1 or 0, or a bignat base of one, throws Overflow.
  EXPECT_THROW(bigNatSizeInBaseRaw(1, WordArray()), platform::Overflow);
  EXPECT_THROW(bigNatLogBaseWordRaw(0, words({5})), platform::Overflow);
  EXPECT_THROW(bigNatLogBaseRaw(bigNatOneRaw(), WordArray()), platform::Overflow);

  // A power of two yields its exponent, and anything else, including zero, yields nullopt.
  EXPECT_EQ(bigNatIsPowerOf2Raw(words({0, 1})), 64u);
  EXPECT_EQ(bigNatIsPowerOf2Raw(words({0, 3})), std::nullopt);
  EXPECT_EQ(bigNatIsPowerOf2Raw(words({1, 2})), std::nullopt);
  EXPECT_EQ(bigNatIsPowerOf2Raw(WordArray()), std::nullopt);

  EXPECT_EQ(bigNatEncodeDoubleRaw(WordArray(), 100), 0.0);
  // The result is the value times 2 to the second argument: 3·2^−1 = 1.5.
  EXPECT_EQ(bigNatEncodeDoubleRaw(words({3}), -1), 1.5);
  EXPECT_EQ(bigNatEncodeDoubleRaw(words({0, 1}), 0), 18446744073709551616.0);
}

}  // namespace
}  // namespace karnix
