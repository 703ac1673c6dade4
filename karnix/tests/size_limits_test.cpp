// Counts that would make a number larger than any array (shift counts, bit indexes,
// byte counts near 2^64) raise std::length_error before anything is written, and byte
// ranges outside the destination raise std::out_of_range, at every layer.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

#include "karnix/bignat.hpp"
#include "karnix/integer.hpp"
#include "karnix/natural.hpp"
#include "test_support.hpp"

namespace karnix {
namespace {

constexpr Word kHuge = std::numeric_limits<Word>::max();
constexpr Int kHugeInt = std::numeric_limits<Int>::max();

TEST(SizeLimits, HugeCountsRaiseLengthError) {
  // Integer negative below is -2^64, which makes the integer cases reach the sign handling.
  BigNatRaw two = bigNatFromWordList(std::vector<Word>{1, 0});  // 2^64
  Natural big = naturalFromBigNatRaw(two);
  Integer negative = integerNegate(integerFromNatural(big));
  const unsigned char byte = 1;
  // Each case pairs a name with a call that must raise length_error; the name is printed when a
  // case fails.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"array", [] { MutableWordArray m(kMaxWordArrayWords + 1); }},
      {"bigNat shift left", [&] { bigNatShiftLRaw(two, kHuge); }},
      {"bigNat shift left by a word count's worth", [&] { bigNatShiftLRaw(two, 64 * Word{kMaxWordArrayWords}); }},
      {"bigNat bit", [] { bigNatBitRaw(kHuge); }},
      {"bigNat set bit", [&] { bigNatSetBitRaw(two, kHuge); }},
      {"bigNat complement bit", [&] { bigNatComplementBitRaw(two, kHuge - 64); }},
      {"bigNat from address", [&] { bigNatFromAddrLERaw(kHuge, &byte); }},
      {"natural shift left", [&] { naturalShiftL(NS(1), kHugeInt); }},
      {"natural shift left of a big value", [&] { naturalShiftL(big, kHugeInt); }},
      {"natural bit", [] { naturalBit(kHugeInt); }},
      {"natural set bit", [] { naturalSetBit(NS(3), kHugeInt - 63); }},
      {"natural from address", [&] { naturalFromAddrRaw(kHuge - 7, &byte, true); }},
      {"integer shift left", [&] { integerShiftLRaw(integerFromIntRaw(-5), kHuge); }},
      {"integer shift left of a big value", [&] { integerShiftLRaw(negative, kHuge / 2); }},
      {"integer bit", [] { integerBitRaw(kHuge); }},
  };
  // The structured binding takes the name and the callable from each pair.
  for (const auto& [what, run] : cases) EXPECT_THROW(run(), std::length_error) << what;
}

TEST(SizeLimits, RightShiftsAndTestsByHugeCountsNeedNoRoom) {
  Natural big = naturalFromBigNatRaw(bigNatFromWordList(std::vector<Word>{1, 0}));
  // Right shifts and bit tests by huge counts need no room: a positive value shifts to 0.
  EXPECT_EQ(naturalShiftRRaw(big, kHuge), NS(0));
  EXPECT_FALSE(naturalTestBitRaw(big, kHuge));
  // -2^64 shifted right by a huge count gives -1, since the shift rounds toward minus infinity.
  EXPECT_EQ(integerShiftRRaw(integerNegate(integerFromNatural(big)), kHuge), integerFromIntRaw(-1));
  EXPECT_FALSE(integerTestBitRaw(integerFromNatural(big), kHuge));
  // Bits far above a negative value read as its sign bit, so they are set for -1.
  EXPECT_TRUE(integerTestBitRaw(integerFromIntRaw(-1), kHuge));
}

TEST(SizeLimits, ByteRangesOutsideTheArrayRaiseOutOfRange) {
  BigNatRaw a = bigNatFromWordList(std::vector<Word>{0x0102, 0x030405060708090A});  // 10 bytes
  Natural n = naturalFromBigNatRaw(a);
  Integer i = integerNegate(integerFromNatural(n));
  // Both buffers are filled with 0xEE, so any byte a refused export writes can be detected below.
  std::vector<std::uint8_t> small(9, 0xEE);
  std::vector<std::uint8_t> room(16, 0xEE);
  // The cases cover a destination too small, ranges past the end, and offsets or counts near 2^64
  // whose sum with the length wraps around.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"bigNat export larger than the destination", [&] { bigNatToMutableByteArrayRaw(a, small, 0, true); }},
      {"bigNat export past the end", [&] { bigNatToMutableByteArrayRaw(a, room, 7, false); }},
      {"bigNat export at an offset near 2^64", [&] { bigNatToMutableByteArrayRaw(a, room, kHuge - 2, false); }},
      {"bigNat import past the end", [&] { bigNatFromByteArrayRaw(17, room, 0, true); }},
      {"bigNat import with wrapping range", [&] { bigNatFromByteArrayRaw(kHuge, room, 2, false); }},
      {"natural export", [&] { naturalToMutableByteArrayRaw(n, small, 0, false); }},
      {"natural export to a span", [&] { naturalToAddrRaw(n, small, true); }},
      {"natural import", [&] { naturalFromByteArrayRaw(kHuge - 1, room, 4, true); }},
      {"integer export", [&] { integerToMutableByteArrayRaw(i, small, 0, true); }},
      {"integer export to a span", [&] { integerToAddrRaw(i, small, false); }},
      {"integer import", [&] { integerFromByteArrayRaw(8, room, kHuge, false); }},
  };
  // std::logic_error is the base of both length_error and out_of_range, so either one satisfies
  // each case.
  for (const auto& [what, run] : cases) EXPECT_THROW(run(), std::logic_error) << what;
  // Nothing was written by the refused exports.
  EXPECT_EQ(small, std::vector<std::uint8_t>(9, 0xEE));
  // The larger buffer is also unchanged after the refused exports at an offset and past the end.
  EXPECT_EQ(room, std::vector<std::uint8_t>(16, 0xEE));
}

}  // namespace
}  // namespace karnix
