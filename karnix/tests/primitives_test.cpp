/*
 * Checks one-word primitives through the platform's edge values: floor logarithms and digit
 * counts, power-of-two detection, shifts of 64 bits or more, two- and three-word addition and
 * division, signed helpers at the most negative Int, bit and byte reversal, reading and writing
 * words as bytes, and the errors raised on bad arguments. Word2 values are written with the high
 * word first, as the addition cases show. Expected values are either worked out by hand or, in one
 * test, counted by repeated division.
 */
#include "karnix/primitives.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "platform/arith_error.hpp"

namespace karnix {
namespace {

constexpr Word kMax = std::numeric_limits<Word>::max();
constexpr Int kMinInt = std::numeric_limits<Int>::min();

TEST(Primitives, Logarithms) {
  // Zero has no floor logarithm, so kMax is returned.
  EXPECT_EQ(wordLog2Raw(0), kMax);
  EXPECT_EQ(wordLog2Raw(1), 0u);
  EXPECT_EQ(wordLog2Raw(Word{1} << 63), 63u);

  struct Case {
    Word base, w, log;
  };
  // 3^40 is about 1.22e19, below kMax, and 3^41 is above it, so the log is 40; with base 2^32,
  // kMax is below 2^64, so the log is 1.
  for (auto c : {Case{10, 999, 2}, Case{10, 1000, 3}, Case{10, 0, 0}, Case{3, kMax, 40}, Case{Word{1} << 32, kMax, 1},
                 Case{2, kMax, 63}, Case{7, 6, 0}, Case{kMax, kMax, 1}, Case{kMax, kMax - 1, 0}}) {
    EXPECT_EQ(wordLogBaseRaw(c.base, c.w), c.log) << c.base << " " << c.w;
  }
  // Bases zero and one have no logarithm, and both raise Overflow.
  EXPECT_THROW(wordLogBaseRaw(1, 5), platform::Overflow);
  EXPECT_THROW(wordLogBaseRaw(0, 5), platform::Overflow);

  // Zero has no digits in any base, including zero and one; base one of a nonzero value raises.
  EXPECT_EQ(wordSizeInBaseRaw(0, 0), 0u);
  EXPECT_EQ(wordSizeInBaseRaw(1, 0), 0u);
  EXPECT_EQ(wordSizeInBaseRaw(10, 9), 1u);
  EXPECT_EQ(wordSizeInBaseRaw(10, 10), 2u);
  EXPECT_EQ(wordSizeInBaseRaw(2, kMax), 64u);
  EXPECT_THROW(wordSizeInBaseRaw(1, 3), platform::Overflow);
}

TEST(Primitives, LogBaseAgreesWithRepeatedDivision) {
  for (Word base : {3u, 7u, 10u, 255u, 65537u}) {
    for (Word w : {Word{1}, Word{2}, base - 1, base, base * base - 1, base * base, kMax / 3, kMax}) {
      Word expected = 0;
      // Counts how many divisions by base keep v at or above base; for base 255 and w = 65024 a
      // single division gives 254, so the log is 1.
      for (Word v = w; v >= base; v /= base) ++expected;
      EXPECT_EQ(wordLogBaseRaw(base, w), expected) << base << " " << w;
    }
  }
}

TEST(Primitives, PowerOfTwoAndShifts) {
  EXPECT_EQ(wordIsPowerOf2Raw(0), std::nullopt);
  EXPECT_EQ(wordIsPowerOf2Raw(6), std::nullopt);
  EXPECT_EQ(wordIsPowerOf2Raw(1), 0u);
  EXPECT_EQ(wordIsPowerOf2Raw(Word{1} << 63), 63u);
  // Counts of 64 or more give zero.
  EXPECT_EQ(shiftRWRaw(kMax, 64), 0u);
  EXPECT_EQ(shiftRWRaw(kMax, 1000), 0u);
  EXPECT_EQ(shiftRWRaw(8, 3), 1u);
}

TEST(Primitives, MultiWordArithmetic) {
  // 3 * kMax = 2 * 2^64 + (2^64 - 3), so the words are {2, kMax - 2}.
  EXPECT_EQ(plusWord3Raw(kMax, kMax, kMax), (Word2{2, kMax - 2}));
  // 1 + (2^128 - 1) wraps to zero; the carry out is dropped.
  EXPECT_EQ(plusWord12Raw(1, Word2{kMax, kMax}), (Word2{0, 0}));
  EXPECT_EQ(plusWord12Raw(5, Word2{3, 4}), (Word2{3, 9}));
  // 2^64 = 3 * (kMax / 3) + 1, since kMax is divisible by 3.
  QuotRemWord3 qr = quotRemWord3Raw(Word2{1, 0}, 3);
  EXPECT_EQ(qr.quot, (Word2{0, kMax / 3}));
  EXPECT_EQ(qr.rem, 1u);
  // (7 * 2^64 + 5) / 2 = 3 * 2^64 + 2^63 + 2, remainder 1.
  qr = quotRemWord3Raw(Word2{7, 5}, 2);
  EXPECT_EQ(qr.quot, (Word2{3, (Word{1} << 63) + 2}));
  EXPECT_EQ(qr.rem, 1u);
}

TEST(Primitives, SignedHelpers) {
  // The magnitude of the most negative Int, 2^63, fits a Word but not an Int, so absIRaw gives
  // back the same value.
  EXPECT_EQ(wordFromAbsIntRaw(kMinInt), Word{1} << 63);
  EXPECT_EQ(absIRaw(kMinInt), kMinInt);
  EXPECT_EQ(absIRaw(-5), 5);
  EXPECT_EQ(sgnIRaw(-9), -1);
  EXPECT_EQ(sgnIRaw(0), 0);
  EXPECT_EQ(cmpIRaw(-1, 1), -1);
  // -1 in two's complement has all 64 bits set, including bit 63.
  EXPECT_EQ(popCntIRaw(-1), 64u);
  EXPECT_TRUE(testBitIRaw(-1, 63));
}

TEST(Primitives, BitAndByteReversal) {
  EXPECT_EQ(wordReverseBytesRaw(0x0102030405060708u), 0x0807060504030201u);
  EXPECT_EQ(wordReverseBitsRaw(1), Word{1} << 63);
  // Bits 63, 1 and 0 move to bits 0, 62 and 63.
  EXPECT_EQ(wordReverseBitsRaw(0x8000000000000003u), 0xC000000000000001u);
  // Each half reversed within itself.
  EXPECT_EQ(wordReverseBits32Raw(0x0000000100000001u), 0x8000000080000000u);
  EXPECT_EQ(wordReverseBits32Raw(0x80000000u), 1u);
}

TEST(Primitives, ReadingWords) {
  const std::array<std::uint8_t, 9> bytes{0x12, 0x34, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(wordFromAddrBERaw(0, bytes.data()), 0u);
  EXPECT_EQ(wordFromAddrBERaw(2, bytes.data()), 0x1234u);
  EXPECT_EQ(wordFromAddrLERaw(2, bytes.data()), 0x3412u);
  EXPECT_EQ(wordFromAddrLERaw(8, bytes.data()), 0x0807060504033412u);
  EXPECT_EQ(wordFromAddrBERaw(8, bytes.data()), 0x1234030405060708u);
  // Big-endian reading from the second byte on: 0x34, 3, 4, ..., 9.
  EXPECT_EQ(wordFromAddrRaw(8, bytes.data() + 1, true), 0x3403040506070809u);
  // Two bytes from offset 7 are 8 and 9, and little-endian order puts 9 on top.
  EXPECT_EQ(wordFromByteArrayRaw(2, bytes, 7, false), 0x0908u);
  // Three bytes from offset 7 would reach past the ninth byte.
  EXPECT_THROW(wordFromByteArrayLERaw(3, bytes, 7), std::out_of_range);
}

TEST(Primitives, WritingSignificantBytes) {
  std::array<std::uint8_t, 10> out{};
  // Zero has no significant bytes, so nothing is written and the buffer stays zero.
  EXPECT_EQ(wordToAddrLERaw(0, out.data()), 0u);
  EXPECT_EQ(wordToAddrBERaw(0, out.data()), 0u);
  EXPECT_EQ(out, (std::array<std::uint8_t, 10>{}));

  EXPECT_EQ(wordToAddrLERaw(0x1234, out.data()), 2u);
  EXPECT_EQ(out[0], 0x34);
  EXPECT_EQ(out[1], 0x12);
  // Only the two significant bytes are written; out[2] is still zero.
  EXPECT_EQ(wordToAddrBERaw(0x1234, out.data()), 2u);
  EXPECT_EQ(out[0], 0x12);
  EXPECT_EQ(out[1], 0x34);
  EXPECT_EQ(out[2], 0);

  // kMax fills the eight bytes from offset 2 through the last byte, 9; offset 3 would need a byte
  // past the end.
  EXPECT_EQ(wordToMutableByteArrayRaw(kMax, out, 2, true), 8u);
  EXPECT_EQ(out[9], 0xFF);
  EXPECT_THROW(wordToMutableByteArrayBERaw(kMax, out, 3), std::out_of_range);
  // The write form stores all eight bytes, leading zeros included, so out[2] goes from 0xFF back
  // to 0.
  wordWriteMutableByteArrayBERaw(1, out, 2);
  EXPECT_EQ(out[9], 1);
  EXPECT_EQ(out[2], 0);
}

TEST(Primitives, RaisingAndEncoding) {
  EXPECT_THROW(raiseDivZero_WordRaw(), platform::DivideByZero);
  EXPECT_THROW(raiseUnderflow_WordRaw(), platform::Underflow);
  EXPECT_THROW(unexpectedValue_IntRaw(), platform::Overflow);
  EXPECT_STREQ(platform::DivideByZero().what(), "divide by zero");
  EXPECT_EQ(intEncodeDoubleRaw(-3, -1), -1.5);
  // kMax rounds to 2^64, and scaling 1 by 2^(2^40) overflows to infinity.
  EXPECT_EQ(wordEncodeDoubleRaw(kMax, 0), 18446744073709551616.0);
  EXPECT_EQ(wordEncodeDoubleRaw(1, Int{1} << 40), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace karnix
