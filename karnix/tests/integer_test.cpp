/*
 * Checks Integer at hand-picked edges, mostly around 2^63 and 2^64, where a result moves between
 * the single-Int kind IS and the word-array kinds IP and IN. Each result is compared through Repr,
 * so it must have the right value and also the expected kind and words. The tests cover
 * normalisers and validity, conversions, ordering and show, negation, the four arithmetic
 * operations, gcd and modular arithmetic, two's-complement bit operations, logarithms, byte and
 * float conversion, and magnitude sharing across threads.
 */
#include "karnix/integer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <thread>
#include <vector>

#include "platform/arith_error.hpp"
#include "test_support.hpp"

namespace karnix {
namespace {

using testing::words;
using testing::wordsOf;
using V = std::vector<Word>;
using K = Integer::Kind;
// 2^63 is the first magnitude above INT64_MAX, and as a negative magnitude it is INT64_MIN.
constexpr Word kTop = Word{1} << 63;
constexpr Int kMin = std::numeric_limits<Int>::min();
constexpr Int kMaxInt = std::numeric_limits<Int>::max();

// The constructor and field of a value: IS with its number, IP/IN with their words.
struct Repr {
  K kind;
  V field;
  friend bool operator==(const Repr&, const Repr&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Repr& r) {
    out << (r.kind == K::IS ? "IS" : r.kind == K::IP ? "IP" : "IN");
    for (Word w : r.field) out << " " << w;
    return out;
  }
};
// The Int of an IS value is stored as a Word, so all kinds share one vector field. For example,
// IS(-1) appears as 2^64-1.
Repr repr(const Integer& x) {
  if (x.isIS()) return {K::IS, {static_cast<Word>(x.small())}};
  return {x.kind(), wordsOf(x.magnitude())};
}
Repr is(Int v) { return {K::IS, {static_cast<Word>(v)}}; }
Repr ip(V ws) { return {K::IP, std::move(ws)}; }
Repr in(V ws) { return {K::IN, std::move(ws)}; }
// The value goes through a normaliser, so big(true, {5, 1}), which is -(2^64+5), keeps two words.
Integer big(bool negative, std::initializer_list<Word> ws) { return integerFromBigNatSignRaw(negative, words(ws)); }

// The normalisers give IS whenever the value fits an Int. Magnitude 2^63 is IP when positive but
// IS(INT64_MIN) when negative, and 2^63+1 negative is IN. integerCheckRaw rejects IP or IN values
// that would fit IS, and arrays with a zero top word.
TEST(Integer, NormalisersAndValidity) {
  EXPECT_EQ(repr(integerFromBigNatRaw(WordArray())), is(0));
  EXPECT_EQ(repr(integerFromBigNatRaw(words({kTop - 1}))), is(kMaxInt));
  EXPECT_EQ(repr(integerFromBigNatRaw(words({kTop}))), ip({kTop}));
  EXPECT_EQ(repr(integerFromBigNatNegRaw(words({1}))), is(-1));
  EXPECT_EQ(repr(integerFromBigNatNegRaw(words({kTop}))), is(kMin));
  EXPECT_EQ(repr(integerFromBigNatNegRaw(words({kTop + 1}))), in({kTop + 1}));
  EXPECT_EQ(repr(integerFromWordRaw(kTop)), ip({kTop}));
  EXPECT_EQ(repr(integerFromWordNegRaw(0)), is(0));
  EXPECT_EQ(repr(integerFromWordNegRaw(kTop)), is(kMin));
  EXPECT_EQ(repr(integerFromWordNegRaw(kTop + 1)), in({kTop + 1}));

  EXPECT_TRUE(integerCheckRaw(IP(words({kTop}))));
  EXPECT_FALSE(integerCheckRaw(IP(words({kTop - 1}))));
  EXPECT_TRUE(integerCheckRaw(IN(words({kTop + 1}))));
  EXPECT_FALSE(integerCheckRaw(IN(words({kTop}))));
  EXPECT_FALSE(integerCheckRaw(IP(words({1, 0}))));

  // The list is read most significant word first, while the field is least significant first. So
  // {0, 0, 5} gives -5 here, and {1, 0} gives 2^64.
  const std::array<Word, 3> list{0, 0, 5};
  EXPECT_EQ(repr(integerFromWordList(true, list)), is(-5));
  EXPECT_EQ(repr(integerFromWordList(false, {})), is(0));
  const std::array<Word, 2> list2{1, 0};
  EXPECT_EQ(repr(integerFromWordList(false, list2)), ip({0, 1}));
  const std::array<std::uint8_t, 9> nine{1, 0, 0, 0, 0, 0, 0, 0, 0};
  // A leading byte of 1 followed by eight zeros reads as 2^64 big-endian and as 1 little-endian. A
  // length of 0 gives 0.
  EXPECT_EQ(repr(integerFromAddrRaw(9, nine.data(), true)), ip({0, 1}));
  EXPECT_EQ(repr(integerFromAddrRaw(9, nine.data(), false)), is(1));
  EXPECT_EQ(repr(integerFromAddrRaw(0, nine.data(), false)), is(0));
}

TEST(Integer, ConversionsAndOrdering) {
  // INT64_MIN splits into a negative sign and magnitude 2^63. integerToNatural takes the
  // magnitude, the Clamp form maps negatives to zero, and the Throw form raises Underflow.
  auto [negative, m] = integerToBigNatSignRaw(IS(kMin));
  EXPECT_TRUE(negative);
  EXPECT_EQ(wordsOf(m), V{kTop});
  EXPECT_EQ(integerToNatural(IS(kMin)), NS(kTop));
  EXPECT_EQ(integerToNatural(IS(-5)), NS(5));
  EXPECT_EQ(integerToNaturalClamp(IS(-1)), naturalZero());
  EXPECT_THROW(integerToNaturalThrow(IS(-1)), platform::Underflow);
  // Conversion to a word wraps modulo 2^64. So -1 becomes all ones, 2^63 becomes INT64_MIN, and
  // -(2^64+5) becomes -5.
  EXPECT_EQ(integerToWordRaw(IS(-1)), ~Word{0});
  EXPECT_EQ(integerToIntRaw(IP(words({kTop}))), kMin);
  EXPECT_EQ(integerToIntRaw(big(true, {5, 1})), -5);

  EXPECT_LT(big(true, {kTop + 2}), big(true, {kTop + 1}));
  EXPECT_GT(IS(kMin), big(true, {kTop + 1}));
  EXPECT_LT(IS(kMaxInt), big(false, {kTop}));
  EXPECT_NE(big(false, {1, 1}), big(true, {1, 1}));
  // For equal values, max returns b's array and min returns a's.
  Integer a = big(false, {3, 3});
  Integer b = big(false, {3, 3});
  EXPECT_TRUE(karnix::max(a, b).magnitude().sameArray(b.magnitude()));
  EXPECT_TRUE(karnix::min(a, b).magnitude().sameArray(a.magnitude()));
  EXPECT_EQ(show(big(true, {0, 1})), "-18446744073709551616");
  EXPECT_EQ(show(IS(kMin)), "-9223372036854775808");
  // Negatives get parentheses at precedence 11 but not at 6. Non-negatives stay bare at 11.
  EXPECT_EQ(showsPrec(11, IS(-5)), "(-5)");
  EXPECT_EQ(showsPrec(6, IS(-5)), "-5");
  EXPECT_EQ(showsPrec(11, big(true, {0, 1})), "(-18446744073709551616)");
  EXPECT_EQ(showsPrec(11, IS(5)), "5");
}

TEST(Integer, NegationAbsoluteValueAndSign) {
  // Negating INT64_MIN needs IP{2^63}, and negating that returns to IS. abs of a positive
  // multi-word value returns its own array.
  Integer topPositive = integerNegate(IS(kMin));
  EXPECT_EQ(repr(topPositive), ip({kTop}));
  EXPECT_EQ(repr(integerNegate(topPositive)), is(kMin));
  EXPECT_EQ(repr(integerAbs(IS(kMin))), ip({kTop}));
  Integer positive = big(false, {1, 1});
  EXPECT_TRUE(integerAbs(positive).magnitude().sameArray(positive.magnitude()));
  EXPECT_EQ(integerSignumRaw(IS(0)), 0);
  EXPECT_EQ(integerSignum(big(true, {1, 1})), IS(-1));
}

TEST(Integer, AdditionAndSubtractionAcrossBoundaries) {
  struct Case {
    Integer x, y;
    Repr sum, difference;
  };
  const Integer ipTop = IP(words({kTop}));
  const Integer inTop1 = IN(words({kTop + 1}));
  for (const Case& c : {
           // These sums and differences cross between kinds. For example, INT64_MAX + 1 = 2^63
           // becomes IP, and INT64_MIN + INT64_MIN = -2^64 needs the two words {0, 1}.
           Case{IS(kMaxInt), IS(1), ip({kTop}), is(kMaxInt - 1)},
           Case{IS(kMin), IS(-1), in({kTop + 1}), is(kMin + 1)},
           Case{IS(kMin), IS(kMin), in({0, 1}), is(0)},
           Case{ipTop, IS(-1), is(kMaxInt), ip({kTop + 1})},
           Case{inTop1, IS(1), is(kMin), in({kTop + 2})},
           Case{IS(kMin), IS(1), is(kMin + 1), in({kTop + 1})},
           Case{IS(kMaxInt), IS(-1), is(kMaxInt - 1), ip({kTop})},
           Case{IS(-1), IS(kMaxInt), is(kMaxInt - 1), is(kMin)},
           Case{IS(0), ipTop, ip({kTop}), is(kMin)},
           Case{IS(0), inTop1, in({kTop + 1}), ip({kTop + 1})},
           Case{big(false, {1, 1}), big(true, {1, 1}), is(0), ip({2, 2})},
       }) {
    EXPECT_EQ(repr(c.x + c.y), c.sum) << repr(c.x) << " + " << repr(c.y);
    EXPECT_EQ(repr(c.x - c.y), c.difference) << repr(c.x) << " - " << repr(c.y);
  }
  Integer x = big(true, {4, 4});
  // Subtracting zero returns x's own array.
  EXPECT_TRUE((x - IS(0)).magnitude().sameArray(x.magnitude()));
}

TEST(Integer, MultiplicationAndDivisionEdges) {
  // 2^62·2 = 2^63 needs IP, while -2^62·2 = INT64_MIN stays IS, and 2^32·2^32 = 2^64 needs two
  // words.
  EXPECT_EQ(repr(IS(Int{1} << 62) * IS(2)), ip({kTop}));
  EXPECT_EQ(repr(IS(-(Int{1} << 62)) * IS(2)), is(kMin));
  EXPECT_EQ(repr(IS(kMin) * IS(-1)), ip({kTop}));
  EXPECT_EQ(repr(IS(Int{1} << 32) * IS(Int{1} << 32)), ip({0, 1}));
  EXPECT_EQ(repr(big(false, {0, 1}) * IS(kMin)), in({0, kTop}));

  // INT64_MIN divided by 2^63 is exactly -1. INT64_MIN divided by -1 leaves Int range, giving IP.
  // -7 quot 2 truncates to -3 with remainder -1.
  auto [q1, r1] = integerQuotRemRaw(IS(kMin), IP(words({kTop})));
  EXPECT_EQ(repr(q1), is(-1));
  EXPECT_EQ(repr(r1), is(0));
  auto [q2, r2] = integerQuotRemRaw(IS(kMin), IS(-1));
  EXPECT_EQ(repr(q2), ip({kTop}));
  EXPECT_EQ(repr(r2), is(0));
  auto [q3, r3] = integerQuotRemRaw(IS(-7), IS(2));
  EXPECT_EQ(repr(q3), is(-3));
  EXPECT_EQ(repr(r3), is(-1));

  struct Floored {
    Int n, d, q, r;
  };
  // The floored quotient rounds toward negative infinity. For example, -7 div 2 is -4 with
  // remainder 1, since -4·2 + 1 = -7.
  for (auto c : {Floored{-7, 2, -4, 1}, Floored{7, -2, -4, -1}, Floored{-7, -2, 3, -1}, Floored{0, -5, 0, 0}}) {
    auto [q, r] = divMod(IS(c.n), IS(c.d));
    EXPECT_EQ(q, IS(c.q));
    EXPECT_EQ(r, IS(c.r));
    EXPECT_EQ(div(IS(c.n), IS(c.d)), IS(c.q));
    EXPECT_EQ(mod(IS(c.n), IS(c.d)), IS(c.r));
  }
  // Every division form throws on a zero divisor, including 0/0 and a two-word numerator.
  for (const Integer& n : {IS(0), IS(7), big(true, {1, 2})}) {
    EXPECT_THROW(integerRem(n, IS(0)), platform::DivideByZero);
    EXPECT_THROW(integerMod(n, IS(0)), platform::DivideByZero);
    EXPECT_THROW(integerQuot(n, IS(0)), platform::DivideByZero);
    EXPECT_THROW(integerDiv(n, IS(0)), platform::DivideByZero);
  }
}

TEST(Integer, GcdLcmAndModular) {
  // gcd(0, 0) is 0, and a gcd involving INT64_MIN can be 2^63, which needs IP. Results of gcd and
  // lcm are non-negative.
  EXPECT_EQ(integerGcd(IS(0), IS(0)), IS(0));
  EXPECT_EQ(repr(integerGcd(IS(kMin), IS(0))), ip({kTop}));
  EXPECT_EQ(repr(integerGcd(IS(kMin), IS(kMin))), ip({kTop}));
  EXPECT_EQ(integerGcd(IS(kMin), IS(6)), IS(2));
  EXPECT_EQ(integerGcd(IS(-4), IS(-6)), IS(2));
  EXPECT_EQ(integerLcm(IS(0), IS(5)), IS(0));
  EXPECT_EQ(integerLcm(IS(-4), IS(6)), IS(12));
  EXPECT_EQ(integerLcm(IS(-1), IS(-7)), IS(7));

  struct Gcde {
    Int a, b, g, x, y;
  };
  // With zero or equal arguments the cofactors are fixed. For example, gcd(0, -5) = 5 uses y = -1,
  // since (-5)·(-1) = 5, and gcd(6, -6) = 6 uses x = 0 and y = -1.
  for (auto c : {Gcde{0, -5, 5, 0, -1}, Gcde{-4, 0, 4, -1, 0}, Gcde{6, -6, 6, 0, -1}, Gcde{0, 0, 0, 0, 0}}) {
    auto [g, x, y] = integerGcdeRaw(IS(c.a), IS(c.b));
    EXPECT_EQ(g, IS(c.g));
    EXPECT_EQ(x, IS(c.x));
    EXPECT_EQ(y, IS(c.y));
  }
  auto [g, x, y] = integerGcdeRaw(IS(240), IS(46));
  EXPECT_EQ(g, IS(2));
  EXPECT_EQ(IS(240) * x + IS(46) * y, IS(2));

  // 3·5 = 15 ≡ 1 (mod 7), and -3 ≡ 4 with 4·2 = 8 ≡ 1. There is no inverse for 0, for moduli 0 and
  // 1, or for 2 modulo 4, where the gcd is 2.
  EXPECT_EQ(integerRecipModRaw(IS(3), NS(7)), NS(5));
  EXPECT_EQ(integerRecipModRaw(IS(-3), NS(7)), NS(2));
  EXPECT_EQ(integerRecipModRaw(IS(0), NS(7)), std::nullopt);
  EXPECT_EQ(integerRecipModRaw(IS(3), NS(1)), std::nullopt);
  EXPECT_EQ(integerRecipModRaw(IS(3), NS(0)), std::nullopt);
  EXPECT_EQ(integerRecipModRaw(IS(2), NS(4)), std::nullopt);

  struct PowMod {
    Int b, e;
    Word m;
    std::optional<Natural> result;
  };
  // Modulus 0 fails, modulus 1 gives 0 even for exponent 0, and 0^0 = 1. A negative exponent needs
  // an inverse, so 3^-1 mod 7 = 5, while 0 and 2 (mod 4) fail. Also 2^10 = 1024 ≡ 24 (mod 1000),
  // and (-2)^3 = -8 ≡ 2 (mod 5).
  for (const PowMod& c : {PowMod{5, 3, 0, std::nullopt}, PowMod{5, 0, 1, NS(0)}, PowMod{0, -1, 7, std::nullopt},
                          PowMod{2, -1, 4, std::nullopt}, PowMod{3, -1, 7, NS(5)}, PowMod{2, 10, 1000, NS(24)},
                          PowMod{-2, 3, 5, NS(2)}, PowMod{0, 0, 5, NS(1)}, PowMod{0, 3, 5, NS(0)}}) {
    EXPECT_EQ(integerPowModRaw(IS(c.b), IS(c.e), NS(c.m)), c.result) << c.b << "^" << c.e << " mod " << c.m;
  }
}

TEST(Integer, ShiftsAndBitwiseEdges) {
  const Integer inTwo64 = IN(words({0, 1}));
  struct Shift {
    Integer x;
    Word n;
    Repr result;
  };
  // Shifting right floors, so -5 >> 1 = -3, and shifting far gives -1 for negatives and 0
  // otherwise, even for counts of 2^63 or 2^64-1. -(2^64+1) >> 1 = -(2^63+1), so the result stays
  // IN.
  for (const Shift& c : {Shift{IS(-5), 1, is(-3)}, Shift{IS(-1), 70, is(-1)}, Shift{IS(5), 64, is(0)},
                         Shift{IS(5), kTop, is(0)}, Shift{IS(-5), ~Word{0}, is(-1)},
                         Shift{IP(words({0, 1})), 1, ip({kTop})}, Shift{IP(words({0, 1})), 2, is(Int{1} << 62)},
                         Shift{inTwo64, 1, is(kMin)}, Shift{IN(words({1, 1})), 1, in({kTop + 1})},
                         Shift{inTwo64, 128, is(-1)}}) {
    EXPECT_EQ(repr(integerShiftRRaw(c.x, c.n)), c.result) << repr(c.x) << " >> " << c.n;
  }
  // 3 << 62 = 2^63 + 2^62 exceeds Int and needs IP, while -1 << 63 is exactly INT64_MIN.
  EXPECT_EQ(repr(IS(-1) << 63), is(kMin));
  EXPECT_EQ(repr(IS(-1) << 64), in({0, 1}));
  EXPECT_EQ(repr(IS(3) << 62), ip({kTop + (Word{1} << 62)}));

  EXPECT_EQ(IS(1) | IS(2), IS(3));
  // -2^64 has a low word of zero, so OR with 1 gives -(2^64-1). -2 already has every high bit set,
  // so OR with it stays -2. The low word of -(2^64+1) is all ones, so AND with 255 gives 255.
  EXPECT_EQ(repr(IS(1) | inTwo64), in({~Word{0}}));
  EXPECT_EQ(repr(IS(-2) | inTwo64), is(-2));
  EXPECT_EQ(repr(IS(255) & inTwo64), is(0));
  EXPECT_EQ(repr(IS(255) & IN(words({1, 1}))), is(255));
  EXPECT_EQ(repr(inTwo64 & inTwo64), in({0, 1}));
  // The complement is -x-1, so ~2^63 = -(2^63+1). 5 ^ -3 = -8, and -2^64 ^ -1 = 2^64-1.
  EXPECT_EQ(repr(integerComplement(IP(words({kTop})))), in({kTop + 1}));
  EXPECT_EQ(repr(integerComplement(IN(words({kTop + 1})))), ip({kTop}));
  EXPECT_EQ(IS(5) ^ IS(-3), IS(-8));
  EXPECT_EQ(repr(integerXor(IN(words({0, 1})), IS(-1))), ip({~Word{0}}));

  // Bits are read as infinite two's complement. -2^64 has bit 0 clear and bits from 64 up set, and
  // -2 has bit 1000 set.
  EXPECT_TRUE(integerTestBitRaw(inTwo64, 64));
  EXPECT_TRUE(integerTestBitRaw(inTwo64, 65));
  EXPECT_FALSE(integerTestBitRaw(inTwo64, 0));
  EXPECT_FALSE(integerTestBitRaw(IS(-2), 0));
  EXPECT_TRUE(integerTestBitRaw(IS(-2), 1000));
  // This is the magnitude's popcount, negated: INT64_MIN has magnitude 2^63, so its count is -1.
  EXPECT_EQ(integerPopCountRaw(IS(-1)), -1);
  EXPECT_EQ(integerPopCountRaw(IS(kMin)), -1);
  EXPECT_EQ(integerPopCountRaw(IS(-255)), -8);
  EXPECT_EQ(repr(integerBitRaw(62)), is(Int{1} << 62));
  // 2^63 is the first single bit that needs IP.
  EXPECT_EQ(repr(integerBitRaw(63)), ip({kTop}));

  // Negative counts and indexes are refused rather than taken as counts near 2^64.
  EXPECT_THROW(IS(1) << -1, std::invalid_argument);
  EXPECT_THROW(IS(-1) >> -1, std::invalid_argument);
  EXPECT_THROW(integerTestBit(IS(1), -3), std::invalid_argument);
  EXPECT_THROW(integerBit(-1), std::invalid_argument);
}

TEST(Integer, LogarithmsDigitsBytesAndFloats) {
  // Negative values have a log2 of 0. integerIsPowerOf2Raw returns the exponent, which is 0 for 1,
  // and nothing for negatives. Base 1 throws Overflow, and the digit count of a negative counts
  // its magnitude.
  EXPECT_EQ(integerLog2Raw(IP(words({kTop}))), 63u);
  EXPECT_EQ(integerLog2Raw(IS(-8)), 0u);
  EXPECT_EQ(integerIsPowerOf2Raw(IS(1)), 0u);
  EXPECT_EQ(integerIsPowerOf2Raw(IS(-4)), std::nullopt);
  EXPECT_EQ(integerLogBaseWordRaw(10, IS(1000)), 3u);
  EXPECT_EQ(integerLogBaseWordRaw(0, IS(-5)), 0u);
  EXPECT_THROW(integerLogBaseWordRaw(1, IS(5)), platform::Overflow);
  EXPECT_EQ(integerLogBaseRaw(IS(-10), IS(1000)), 3u);
  EXPECT_EQ(integerSizeInBaseRaw(10, IS(-999)), 3u);
  EXPECT_EQ(integerSizeInBaseRaw(1, IS(0)), 0u);

  std::array<std::uint8_t, 2> out{};
  // Only the magnitude is written: 258 = 0x0102, as {1, 2} big-endian and {2, 1} little-endian.
  // 0x10000 needs three bytes, which the two-byte buffer cannot hold.
  EXPECT_EQ(integerToAddrRaw(IS(-258), out, true), 2u);
  EXPECT_EQ(out, (std::array<std::uint8_t, 2>{1, 2}));
  EXPECT_EQ(integerToAddrRaw(IS(258), out, false), 2u);
  EXPECT_EQ(out, (std::array<std::uint8_t, 2>{2, 1}));
  EXPECT_EQ(integerToAddrRaw(IS(0), std::span<std::uint8_t>(), false), 0u);
  EXPECT_THROW(integerToAddrRaw(IS(0x10000), out, true), std::length_error);
  EXPECT_THROW(integerToMutableByteArrayRaw(IS(1), out, 2, true), std::length_error);

  Integer x = IS((Int{1} << 54) + (Int{1} << 30) + 1);
  // 2^54 + 2^30 + 1 rounds to 2^54 + 2^30 as a double. That leaves 2^30 exactly halfway between
  // floats, and the tie goes to 2^54.
  EXPECT_EQ(integerEncodeFloatRaw(x, 0), 18014398509481984.0f);  // rounded to double first
  // -2^64 · 2^-64 = -1.
  EXPECT_EQ(integerEncodeDoubleRaw(big(true, {0, 1}), -64), -1.0);
  auto [mantissa, exponent] = integerDecodeDoubleRaw(-0.75);
  EXPECT_EQ(integerEncodeDoubleRaw(mantissa, exponent), -0.75);
  // -1e19 converts exactly, and since 10^19 exceeds 2^63 the result is IN.
  EXPECT_EQ(integerFromDouble(-1e19), integerNegate(integerFromWordRaw(10000000000000000000u)));
}

TEST(Integer, ValuesAreSharedAcrossThreads) {
  // Operations that return an argument share its magnitude, so the threads below keep
  // taking and dropping references to the same arrays.
  const Integer x = big(true, {1, 2, 3});
  std::vector<std::thread> threads;
  // Each thread counts only into its own slot, so no two threads write the same counter.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Multiplying by 1 and adding 0 must hand back x's own array, while 3x - x - x builds an
        // equal value in fresh arrays.
        Integer same = (x * IS(1)) + IS(0);
        Integer y = x * IS(3) - x - x;
        if (!(y == same) || !same.magnitude().sameArray(x.magnitude())) ++mismatches[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace karnix
