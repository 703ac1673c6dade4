/*
 * Checks Natural's two forms, NS holding one word and NB holding a word array, across
 * construction, conversion, ordering, bytes, doubles, arithmetic, gcd, modular power and bit
 * operations. Most checks use repr to see whether a result was normalized to NS or kept as NB,
 * since a value that fits one word must be NS. Several checks use sameArray to confirm that a
 * result is the operand's own array. Failing input is checked by the exception type each operation
 * raises.
 */
#include "karnix/natural.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <sstream>

#include "platform/arith_error.hpp"
#include "test_support.hpp"

namespace karnix {
namespace {

using testing::words;
using testing::wordsOf;
using V = std::vector<Word>;
constexpr Word kMax = std::numeric_limits<Word>::max();
constexpr Word kTop = Word{1} << 63;

// Words are listed least significant first, so big({0, 1}) is 2^64; a single word normalizes to
// NS, as the construction test shows.
Natural big(std::initializer_list<Word> ws) { return naturalFromBigNatRaw(words(ws)); }

// The representation: NS with its word, or NB with its words.
V repr(const Natural& x) { return x.isNS() ? V{x.word()} : wordsOf(x.bigNat()); }

TEST(Natural, RepresentationAndConstruction) {
  // An empty array normalizes to NS, the zero value.
  EXPECT_TRUE(naturalFromBigNatRaw(WordArray()).isNS());
  EXPECT_EQ(naturalFromBigNatRaw(words({5})), NS(5));
  BigNatRaw two = words({1, 2});
  Natural n = naturalFromBigNatRaw(two);
  ASSERT_TRUE(n.isNB());
  // An NB made from an array keeps that same array, and converting back returns it again.
  EXPECT_TRUE(n.bigNat().sameArray(two));
  EXPECT_TRUE(naturalToBigNatRaw(n).sameArray(two));

  // The first argument is the high word: (1, 0) gives 2^64, and (0, kMax) still fits NS.
  EXPECT_EQ(naturalFromWord2Raw(0, 0), naturalZero());
  EXPECT_TRUE(naturalFromWord2Raw(0, kMax).isNS());
  EXPECT_EQ(repr(naturalFromWord2Raw(1, 0)), (V{0, 1}));
  // Word lists are read most significant first, and leading zero words are dropped.
  const std::array<Word, 3> list{0, 0, 7};
  EXPECT_EQ(naturalFromWordList(list), NS(7));
  const std::array<Word, 2> list2{1, 0};
  EXPECT_EQ(repr(naturalFromWordList(list2)), (V{0, 1}));

  EXPECT_TRUE(naturalCheckRaw(NS(0)));
  EXPECT_TRUE(naturalCheckRaw(NS(kMax)));
  // Valid NB values need at least two words and a nonzero top word; a one-word NB or a zero top
  // word fails the check.
  EXPECT_FALSE(naturalCheckRaw(NB(words({5}))));
  EXPECT_FALSE(naturalCheckRaw(NB(words({5, 0}))));
  EXPECT_TRUE(naturalCheckRaw(NB(words({5, 1}))));
}

TEST(Natural, ConversionsAndOrdering) {
  Natural x = big({3, 1});
  // naturalToWord keeps the low word, while the clamping form saturates at kMax and the Maybe form
  // gives nullopt.
  EXPECT_EQ(naturalToWord(x), 3u);
  EXPECT_EQ(naturalToWordClamp(x), kMax);
  EXPECT_EQ(naturalToWordMaybeRaw(x), std::nullopt);
  EXPECT_EQ(naturalToWordMaybeRaw(NS(kMax)), kMax);
  EXPECT_EQ(naturalCompare(NS(0), x), std::strong_ordering::less);
  EXPECT_EQ(naturalCompare(big({3, 1}), x), std::strong_ordering::equal);
  Natural a = big({4, 4});
  Natural b = big({4, 4});
  // With equal values, max returns its second argument and min its first.
  EXPECT_TRUE(karnix::max(a, b).bigNat().sameArray(b.bigNat()));
  EXPECT_TRUE(karnix::min(a, b).bigNat().sameArray(a.bigNat()));
  std::ostringstream out;
  out << big({0, 1}) << " " << NS(42);
  EXPECT_EQ(out.str(), "18446744073709551616 42");
  EXPECT_EQ(std::hash<Natural>()(big({4, 4})), std::hash<Natural>()(a));
}

TEST(Natural, Bytes) {
  struct Case {
    Natural value;
    std::vector<std::uint8_t> be;
  };
  // Zero writes no bytes; 2^64 needs nine, a one followed by eight zeros.
  for (const Case& c : {Case{NS(0), {}}, Case{NS(0x0102), {1, 2}}, Case{big({0, 1}), {1, 0, 0, 0, 0, 0, 0, 0, 0}}}) {
    std::vector<std::uint8_t> out(c.be.size());
    EXPECT_EQ(naturalToAddrRaw(c.value, out, true), c.be.size());
    EXPECT_EQ(out, c.be);
    // With the flag false the same bytes come out least significant first.
    EXPECT_EQ(naturalToAddrRaw(c.value, out, false), c.be.size());
    EXPECT_EQ(std::vector<std::uint8_t>(out.rbegin(), out.rend()), c.be);
  }
  // The destination is checked for room instead of being overrun.
  std::array<std::uint8_t, 8> small{};
  EXPECT_THROW(naturalToAddrRaw(big({0, 1}), small, true), std::length_error);
  // Two bytes at offset 7 need nine bytes of room in an array of eight; offset 6 fits exactly.
  EXPECT_THROW(naturalToMutableByteArrayRaw(NS(0x0102), small, 7, false), std::length_error);
  EXPECT_EQ(naturalToMutableByteArrayRaw(NS(0x0102), small, 6, false), 2u);

  const std::array<std::uint8_t, 3> five{0, 0, 5};
  EXPECT_EQ(naturalFromAddrRaw(3, five.data(), true), NS(5));
  const std::array<std::uint8_t, 9> nine{1, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(naturalFromByteArrayRaw(9, nine, 0, true).isNB());
  // A count of zero reads no bytes and gives zero.
  EXPECT_EQ(naturalFromAddrRaw(0, nine.data(), true), naturalZero());
}

TEST(Natural, Doubles) {
  // The second argument scales by a power of two: 1 * 2^-1 is 0.5.
  EXPECT_EQ(naturalEncodeDoubleRaw(NS(1), 0), 1.0);
  EXPECT_EQ(naturalEncodeDoubleRaw(NS(1), -1), 0.5);
  // Doubles near 2^63 lie 2048 apart, so 2^63 + 1025 rounds up to 2^63 + 2048.
  EXPECT_EQ(naturalEncodeDoubleRaw(NS(kTop + 1025), 0), 9223372036854777856.0);   // nearest
  // GMP truncates; the native sum of the words rounds to nearest.
  EXPECT_EQ(naturalEncodeDoubleRaw(big({4095, 1}), 0),
            backendName() == "gmp" ? 18446744073709551616.0 : 18446744073709555712.0);
  EXPECT_EQ(naturalEncodeFloatRaw(NS(kMax), 0), 18446744073709551616.0f);
  EXPECT_EQ(naturalFromDouble(18446744073709551616.0), big({0, 1}));
  // The fractional part is dropped, and a negative input raises domain_error.
  EXPECT_EQ(naturalFromDouble(3.9), NS(3));
  EXPECT_THROW(naturalFromDouble(-2.0), std::domain_error);
}

TEST(Natural, ArithmeticEdges) {
  EXPECT_EQ(repr(NS(kMax) + NS(1)), (V{0, 1}));
  EXPECT_EQ(NS(kMax) + NS(0), NS(kMax));
  EXPECT_EQ(naturalSub(NS(5), NS(7)), std::nullopt);
  EXPECT_THROW(naturalSubThrow(NS(5), NS(7)), platform::Underflow);
  // The unchecked form wraps within one word: 5 - 7 gives 2^64 - 2; a larger NB subtrahend gives
  // zero.
  EXPECT_EQ(naturalSubUnsafe(NS(5), NS(7)), NS(kMax - 1));
  EXPECT_EQ(naturalSubUnsafe(NS(5), big({0, 1})), naturalZero());
  // 2^64 - 1 fits one word, so the result is normalized to NS.
  Natural fromBig = naturalSubThrow(big({0, 1}), NS(1));
  EXPECT_TRUE(fromBig.isNS());
  EXPECT_EQ(fromBig, NS(kMax));

  EXPECT_EQ(repr(NS(Word{1} << 32) * NS(Word{1} << 32)), (V{0, 1}));
  Natural y = big({7, 7});
  // Multiplying by one returns the operand's own array.
  EXPECT_TRUE((NS(1) * y).bigNat().sameArray(y.bigNat()));
  EXPECT_EQ(NS(0) * y, naturalZero());
  EXPECT_EQ(naturalNegate(NS(0)), naturalZero());
  EXPECT_THROW(naturalNegate(NS(1)), platform::Underflow);
  EXPECT_EQ(naturalSignum(naturalBitRaw(70)), naturalOne());

  // Division by zero raises for one-word and multi-word dividends alike.
  for (const Natural& n : {NS(7), big({0, 0, 1})}) {
    EXPECT_THROW(n / NS(0), platform::DivideByZero);
    EXPECT_THROW(n % NS(0), platform::DivideByZero);
    EXPECT_THROW(naturalQuotRemRaw(n, NS(0)), platform::DivideByZero);
  }
  // A dividend below the divisor gives quotient zero and the dividend as remainder.
  auto [q, r] = naturalQuotRemRaw(NS(5), big({0, 1}));
  EXPECT_EQ(q, naturalZero());
  EXPECT_EQ(r, NS(5));
  // (2^64 + 1) / 2 is 2^63 remainder 1, and the quotient is normalized to NS.
  auto [q2, r2] = naturalQuotRemRaw(big({1, 1}), NS(2));
  EXPECT_TRUE(q2.isNS());
  EXPECT_EQ(q2, NS(kTop));
  EXPECT_EQ(r2, NS(1));
}

TEST(Natural, GcdLcmPowMod) {
  EXPECT_EQ(naturalGcd(NS(0), NS(0)), naturalZero());
  EXPECT_EQ(naturalGcd(NS(0), NS(12)), NS(12));
  EXPECT_EQ(naturalGcd(NS(1), naturalBitRaw(70)), naturalOne());
  EXPECT_EQ(naturalLcm(NS(0), NS(9)), naturalZero());
  // lcm(2^63, 3) = 3 * 2^63 = 2^64 + 2^63, stored as words {2^63, 1}.
  EXPECT_EQ(repr(naturalLcm(NS(kTop), NS(3))), (V{kTop, 1}));

  // A zero modulus raises even with a zero exponent; modulus one gives zero even for 0^0.
  EXPECT_THROW(naturalPowMod(NS(2), NS(3), NS(0)), platform::DivideByZero);
  EXPECT_THROW(naturalPowMod(NS(2), NS(0), NS(0)), platform::DivideByZero);
  EXPECT_EQ(naturalPowMod(NS(2), NS(0), NS(1)), naturalZero());
  EXPECT_EQ(naturalPowMod(NS(0), NS(0), NS(5)), naturalOne());
  EXPECT_EQ(naturalPowMod(NS(0), NS(3), NS(5)), naturalZero());
  // 2^10 = 1024, and 1024 mod 1000 = 24.
  EXPECT_EQ(naturalPowMod(NS(2), NS(10), NS(1000)), NS(24));
}

TEST(Natural, BitsAndShifts) {
  EXPECT_EQ(naturalAndNot(big({5, 1}), NS(1)), big({4, 1}));
  // Only bit 0 of the second operand lies within the first operand's bits, so 5 becomes 4.
  EXPECT_EQ(naturalAndNot(NS(5), big({1, 1})), NS(4));
  // 2^64 + 1 xor 1 is 2^64, which stays NB.
  EXPECT_EQ(repr(naturalXor(big({1, 1}), NS(1))), (V{0, 1}));
  EXPECT_EQ(naturalXor(big({3, 9}), big({3, 9})), naturalZero());
  EXPECT_FALSE(naturalTestBitRaw(NS(kMax), 64));
  EXPECT_EQ(naturalClearBitRaw(NS(5), 100), NS(5));
  EXPECT_EQ(repr(naturalComplementBitRaw(NS(0), 64)), (V{0, 1}));
  // Clearing the only set bit of an NB gives zero.
  EXPECT_EQ(naturalClearBitRaw(big({0, 1}), 64), naturalZero());

  EXPECT_EQ(naturalShiftLRaw(NS(1), 63), NS(kTop));
  EXPECT_EQ(repr(naturalShiftLRaw(NS(1), 64)), (V{0, 1}));
  EXPECT_EQ(naturalShiftLRaw(NS(0), 1000), naturalZero());
  EXPECT_EQ(naturalShiftRRaw(NS(kMax), 64), naturalZero());
  EXPECT_EQ(naturalShiftRRaw(big({0, 1}), 1), NS(kTop));

  EXPECT_EQ(naturalLog2Raw(NS(1)), 0u);
  EXPECT_EQ(naturalLog2Raw(NS(kMax)), 63u);
  EXPECT_EQ(naturalLog2Raw(big({0, 1})), 64u);
  // Zero has no floor logarithm, so log2 returns kMax.
  EXPECT_EQ(naturalLog2Raw(NS(0)), kMax);
  EXPECT_EQ(naturalLogBaseWordRaw(10, NS(999)), 2u);
  EXPECT_EQ(naturalLogBaseWordRaw(10, NS(1000)), 3u);
  // A base of one raises Overflow; a base above the value gives 0.
  EXPECT_THROW(naturalLogBaseWordRaw(1, NS(1000)), platform::Overflow);
  EXPECT_EQ(naturalLogBaseRaw(big({0, 1}), NS(kMax)), 0u);
  EXPECT_EQ(naturalSizeInBaseRaw(256, NS(0)), 0u);
  EXPECT_EQ(naturalSizeInBaseRaw(256, NS(255)), 1u);
  EXPECT_EQ(naturalSizeInBaseRaw(256, NS(256)), 2u);
  // Base one is accepted for zero, which has no digits, but raises for any other value.
  EXPECT_EQ(naturalSizeInBaseRaw(1, NS(0)), 0u);
  EXPECT_THROW(naturalSizeInBaseRaw(1, NS(3)), platform::Overflow);

  // The result is the exponent of the power of two; zero and non-powers give nullopt.
  EXPECT_EQ(naturalIsPowerOf2Raw(NS(0)), std::nullopt);
  EXPECT_EQ(naturalIsPowerOf2Raw(NS(1)), 0u);
  EXPECT_EQ(naturalIsPowerOf2Raw(big({0, 1})), 64u);
  EXPECT_EQ(naturalPopCountRaw(big({1, 1})), 2u);

  // Negative counts and indexes are refused rather than taken as counts near 2^64.
  EXPECT_THROW(NS(1) << -1, std::invalid_argument);
  EXPECT_THROW(NS(1) >> -5, std::invalid_argument);
  EXPECT_THROW(naturalTestBit(NS(1), -1), std::invalid_argument);
  EXPECT_THROW(naturalSetBit(NS(1), -64), std::invalid_argument);
}

}  // namespace
}  // namespace karnix
