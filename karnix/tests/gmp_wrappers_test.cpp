/*
 * Calls the C wrappers over GMP limb arrays, stored lowest limb first and assumed here to hold 64
 * bits, and checks their results on edge cases. The cases cover shifts, conversion to double, gcd
 * and extended gcd, division, modular power and inverse, byte import, export and scans, digit
 * counts, primes and limb-wise bitwise operations. Sizes are passed as separate arguments, and
 * some functions take a signed size whose sign is the value's sign. The death test then breaks
 * each stated precondition and expects the assertion report that names the function and the
 * condition.
 */
#include "gmp_wrappers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using V = std::vector<mp_limb_t>;
constexpr mp_limb_t kMax = std::numeric_limits<mp_limb_t>::max();

TEST(GmpWrappers, Shifts) {
  struct Case {
    V in;
    mp_bitcnt_t count;
    V out;
  };
  // The two's-complement shift: whole-limb counts get an extra limb for the carry.
  for (const Case& c : {Case{{1}, 1, {1}}, Case{{4}, 1, {2}}, Case{{5}, 1, {3}}, Case{{0, 1}, 64, {1, 0}},
                        Case{{1, 1}, 64, {2, 0}}, Case{{kMax, kMax}, 64, {0, 1}}}) {
    // The 99 fill exposes any result limb the call fails to write.
    V r(c.out.size(), 99);
    vostra_mpn_rshift_2c(r.data(), c.in.data(), static_cast<mp_size_t>(c.in.size()), c.count);
    EXPECT_EQ(r, c.out) << c.in[0] << " >> " << c.count;
  }
  V r(2, 99);
  // lshift writes sn + w + (b ≠ 0) limbs here and returns the highest one. Shifting 1 by 64
  // returns r[1] = 1, and shifting 1 by 1 returns 0.
  EXPECT_EQ(vostra_mpn_lshift(r.data(), V{1}.data(), 1, 64), 1u);
  EXPECT_EQ(r, (V{0, 1}));
  EXPECT_EQ(vostra_mpn_lshift(r.data(), V{mp_limb_t{1} << 63}.data(), 1, 1), 1u);
  EXPECT_EQ(r, (V{0, 1}));
  EXPECT_EQ(vostra_mpn_lshift(r.data(), V{1}.data(), 1, 1), 0u);
  EXPECT_EQ(r, (V{2, 0}));
  V s(1);
  // 12·2^64 + 7 shifted right by 66 is 12 >> 2 = 3, the single result limb, which is also
  // returned.
  EXPECT_EQ(vostra_mpn_rshift(s.data(), V{7, 12}.data(), 2, 66), 3u);
}

TEST(GmpWrappers, ToDouble) {
  V zero{0};
  // The value is the limbs times 2 to the third argument, with the sign taken from the signed
  // size. A zero limb or a zero size gives 0.0.
  EXPECT_EQ(vostra_mpn_get_d(zero.data(), 0, 5), 0.0);
  EXPECT_EQ(vostra_mpn_get_d(zero.data(), 1, 5), 0.0);
  EXPECT_EQ(vostra_mpn_get_d(zero.data(), -1, 5), 0.0);
  EXPECT_EQ(vostra_mpn_get_d(V{3}.data(), 1, -1), 1.5);
  EXPECT_EQ(vostra_mpn_get_d(V{1}.data(), -1, 0), -1.0);
  // Truncated, not rounded, at exponent 0.
  EXPECT_EQ(vostra_mpn_get_d(V{(mp_limb_t{1} << 53) + 1}.data(), 1, 0), 9007199254740992.0);
}

TEST(GmpWrappers, ToDoubleWithHugeExponentsSaturates) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  V one{1};
  // Exponent sums beyond 32 bits must not wrap around to a finite value.
  EXPECT_EQ(vostra_mpn_get_d(one.data(), 1, (int64_t{1} << 32) + 1), inf);
  EXPECT_EQ(vostra_mpn_get_d(one.data(), -1, std::numeric_limits<int64_t>::max()), -inf);
  // Exponents this negative go to 0.0 instead.
  EXPECT_EQ(vostra_mpn_get_d(one.data(), 1, -(int64_t{1} << 32) + 1), 0.0);
  EXPECT_EQ(vostra_mpn_get_d(one.data(), 1, std::numeric_limits<int64_t>::min()), 0.0);
}

TEST(GmpWrappers, Gcd) {
  // gcd(0, 0) is 0 and gcd(0, y) is y.
  EXPECT_EQ(vostra_gcd_word(0, 0), 0u);
  EXPECT_EQ(vostra_gcd_word(0, 7), 7u);
  EXPECT_EQ(vostra_gcd_word(12, 18), 6u);
  // 2^64 is a multiple of 4 and 12 = 4·3, so the gcd is 4.
  EXPECT_EQ(vostra_mpn_gcd_1(V{0, 1}.data(), 2, 12), 4u);
  V r(2);
  // The return is the result's limb count. A one-limb zero y is allowed because both sizes are
  // equal, and gcd(9, 0) = 9.
  EXPECT_EQ(vostra_mpn_gcd(r.data(), V{9}.data(), 1, V{0}.data(), 1), 1);
  EXPECT_EQ(r[0], 9u);
  // gcd(6·2^64, 4·2^64) = 2·2^64, two limbs.
  EXPECT_EQ(vostra_mpn_gcd(r.data(), V{0, 6}.data(), 2, V{0, 4}.data(), 2), 2);
  EXPECT_EQ(r, (V{0, 2}));
}

TEST(GmpWrappers, ExtendedGcdWithSignedOperands) {
  struct Case {
    int64_t x, y;
  };
  // Signs go in as separate ±1 sizes next to the magnitudes.
  for (auto c : {Case{240, 46}, Case{-240, 46}, Case{240, -46}, Case{-4, 6}, Case{7, -7}, Case{1, -1000003}}) {
    mp_limb_t ax = static_cast<mp_limb_t>(c.x < 0 ? -c.x : c.x);
    mp_limb_t ay = static_cast<mp_limb_t>(c.y < 0 ? -c.y : c.y);
    mp_limb_t s = 0, t = 0, g = 0;
    int32_t sn = 0, tn = 0, gn = 0;
    vostra_gcdext(&s, &sn, &t, &tn, &g, &gn, &ax, c.x < 0 ? -1 : 1, &ay, c.y < 0 ? -1 : 1);
    ASSERT_EQ(gn, 1);
    // The signed size gives each cofactor's sign, and zero size means the cofactor is 0.
    int64_t sv = sn < 0 ? -static_cast<int64_t>(s) : sn == 0 ? 0 : static_cast<int64_t>(s);
    int64_t tv = tn < 0 ? -static_cast<int64_t>(t) : tn == 0 ? 0 : static_cast<int64_t>(t);
    // The Bézout identity s·x + t·y = g must hold for every sign mix.
    EXPECT_EQ(sv * c.x + tv * c.y, static_cast<int64_t>(g)) << c.x << " " << c.y;
  }
}

TEST(GmpWrappers, Division) {
  // The quotient has nn − dn + 1 = 2 limbs and the remainder dn = 2 limbs.
  V n{0, 0, 1};  // 2^128
  V d{1, 1};     // 2^64 + 1
  V q(2), r(2);
  vostra_mpn_tdiv_q(q.data(), n.data(), 3, d.data(), 2);
  vostra_mpn_tdiv_r(r.data(), n.data(), 3, d.data(), 2);
  // As in the bignat test, 2^128 / (2^64 + 1) is kMax remainder 1.
  EXPECT_EQ(q, (V{kMax, 0}));
  EXPECT_EQ(r, (V{1, 0}));
  // Scratch beyond the stack limit comes from the heap.
  V big(300, kMax);
  // 2^19200 − 1 is a multiple of 2^128 − 1 because 300 limbs is a whole number of 2-limb blocks.
  // The remainder is 0, and the quotient, the sum of 2^(128k), has low limb 1.
  V small(2, kMax);
  V q2(299), r2(2);
  vostra_mpn_tdiv_q(q2.data(), big.data(), 300, small.data(), 2);
  vostra_mpn_tdiv_r(r2.data(), big.data(), 300, small.data(), 2);
  EXPECT_EQ(r2, (V{0, 0}));
  EXPECT_EQ(q2[0], 1u);
}

TEST(GmpWrappers, ModularPowerAndInverse) {
  V r(2, 99);
  // powm returns the result's limb count: anything mod 1 is 0 limbs, and an empty exponent gives 1
  // in one limb.
  EXPECT_EQ(vostra_powm(r.data(), V{5}.data(), 1, V{3}.data(), 1, V{1}.data(), 1), 0);
  EXPECT_EQ(vostra_powm(r.data(), V{5}.data(), 1, V{}.data(), 0, V{7}.data(), 1), 1);
  EXPECT_EQ(r[0], 1u);
  EXPECT_EQ(vostra_powm(r.data(), V{}.data(), 0, V{3}.data(), 1, V{7}.data(), 1), 0);
  // Size −1 makes the base −2, and (−2)^3 = −8 ≡ 2 mod 5, a nonnegative result.
  EXPECT_EQ(vostra_powm(r.data(), V{2}.data(), -1, V{3}.data(), 1, V{5}.data(), 1), 1);
  EXPECT_EQ(r[0], 2u);  // -8 mod 5
  EXPECT_EQ(vostra_powm_word(4, 13, 497), 445u);
  // With zero exponent the word form gives 0 mod 1 but 1 mod 5.
  EXPECT_EQ(vostra_powm_word(0, 0, 1), 0u);
  EXPECT_EQ(vostra_powm_word(0, 0, 5), 1u);
  // The powm_sec form matches 4^13 mod 497 = 445; its modulus must be odd.
  EXPECT_EQ(vostra_powm_sec(r.data(), V{4}.data(), 1, V{13}.data(), 1, V{497}.data(), 1), 1);
  EXPECT_EQ(r[0], 445u);

  // The return is 1 when an inverse exists: 3·5 = 15 ≡ 1 mod 7.
  EXPECT_EQ(vostra_invert(r.data(), V{3}.data(), 1, V{7}.data(), 1), 1);
  EXPECT_EQ(r[0], 5u);
  // A negative 3 has inverse 2, since −3·2 = −6 ≡ 1 mod 7.
  EXPECT_EQ(vostra_invert(r.data(), V{3}.data(), -1, V{7}.data(), 1), 1);
  EXPECT_EQ(r[0], 2u);
  // 2 has no inverse mod 4, and mod 1 counts as no inverse, both returning 0.
  EXPECT_EQ(vostra_invert(r.data(), V{2}.data(), 1, V{4}.data(), 1), 0);
  EXPECT_EQ(vostra_invert(r.data(), V{2}.data(), 1, V{1}.data(), 1), 0);
  EXPECT_EQ(vostra_invert_word(3, 7), 5u);
  EXPECT_EQ(vostra_invert_word(2, 4), 0u);
  EXPECT_EQ(vostra_invert_word(1, 9), 1u);
}

TEST(GmpWrappers, BytesAndScans) {
  std::array<unsigned char, 9> out{};
  V x{0x0102};
  // The arguments are limbs, signed size, output, byte offset and a most-significant-first flag.
  // Big-endian writes 0x01 then 0x02 from offset 1 and returns the byte count.
  EXPECT_EQ(vostra_mpn_export(x.data(), 1, out.data(), 1, 1), 2u);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 2);
  // Only the magnitude of a negative size is used; little-endian writes 0x02 first.
  EXPECT_EQ(vostra_mpn_export(x.data(), -1, out.data(), 0, 0), 2u);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(vostra_mpn_export(V{}.data(), 0, out.data(), 0, 0), 0u);
  EXPECT_EQ(vostra_mpn_export1(0, out.data(), 0, 1), 0u);

  const std::array<unsigned char, 9> in{1, 0, 0, 0, 0, 0, 0, 0, 2};
  V r(2);
  // Nine bytes big-endian are 1·2^64 + 2, giving {2, 1}; little-endian they are 1 + 2·2^64, giving
  // {1, 2}.
  vostra_mpn_import(r.data(), in.data(), 0, 9, 1);
  EXPECT_EQ(r, (V{2, 1}));
  vostra_mpn_import(r.data(), in.data(), 0, 9, 0);
  EXPECT_EQ(r, (V{1, 2}));
  // Bytes 7 and 8 are {0, 2}: 2 big-endian and 2·256 = 0x200 little-endian.
  EXPECT_EQ(vostra_mpn_import1(in.data(), 7, 2, 1), 2u);
  EXPECT_EQ(vostra_mpn_import1(in.data(), 7, 2, 0), 0x200u);
  EXPECT_EQ(vostra_mpn_import1(in.data(), 0, 0, 0), 0u);

  const std::array<unsigned char, 3> a{0, 0, 5}, zeros{0, 0, 0}, b{5, 0, 0};
  // The return is the index of the first nonzero byte in the window of the given start and length,
  // or start plus length when none: 2 for the 5, then 0 + 2 and 1 + 2 for zeros.
  EXPECT_EQ(vostra_scan_nzbyte(a.data(), 0, 3), 2u);
  EXPECT_EQ(vostra_scan_nzbyte(zeros.data(), 0, 2), 2u);
  EXPECT_EQ(vostra_scan_nzbyte(zeros.data(), 1, 2), 3u);
  // The reverse scan returns one past the last nonzero byte, the length after trimming trailing
  // zeros, and the start when all are zero.
  EXPECT_EQ(vostra_rscan_nzbyte(b.data(), 0, 3), 1u);
  EXPECT_EQ(vostra_rscan_nzbyte(zeros.data(), 0, 2), 0u);
}

TEST(GmpWrappers, DigitsAndPrimes) {
  // Zero counts as one digit in every base, unlike bigNatSizeInBaseRaw.
  for (int64_t base : {2, 10, 256}) EXPECT_EQ(vostra_mpn_sizeinbase(V{0}.data(), 0, base), 1u);
  EXPECT_EQ(vostra_mpn_sizeinbase1(0, 1000), 1u);
  EXPECT_EQ(vostra_mpn_sizeinbase1(255, 256), 1u);
  // 2^64 has 65 binary digits.
  EXPECT_EQ(vostra_mpn_sizeinbase(V{0, 1}.data(), 2, 2), 65u);
  // In GMP's convention 0 means composite and 2 means surely prime.
  EXPECT_EQ(vostra_test_prime1(0, 25), 0);
  EXPECT_EQ(vostra_test_prime1(2, 25), 2);
  EXPECT_EQ(vostra_test_prime(V{0, 1}.data(), 2, 25), 0);

  V r(1, 99);
  // With no input limbs the prime 2 is returned directly and r is left untouched.
  EXPECT_EQ(vostra_next_prime(r.data(), nullptr, 0), 2u);
  EXPECT_EQ(r[0], 99u);
  // Otherwise the low limb goes to r and the return is the limb above: after kMax comes 2^64 + 13.
  EXPECT_EQ(vostra_next_prime(r.data(), V{1}.data(), 1), 0u);
  EXPECT_EQ(r[0], 2u);
  EXPECT_EQ(vostra_next_prime(r.data(), V{kMax}.data(), 1), 1u);
  EXPECT_EQ(r[0], 13u);
}

TEST(GmpWrappers, NextPrimeOfOneLimbReportsTheLimbAbove) {
  // The 99 start checks that carry is written even when it is 0.
  mp_limb_t carry = 99;
  EXPECT_EQ(vostra_next_prime1(1, &carry), 2u);
  EXPECT_EQ(carry, 0u);
  EXPECT_EQ(vostra_next_prime1(14, &carry), 17u);
  EXPECT_EQ(carry, 0u);
  // The largest prime below 2^64 and the largest word both lead to 2^64 + 13.
  for (mp_limb_t limb : {mp_limb_t{18446744073709551557u}, kMax}) {
    EXPECT_EQ(vostra_next_prime1(limb, &carry), 13u);
    EXPECT_EQ(carry, 1u);
  }
}

TEST(GmpWrappers, RightShiftAndBitwiseOperationsWorkInPlace) {
  V x{0, 6, 8};
  // Shifting 8·2^128 + 6·2^64 by 65 gives limbs {3, 4}, and 4, the top result limb, is returned.
  // The third limb is past the result and keeps its 8.
  EXPECT_EQ(vostra_mpn_rshift(x.data(), x.data(), 3, 65), 4u);
  EXPECT_EQ(x, (V{3, 4, 8}));
  V a{12, 10}, b{10, 12};
  // The result may alias an operand: 12 AND 10 = 8 and 10 AND 12 = 8.
  vostra_mpn_and_n(a.data(), a.data(), b.data(), 2);
  EXPECT_EQ(a, (V{8, 8}));
  // Writing over the second operand: 8 XOR 10 = 2 and 8 XOR 12 = 4.
  vostra_mpn_xor_n(b.data(), a.data(), b.data(), 2);
  EXPECT_EQ(b, (V{2, 4}));
}

// The regular expression matching the C library's report of a failed assertion in an
// entry point. The report names the function as the compiler spells it: its bare name
// (GCC) or its whole signature (clang), so both are taken.
std::string assertionReport(const std::string& entryPoint, const std::string& condition) {
  // A backslash goes before every regex metacharacter so names and condition text match literally.
  const auto escaped = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
      out += c;
    }
    return out;
  };
  // The space or asterisk before the name stops a longer name that ends in the same text from
  // matching. The optional group takes the parameter list clang prints.
  return "[ *]" + escaped(entryPoint) + "(\\([^)]*\\))?: Assertion `" + escaped(condition) + "' failed";
}

// Every stated precondition, broken: each stops the process through the assertion report,
// naming the entry point and the condition, with NDEBUG too, before any quiet wrong
// result, arithmetic trap or stray memory access.
TEST(GmpWrappersDeathTest, BrokenPreconditionsStopWithTheirConditionText) {
  // The threadsafe style re-runs the test binary for each death check, so every case starts in a
  // fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // `r` gives four limbs of result room, and `topZero` and `zeros` have a zero top limb for the
  // normalization checks.
  V one{1}, two{1, 1}, three{5, 7, 9}, zero{0}, zeros{0, 0}, topZero{3, 0}, seven{7}, r(4);
  V a{1, 2, 3, 4};  // shared by results and operands
  mp_limb_t s = 0, t = 0, g = 0;
  int32_t sn = 0, tn = 0, gn = 0;
  // 2^31 is one past INT_MAX, so sizes of that magnitude trip the int-range checks.
  constexpr int64_t kTooLong = int64_t{1} << 31;
  struct Case {
    std::string entryPoint, condition;
    std::function<void()> call;
  };
  // Each case holds the function, the exact condition text and a call that breaks it. Examples are
  // shift counts of a whole array or more, results partly overlapping their operands, zero or
  // non-normalized moduli, negative exponent sizes and invalid byte-order flags.
  std::vector<Case> cases = {
      {"vostra_mpn_rshift", "w < sn", [&] { vostra_mpn_rshift(r.data(), two.data(), 2, 128); }},
      {"vostra_mpn_rshift", "w < sn", [&] { vostra_mpn_rshift(r.data(), one.data(), 0, 0); }},
      {"vostra_mpn_rshift", "rp == sp || disjoint(rp, rn, sp, sn)",
       [&] { vostra_mpn_rshift(a.data() + 1, a.data(), 3, 1); }},
      {"vostra_mpn_rshift_2c", "w < sn", [&] { vostra_mpn_rshift_2c(r.data(), two.data(), 2, 128); }},
      {"vostra_mpn_rshift_2c", "disjoint(rp, rn + (b == 0), sp, sn)",
       [&] { vostra_mpn_rshift_2c(a.data(), a.data(), 2, 64); }},
      {"vostra_mpn_lshift", "sn > 0", [&] { vostra_mpn_lshift(r.data(), one.data(), 0, 1); }},
      {"vostra_mpn_lshift", "disjoint(rp, sn + w + (b != 0), sp, sn)",
       [&] { vostra_mpn_lshift(a.data(), a.data(), 2, 64); }},
      {"vostra_mpn_get_d", "-INT_MAX <= (sn) && (sn) <= INT_MAX",
       [&] { vostra_mpn_get_d(one.data(), kTooLong, 0); }},
      {"vostra_mpn_gcd_1", "xn > 0", [&] { vostra_mpn_gcd_1(one.data(), 0, 1); }},
      {"vostra_mpn_gcd_1", "xn == 1 || y != 0", [&] { vostra_mpn_gcd_1(two.data(), 2, 0); }},
      {"vostra_mpn_gcd", "xn >= yn", [&] { vostra_mpn_gcd(r.data(), one.data(), 1, two.data(), 2); }},
      {"vostra_mpn_gcd", "yn > 0", [&] { vostra_mpn_gcd(r.data(), one.data(), 1, one.data(), 0); }},
      {"vostra_mpn_gcd", "xn == yn || yn > 1 || y0[0] != 0",
       [&] { vostra_mpn_gcd(r.data(), two.data(), 2, zero.data(), 1); }},
      {"vostra_mpn_gcd", "yn == 1 || y0[yn - 1] != 0",
       [&] { vostra_mpn_gcd(r.data(), three.data(), 3, zeros.data(), 2); }},
      {"vostra_gcdext", "!mp_limb_zero_p(x0, xn) && !mp_limb_zero_p(y0, yn)",
       [&] { vostra_gcdext(&s, &sn, &t, &tn, &g, &gn, zero.data(), 1, seven.data(), 1); }},
      {"vostra_mpn_tdiv_q", "disjoint(q, nn - dn + 1, n, nn) && disjoint(q, nn - dn + 1, d, dn)",
       [&] { vostra_mpn_tdiv_q(a.data() + 1, a.data(), 3, seven.data(), 1); }},
      {"vostra_mpn_tdiv_r", "disjoint(r, dn, n, nn) && disjoint(r, dn, d, dn)",
       [&] { vostra_mpn_tdiv_r(a.data() + 1, a.data(), 3, two.data(), 2); }},
      {"vostra_mpn_sizeinbase", "2 <= base && base <= 256", [&] { vostra_mpn_sizeinbase(one.data(), 1, 257); }},
      {"vostra_mpn_export", "msbf == 0 || msbf == 1", [&] { vostra_mpn_export(one.data(), 1, &s, 0, 2); }},
      {"vostra_mpn_import", "msbf == 0 || msbf == 1", [&] { vostra_mpn_import(r.data(), &s, 0, 1, -1); }},
      {"vostra_mpn_import1", "msbf == 0 || msbf == 1", [&] { vostra_mpn_import1(&s, 0, 1, 2); }},
      {"vostra_mpn_import1", "srclen <= SIZEOF_QZWORD", [&] { vostra_mpn_import1(r.data(), 0, 9, 0); }},
      {"vostra_next_prime", "sn>=0", [&] { vostra_next_prime(r.data(), one.data(), -1); }},
      {"vostra_next_prime", "sn <= 1 || sp[sn - 1] != 0", [&] { vostra_next_prime(r.data(), topZero.data(), 2); }},
      {"vostra_powm", "!mp_limb_zero_p(mp,mn)",
       [&] { vostra_powm(r.data(), one.data(), 1, one.data(), 1, zero.data(), 1); }},
      {"vostra_powm", "mn > 0 && mp[mn - 1] != 0",
       [&] { vostra_powm(r.data(), two.data(), 1, seven.data(), 1, zeros.data(), 2); }},
      {"vostra_powm", "mn > 0 && mp[mn - 1] != 0",
       [&] { vostra_powm(r.data(), two.data(), 1, seven.data(), 1, seven.data(), -1); }},
      {"vostra_powm", "en > 0", [&] { vostra_powm(r.data(), two.data(), 1, seven.data(), -1, seven.data(), 1); }},
      {"vostra_powm", "-INT_MAX <= (bn) && (bn) <= INT_MAX",
       [&] { vostra_powm(r.data(), two.data(), -kTooLong, seven.data(), 1, seven.data(), 1); }},
      {"vostra_powm1", "m0", [&] { vostra_powm1(one.data(), 1, one.data(), 1, 0); }},
      {"vostra_powm1", "en > 0", [&] { vostra_powm1(two.data(), 1, seven.data(), -1, 7); }},
      {"vostra_powm_sec", "mn > 0 && mp[mn - 1] != 0",
       [&] { vostra_powm_sec(r.data(), two.data(), 1, seven.data(), 1, two.data(), -2); }},
      {"vostra_powm_sec", "mp[0] & 1",
       [&] { vostra_powm_sec(r.data(), one.data(), 1, one.data(), 1, V{4}.data(), 1); }},
      {"vostra_powm_sec", "en > 0", [&] { vostra_powm_sec(r.data(), one.data(), 1, one.data(), -1, seven.data(), 1); }},
      {"vostra_invert", "mn >= 0", [&] { vostra_invert(r.data(), V{3}.data(), 1, seven.data(), -1); }},
  };
  // Both divisions, with a divisor whose top limb is 0, a one-limb 0 and no limbs at all.
  using Division = void (*)(mp_limb_t*, const mp_limb_t*, mp_size_t, const mp_limb_t*, mp_size_t);
  const std::pair<const char*, Division> divisions[] = {{"vostra_mpn_tdiv_q", vostra_mpn_tdiv_q},
                                                        {"vostra_mpn_tdiv_r", vostra_mpn_tdiv_r}};
  // A divisor is rejected when its top limb is 0, it is a lone zero limb, or it has no limbs.
  const std::pair<const mp_limb_t*, mp_size_t> badDivisors[] = {{topZero.data(), 2}, {zero.data(), 1}, {zero.data(), 0}};
  for (const auto& [name, divide] : divisions) {
    // The init-captures copy the table entries into each lambda, which runs later in the final
    // loop.
    cases.push_back({name, "nn>=dn", [&, divide = divide] { divide(r.data(), one.data(), 1, two.data(), 2); }});
    for (const auto& [d, dn] : badDivisors) {
      cases.push_back({name, "dn > 0 && d[dn - 1] != 0",
                       [&, divide = divide, d = d, dn = dn] { divide(r.data(), three.data(), 3, d, dn); }});
    }
  }
  using Bitwise = void (*)(mp_limb_t*, const mp_limb_t*, const mp_limb_t*, mp_size_t);
  const std::pair<const char*, Bitwise> bitwise[] = {{"vostra_mpn_and_n", vostra_mpn_and_n},
                                                     {"vostra_mpn_andn_n", vostra_mpn_andn_n},
                                                     {"vostra_mpn_ior_n", vostra_mpn_ior_n},
                                                     {"vostra_mpn_xor_n", vostra_mpn_xor_n}};
  for (const auto& [name, op] : bitwise) {
    // A length of zero breaks n > 0 for each of the four limb-wise operations.
    cases.push_back({name, "n > 0", [&, op = op] { op(r.data(), one.data(), one.data(), 0); }});
  }
  // The child's standard error must match the report, and the condition text labels any failure.
  for (const Case& c : cases) EXPECT_DEATH(c.call(), assertionReport(c.entryPoint, c.condition)) << c.condition;
}

}  // namespace
