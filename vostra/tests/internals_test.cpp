/*
 * Tests vostra's internals against karnix and against worked values. A table-driven test feeds
 * seeded random operands to each forwarder and to its karnix operation, then compares the results
 * as text. Further tests cover how the Integer forms are built and matched, modular results that
 * fall back to 0, the call stack carried by an underflow, word, bit and digit-count helpers, and
 * byte import and export in both orders.
 */
#include "vostra/internals.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace vostra {
namespace {

using karnix::testing::RandomNumbers;

// A result of any forwarder as text, so one table can hold them all.
std::string str(const BigNat& b) {
  // Each word is printed, lowest first, followed by a space, all inside brackets. Two magnitudes
  // print alike only when their words match.
  std::ostringstream out;
  out << "[";
  for (Word w : b.unBigNat.words()) out << w << " ";
  out << "]";
  return out.str();
}
std::string str(const BigNatRaw& b) { return str(BigNat{b}); }
// A trailing "!" marks an integer outside normal form, so a forwarder that returns a non-normal
// value differs visibly from one that returns a normal one.
std::string str(const Integer& x) { return show(x) + (isValidIntegerRaw(x) ? "" : "!"); }
std::string str(Word w) { return std::to_string(w); }
std::string str(Int i) { return std::to_string(i) + "i"; }
std::string str(bool b) { return b ? "true" : "false"; }
// Any ordering prints as LT, GT or EQ, so orderings compare as text like the other results.
std::string str(std::strong_ordering o) { return o < 0 ? "LT" : o > 0 ? "GT" : "EQ"; }
template <class A, class B>
std::string str(const std::pair<A, B>& p) {
  return "(" + str(p.first) + ", " + str(p.second) + ")";
}

// Operands: two magnitudes (b never zero), a non-zero word, a small count, two integers.
struct Operands {
  BigNat a, b;
  Word w;
  Int k;
  Integer x, y;
};

// The name labels failures. Each of the two callables turns the same operands into text, one by
// calling vostra and one by calling karnix.
struct Forwarder {
  const char* name;
  std::function<std::string(const Operands&)> vostra, karnix;
};

// For each of 60 random operand sets, every table row must give identical text from both sides.
TEST(Vostra, ForwardersGiveWhatTheirKarnixOperationGives) {
  namespace k = karnix;
  using O = const Operands&;
  // Some rows compare against a composed karnix call: sqrInteger against x*x, and eqBigNat also
  // checks that a equals itself. sizeInBaseInteger uses base w % 60 + 2, which lies in 2..61,
  // because a base below 2 raises.
  const Forwarder table[] = {
      {"isValidInteger#", [](O o) { return str(isValidIntegerRaw(o.x)); },
       [](O o) { return str(k::integerCheckRaw(o.x)); }},
      {"gcdInteger", [](O o) { return str(gcdInteger(o.x, o.y)); }, [](O o) { return str(k::integerGcd(o.x, o.y)); }},
      {"lcmInteger", [](O o) { return str(lcmInteger(o.x, o.y)); }, [](O o) { return str(k::integerLcm(o.x, o.y)); }},
      {"sqrInteger", [](O o) { return str(sqrInteger(o.x)); }, [](O o) { return str(k::integerMul(o.x, o.x)); }},
      {"wordToNegInteger", [](O o) { return str(wordToNegInteger(o.w)); },
       [](O o) { return str(k::integerFromWordNegRaw(o.w)); }},
      {"bigNatToInteger", [](O o) { return str(bigNatToInteger(o.a)); },
       [](O o) { return str(k::integerFromBigNatRaw(o.a.unBigNat)); }},
      {"bigNatToNegInteger", [](O o) { return str(bigNatToNegInteger(o.a)); },
       [](O o) { return str(k::integerFromBigNatNegRaw(o.a.unBigNat)); }},
      {"sizeInBaseInteger", [](O o) { return str(sizeInBaseInteger(o.x, o.w % 60 + 2)); },
       [](O o) { return str(k::integerSizeInBaseRaw(o.w % 60 + 2, o.x)); }},
      {"isValidBigNat#", [](O o) { return str(isValidBigNatRaw(o.a)); },
       [](O o) { return str(k::bigNatCheckRaw(o.a.unBigNat)); }},
      {"plusBigNat", [](O o) { return str(plusBigNat(o.a, o.b)); },
       [](O o) { return str(k::bigNatAdd(o.a.unBigNat, o.b.unBigNat)); }},
      {"plusBigNatWord", [](O o) { return str(plusBigNatWord(o.a, o.w)); },
       [](O o) { return str(k::bigNatAddWordRaw(o.a.unBigNat, o.w)); }},
      {"timesBigNat", [](O o) { return str(timesBigNat(o.a, o.b)); },
       [](O o) { return str(k::bigNatMul(o.a.unBigNat, o.b.unBigNat)); }},
      {"timesBigNatWord", [](O o) { return str(timesBigNatWord(o.a, o.w)); },
       [](O o) { return str(k::bigNatMulWordRaw(o.a.unBigNat, o.w)); }},
      {"sqrBigNat", [](O o) { return str(sqrBigNat(o.a)); },
       [](O o) { return str(k::bigNatMul(o.a.unBigNat, o.a.unBigNat)); }},
      {"quotRemBigNat", [](O o) { return str(quotRemBigNat(o.a, o.b)); },
       [](O o) { return str(k::bigNatQuotRemRaw(o.a.unBigNat, o.b.unBigNat)); }},
      {"quotRemBigNatWord", [](O o) { return str(quotRemBigNatWord(o.a, o.w)); },
       [](O o) { return str(k::bigNatQuotRemWordRaw(o.a.unBigNat, o.w)); }},
      {"quotBigNat", [](O o) { return str(quotBigNat(o.a, o.b)); },
       [](O o) { return str(k::bigNatQuot(o.a.unBigNat, o.b.unBigNat)); }},
      {"quotBigNatWord", [](O o) { return str(quotBigNatWord(o.a, o.w)); },
       [](O o) { return str(k::bigNatQuotWordRaw(o.a.unBigNat, o.w)); }},
      {"remBigNat", [](O o) { return str(remBigNat(o.a, o.b)); },
       [](O o) { return str(k::bigNatRem(o.a.unBigNat, o.b.unBigNat)); }},
      {"remBigNatWord", [](O o) { return str(remBigNatWord(o.a, o.w)); },
       [](O o) { return str(k::bigNatRemWordRaw(o.a.unBigNat, o.w)); }},
      {"gcdBigNat", [](O o) { return str(gcdBigNat(o.a, o.b)); },
       [](O o) { return str(k::bigNatGcd(o.a.unBigNat, o.b.unBigNat)); }},
      {"gcdBigNatWord", [](O o) { return str(gcdBigNatWord(o.b, o.w)); },
       [](O o) { return str(k::bigNatGcdWordRaw(o.b.unBigNat, o.w)); }},
      {"shiftLBigNat", [](O o) { return str(shiftLBigNat(o.a, o.k)); },
       [](O o) { return str(k::bigNatShiftLRaw(o.a.unBigNat, static_cast<Word>(o.k))); }},
      {"shiftRBigNat", [](O o) { return str(shiftRBigNat(o.a, o.k)); },
       [](O o) { return str(k::bigNatShiftRRaw(o.a.unBigNat, static_cast<Word>(o.k))); }},
      {"setBitBigNat", [](O o) { return str(setBitBigNat(o.a, o.k)); },
       [](O o) { return str(k::bigNatSetBitRaw(o.a.unBigNat, static_cast<Word>(o.k))); }},
      {"clearBitBigNat", [](O o) { return str(clearBitBigNat(o.a, o.k)); },
       [](O o) { return str(k::bigNatClearBitRaw(o.a.unBigNat, static_cast<Word>(o.k))); }},
      {"complementBitBigNat", [](O o) { return str(complementBitBigNat(o.a, o.k)); },
       [](O o) { return str(k::bigNatComplementBitRaw(o.a.unBigNat, static_cast<Word>(o.k))); }},
      {"bitBigNat", [](O o) { return str(bitBigNat(o.k)); },
       [](O o) { return str(k::bigNatBitRaw(static_cast<Word>(o.k))); }},
      {"andBigNat", [](O o) { return str(andBigNat(o.a, o.b)); },
       [](O o) { return str(k::bigNatAnd(o.a.unBigNat, o.b.unBigNat)); }},
      {"orBigNat", [](O o) { return str(orBigNat(o.a, o.b)); },
       [](O o) { return str(k::bigNatOr(o.a.unBigNat, o.b.unBigNat)); }},
      {"xorBigNat", [](O o) { return str(xorBigNat(o.a, o.b)); },
       [](O o) { return str(k::bigNatXor(o.a.unBigNat, o.b.unBigNat)); }},
      {"isZeroBigNat", [](O o) { return str(isZeroBigNat(o.a)); },
       [](O o) { return str(k::bigNatIsZeroRaw(o.a.unBigNat)); }},
      {"compareBigNat", [](O o) { return str(compareBigNat(o.a, o.b)); },
       [](O o) { return str(k::bigNatCompare(o.a.unBigNat, o.b.unBigNat)); }},
      {"compareBigNatWord", [](O o) { return str(compareBigNatWord(o.a, o.w)); },
       [](O o) { return str(k::bigNatCompareWordRaw(o.a.unBigNat, o.w)); }},
      {"eqBigNat", [](O o) { return str(eqBigNat(o.a, o.b)) + str(eqBigNatRaw(o.a, o.a)); },
       [](O o) { return str(k::bigNatEqRaw(o.a.unBigNat, o.b.unBigNat)) + str(true); }},
      {"eqBigNatWord#", [](O o) { return str(eqBigNatWordRaw(o.a, o.w)); },
       [](O o) { return str(k::bigNatEqWordRaw(o.a.unBigNat, o.w)); }},
      {"gtBigNatWord#", [](O o) { return str(gtBigNatWordRaw(o.a, o.w)); },
       [](O o) { return str(k::bigNatGtWordRaw(o.a.unBigNat, o.w)); }},
      {"wordToBigNat", [](O o) { return str(wordToBigNat(o.w)); }, [](O o) { return str(k::bigNatFromWordRaw(o.w)); }},
      {"wordToBigNat2", [](O o) { return str(wordToBigNat2(o.w, o.b.unBigNat[0])); },
       [](O o) { return str(k::bigNatFromWord2Raw(o.w, o.b.unBigNat[0])); }},
      {"bigNatToInt", [](O o) { return str(bigNatToInt(o.a)); }, [](O o) { return str(k::bigNatToIntRaw(o.a.unBigNat)); }},
      {"bigNatToWord", [](O o) { return str(bigNatToWord(o.a)); },
       [](O o) { return str(k::bigNatToWordRaw(o.a.unBigNat)); }},
      {"byteArrayToBigNat#", [](O o) { return str(byteArrayToBigNatRaw(o.b.unBigNat, o.b.unBigNat.size() / 2)); },
       [](O o) { return str(k::bigNatFromWordArrayRaw(o.b.unBigNat, o.b.unBigNat.size() / 2)); }},
  };
  // The fixed seed makes a failing case repeat on every run.
  RandomNumbers rnd(9101);
  for (int i = 0; i < 60; ++i) {
    // The +1 keeps w away from 0 for the word divisions. k below 300 keeps shifts and bit indices
    // small.
    Operands o{BigNat{rnd.magnitude()}, BigNat{rnd.magnitude()}, rnd.below(~Word{0}) + 1,
               static_cast<Int>(rnd.below(300)), rnd.integer(), rnd.integer()};
    // A random magnitude may be zero. b is divided by and b.unBigNat[0] is read, so a zero b is
    // replaced with 7.
    if (o.b.unBigNat.empty()) o.b = wordToBigNat(7);
    // The message names the row and the case number of any mismatch.
    for (const Forwarder& f : table) EXPECT_EQ(f.vostra(o), f.karnix(o)) << f.name << " case " << i;
  }
}

// Builders store exactly the form they are given. matchInteger hands back the same payload.
TEST(Vostra, BuildersKeepTheFormAndMatchYieldsItsPayload) {
  EXPECT_EQ(show(SRaw(-5)), "-5");
  // A one-word value matches SForm, and its payload keeps the sign.
  EXPECT_EQ(std::get<SForm>(matchInteger(SRaw(-5))).value, -5);

  BigNat big = wordToBigNat2(1, 0);  // 2^64
  // JpRaw and JnRaw build the big forms directly, without checking the magnitude.
  Integer p = JpRaw(big), n = JnRaw(big);
  EXPECT_TRUE(isValidIntegerRaw(p));
  // The negative big form of 2^64 prints with its sign.
  EXPECT_EQ(show(n), "-18446744073709551616");
  ASSERT_TRUE(std::holds_alternative<JpForm>(matchInteger(p)));
  EXPECT_EQ(std::get<JpForm>(matchInteger(p)).magnitude, big);
  ASSERT_TRUE(std::holds_alternative<JnForm>(matchInteger(n)));
  EXPECT_EQ(std::get<JnForm>(matchInteger(n)).magnitude, big);
  // A big integer never matches the one-word form.
  EXPECT_FALSE(std::holds_alternative<SForm>(matchInteger(karnix::integerFromWordRaw(~Word{0}))));

  // No normalisation: small magnitudes give values outside normal form, reported as such.
  EXPECT_FALSE(isValidIntegerRaw(JpRaw(wordToBigNat(5))));
  // -2^63 fits in a 64-bit signed Int, so its big negative form is not normal. 2^63 + 1 no longer
  // fits, so its big negative form is.
  EXPECT_FALSE(isValidIntegerRaw(JnRaw(wordToBigNat(Word{1} << 63))));
  EXPECT_TRUE(isValidIntegerRaw(JnRaw(wordToBigNat((Word{1} << 63) + 1))));
  // Even a non-normal big form matches as JpForm and returns its magnitude unchanged.
  EXPECT_EQ(std::get<JpForm>(matchInteger(JpRaw(wordToBigNat(5)))).magnitude, wordToBigNat(5));
}

TEST(Vostra, ModularOperationsGiveZeroWithoutAResult) {
  // Wraps a plain Int as an Integer to keep the case table short.
  auto I = [](Int v) { return Integer(v); };
  struct Case {
    Integer got, want;
  };
  const Case cases[] = {
      {powModInteger(I(2), I(10), I(-1000)), I(24)},  // the modulus's sign is ignored
      {powModInteger(I(2), I(10), I(1000)), I(24)},
      {powModInteger(I(3), I(-1), I(7)), I(5)},  // a negative exponent inverts the base
      {powModInteger(I(2), I(-1), I(4)), I(0)},  // ... and 2 has no inverse modulo 4
      {powModInteger(I(2), I(3), I(0)), I(0)},
      {recipModInteger(I(3), I(7)), I(5)},
      {recipModInteger(I(3), I(-7)), I(5)},
      {recipModInteger(I(2), I(4)), I(0)},
      {recipModInteger(I(3), I(1)), I(0)},
      {recipModInteger(I(0), I(7)), I(0)},
  };
  // The case index in the message shows which row failed.
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;

  // Beyond one word: 2^64 + 1 is invertible modulo 2^65 + 3.
  Integer m = Integer(3) + (Integer(1) << 65), x = Integer(1) + (Integer(1) << 64);
  // The inverse is not compared with a fixed number. Instead it is checked by multiplying back: x
  // * r mod m must be 1.
  Integer r = recipModInteger(x, m);
  EXPECT_EQ(karnix::integerMod(x * r, m), Integer(1));

  // g is gcd(240, 46) = 2, and s is the coefficient of 240.
  auto [g, s] = gcdExtInteger(I(240), I(46));
  EXPECT_EQ(g, I(2));
  EXPECT_EQ(s, I(-9));  // 240 * -9 + 46 * 47 = 2
}

TEST(Vostra, SubtractionUnderflowCarriesItsCallStack) {
  // Subtracting equal values gives the shared zero magnitude.
  EXPECT_EQ(minusBigNat(oneBigNat(), oneBigNat()), zeroBigNat());
  // The borrow crosses a word: 2^64 - 1 is a single all-ones word.
  EXPECT_EQ(minusBigNat(wordToBigNat2(1, 0), oneBigNat()), wordToBigNat(~Word{0}));
  // Subtracting zero, and subtracting the whole value, are both in range.
  EXPECT_EQ(minusBigNatWord(wordToBigNat(9), 0), wordToBigNat(9));
  EXPECT_EQ(minusBigNatWord(wordToBigNat(9), 9), zeroBigNat());

  // Runs a raising lambda, checks the exception text and returns its call stack. If nothing is
  // raised, the test records a failure and returns an empty stack, so the comparison that follows
  // fails too.
  auto stackOf = [](auto&& raise) -> CallStack {
    try {
      raise();
    } catch (const Underflow& e) {
      EXPECT_STREQ(e.what(), "arithmetic underflow");
      return e.callStack();
    }
    ADD_FAILURE() << "no underflow";
    return {};
  };
  // The expected one-entry stack, using the same module, file and column span as throwUnderflow.
  auto entry = [](int line) { return CallStack{{"throw", {kPackage, kModule, kSourceFile, line, 23, line, 28}}}; };
  // 247 and 253 are the numbers minusBigNat and minusBigNatWord pass to throwUnderflow.
  EXPECT_EQ(stackOf([] { minusBigNat(oneBigNat(), wordToBigNat(2)); }), entry(247));
  EXPECT_EQ(stackOf([] { minusBigNatWord(zeroBigNat(), 1); }), entry(253));
  EXPECT_EQ(std::string(kModule), "Orvek.Vostra.Internals");
  // Caught under karnix's name as well.
  EXPECT_THROW(minusBigNat(zeroBigNat(), oneBigNat()), karnix::Underflow);
}

TEST(Vostra, WordsBitsAndSizes) {
  // The first argument is the high word and the second is the low word.
  BigNat twoWords = wordToBigNat2(0x8000000000000001, 0x10);
  EXPECT_EQ(sizeofBigNatRaw(twoWords), 2);
  EXPECT_EQ(sizeofBigNatRaw(zeroBigNat()), 0);
  // Word 1 holds the first argument, which shows that words are stored lowest first.
  EXPECT_EQ(indexBigNatRaw(twoWords, 1), 0x8000000000000001u);
  EXPECT_THROW(indexBigNatRaw(twoWords, 2), std::out_of_range);
  EXPECT_THROW(indexBigNatRaw(twoWords, -1), std::out_of_range);

  struct Bit {
    Int index;
    bool set;
  };
  // 4 is a set bit of the low word 0x10, and 5 is not. 64 is the low bit of the high word and 127
  // is its top bit. 128 and beyond are past the stored words. -1 and INT64_MIN cast to huge word
  // indices, so they read as false.
  for (Bit b : {Bit{4, true}, Bit{5, false}, Bit{64, true}, Bit{127, true}, Bit{128, false}, Bit{100000, false},
                Bit{-1, false}, Bit{INT64_MIN, false}}) {
    EXPECT_EQ(testBitBigNat(twoWords, b.index), b.set) << b.index;
  }
  EXPECT_FALSE(testBitBigNat(zeroBigNat(), 0));

  EXPECT_TRUE(eqBigNatWord(zeroBigNat(), 0));
  EXPECT_FALSE(eqBigNatWord(oneBigNat(), 0));
  EXPECT_TRUE(eqBigNatWord(oneBigNat(), 1));
  // The low word equals 0x10, but a second word is present.
  EXPECT_FALSE(eqBigNatWord(twoWords, 0x10));

  EXPECT_EQ(popCountBigNat(zeroBigNat()), 0);
  EXPECT_EQ(popCountBigNat(wordToBigNat(~Word{0})), 64);
  // One bit in 0x10 plus two in the high word makes 3.
  EXPECT_EQ(popCountBigNat(twoWords), 3);

  // Both cases expect 0 when either side is zero.
  EXPECT_EQ(gcdBigNatWord(zeroBigNat(), 6), 0u);
  EXPECT_EQ(gcdBigNatWord(wordToBigNat(6), 0), 0u);
  // twoWords is even, so 2 divides both it and 6.
  EXPECT_EQ(gcdBigNatWord(twoWords, 6), 2u);

  EXPECT_EQ(sizeInBaseWordRaw(0, 1), 0u);  // no raise for a zero word
  EXPECT_THROW(sizeInBaseWordRaw(5, 1), karnix::Overflow);
  // The digit count grows at 256 = 16^2.
  EXPECT_EQ(sizeInBaseWordRaw(255, 16), 2u);
  EXPECT_EQ(sizeInBaseWordRaw(256, 16), 3u);
  EXPECT_THROW(sizeInBaseBigNat(zeroBigNat(), 1), karnix::Overflow);  // even for zero
  EXPECT_EQ(sizeInBaseBigNat(zeroBigNat(), 10), 0u);
  // 2^64 needs 65 binary digits.
  EXPECT_EQ(sizeInBaseBigNat(wordToBigNat2(1, 0), 2), 65u);
  EXPECT_EQ(sizeInBaseBigNat(wordToBigNat2(1, 0), 10), 20u);  // 18446744073709551616
  EXPECT_EQ(sizeInBaseInteger(Integer(255), 16), 2u);
  EXPECT_EQ(sizeInBaseInteger(Integer(0), 10), 0u);
  // The sign does not count: -255 has 2 hexadecimal digits like 255.
  EXPECT_EQ(sizeInBaseInteger(Integer(-255), 16), 2u);

  // Negative shift amounts and bit indices are rejected.
  EXPECT_THROW(shiftLBigNat(oneBigNat(), -1), std::invalid_argument);
  EXPECT_THROW(bitBigNat(-3), std::invalid_argument);
  // The zero magnitude is one shared object.
  EXPECT_EQ(&zeroBigNat(), &zeroBigNat());
}

TEST(Vostra, BytesInBothOrders) {
  using Bytes = std::vector<std::uint8_t>;
  // Read little-endian these bytes are 0x010000 = 65536. Read big-endian they are 1.
  const Bytes le{0x00, 0x00, 0x01};
  EXPECT_EQ(importBigNatFromByteArray(le, 0, 3, 0), wordToBigNat(65536));
  EXPECT_EQ(importBigNatFromByteArray(le, 0, 3, 1), wordToBigNat(1));  // leading zeros accepted
  EXPECT_EQ(importBigNatFromAddr(le.data(), 3, 0), wordToBigNat(65536));
  // A count of 0 reads nothing and gives zero.
  EXPECT_EQ(importBigNatFromAddr(le.data(), 0, 1), zeroBigNat());
  // Starting at offset 1, the two little-endian bytes 00 01 make 0x0100 = 256.
  EXPECT_EQ(importIntegerFromByteArray(le, 1, 2, 0), Integer(256));
  EXPECT_EQ(importIntegerFromAddr(le.data(), 3, 1), Integer(1));
  // Offset 2 plus 2 bytes runs past the 3-byte array.
  EXPECT_THROW(importBigNatFromByteArray(le, 2, 2, 0), std::out_of_range);

  // The 0xEE filler shows which bytes each export leaves untouched.
  Bytes out(12, 0xEE);
  EXPECT_EQ(exportBigNatToAddr(zeroBigNat(), out, 0), 0u);
  EXPECT_EQ(out, Bytes(12, 0xEE));  // nothing written for zero

  // 2^64 + 0x0203 in nine bytes, no leading zero bytes.
  BigNat v = wordToBigNat2(1, 0x0203);
  // Written big-endian at offset 2: 01, then six zero bytes, then 02 03.
  EXPECT_EQ(exportBigNatToMutableByteArray(v, out, 2, 1), 9u);
  EXPECT_EQ(out, (Bytes{0xEE, 0xEE, 0x01, 0, 0, 0, 0, 0, 0, 0x02, 0x03, 0xEE}));
  EXPECT_EQ(importBigNatFromByteArray(out, 2, 9, 1), v);
  // The little-endian write at offset 0 replaces bytes 0 to 8. Bytes 9 and 10 keep 02 03 from the
  // previous write.
  EXPECT_EQ(exportBigNatToAddr(v, out, 0), 9u);
  EXPECT_EQ(out, (Bytes{0x03, 0x02, 0, 0, 0, 0, 0, 0, 0x01, 0x02, 0x03, 0xEE}));
  EXPECT_EQ(importBigNatFromByteArray(out, 0, 9, 0), v);
  // Offset 4 plus 9 bytes needs 13, but the buffer has only 12.
  EXPECT_THROW(exportBigNatToMutableByteArray(v, out, 4, 0), std::out_of_range);

  // An Integer exports its magnitude; the sign is not stored.
  Bytes small(2, 0);
  // The magnitude of -258 is 0x0102, written here big-endian.
  EXPECT_EQ(exportIntegerToAddr(Integer(-258), small, 1), 2u);
  EXPECT_EQ(small, (Bytes{0x01, 0x02}));
  // The same magnitude written little-endian gives 02 01.
  EXPECT_EQ(exportIntegerToMutableByteArray(Integer(258), small, 0, 0), 2u);
  EXPECT_EQ(small, (Bytes{0x02, 0x01}));
  // Zero writes no bytes and returns 0.
  EXPECT_EQ(exportIntegerToAddr(Integer(0), small, 0), 0u);
}

}  // namespace
}  // namespace vostra
