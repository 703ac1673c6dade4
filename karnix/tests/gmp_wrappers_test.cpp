#include "gmp_wrappers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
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
    V r(c.out.size(), 99);
    vostra_mpn_rshift_2c(r.data(), c.in.data(), static_cast<mp_size_t>(c.in.size()), c.count);
    EXPECT_EQ(r, c.out) << c.in[0] << " >> " << c.count;
  }
  V r(2, 99);
  EXPECT_EQ(vostra_mpn_lshift(r.data(), V{1}.data(), 1, 64), 1u);
  EXPECT_EQ(r, (V{0, 1}));
  EXPECT_EQ(vostra_mpn_lshift(r.data(), V{mp_limb_t{1} << 63}.data(), 1, 1), 1u);
  EXPECT_EQ(r, (V{0, 1}));
  EXPECT_EQ(vostra_mpn_lshift(r.data(), V{1}.data(), 1, 1), 0u);
  EXPECT_EQ(r, (V{2, 0}));
  V s(1);
  EXPECT_EQ(vostra_mpn_rshift(s.data(), V{7, 12}.data(), 2, 66), 3u);
}

TEST(GmpWrappers, ToDouble) {
  V zero{0};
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
  EXPECT_EQ(vostra_mpn_get_d(one.data(), 1, -(int64_t{1} << 32) + 1), 0.0);
  EXPECT_EQ(vostra_mpn_get_d(one.data(), 1, std::numeric_limits<int64_t>::min()), 0.0);
}

TEST(GmpWrappers, Gcd) {
  EXPECT_EQ(vostra_gcd_word(0, 0), 0u);
  EXPECT_EQ(vostra_gcd_word(0, 7), 7u);
  EXPECT_EQ(vostra_gcd_word(12, 18), 6u);
  EXPECT_EQ(vostra_mpn_gcd_1(V{0, 1}.data(), 2, 12), 4u);
  V r(2);
  EXPECT_EQ(vostra_mpn_gcd(r.data(), V{9}.data(), 1, V{0}.data(), 1), 1);
  EXPECT_EQ(r[0], 9u);
  EXPECT_EQ(vostra_mpn_gcd(r.data(), V{0, 6}.data(), 2, V{0, 4}.data(), 2), 2);
  EXPECT_EQ(r, (V{0, 2}));
}

TEST(GmpWrappers, ExtendedGcdWithSignedOperands) {
  struct Case {
    int64_t x, y;
  };
  for (auto c : {Case{240, 46}, Case{-240, 46}, Case{240, -46}, Case{-4, 6}, Case{7, -7}, Case{1, -1000003}}) {
    mp_limb_t ax = static_cast<mp_limb_t>(c.x < 0 ? -c.x : c.x);
    mp_limb_t ay = static_cast<mp_limb_t>(c.y < 0 ? -c.y : c.y);
    mp_limb_t s = 0, t = 0, g = 0;
    int32_t sn = 0, tn = 0, gn = 0;
    vostra_gcdext(&s, &sn, &t, &tn, &g, &gn, &ax, c.x < 0 ? -1 : 1, &ay, c.y < 0 ? -1 : 1);
    ASSERT_EQ(gn, 1);
    int64_t sv = sn < 0 ? -static_cast<int64_t>(s) : sn == 0 ? 0 : static_cast<int64_t>(s);
    int64_t tv = tn < 0 ? -static_cast<int64_t>(t) : tn == 0 ? 0 : static_cast<int64_t>(t);
    EXPECT_EQ(sv * c.x + tv * c.y, static_cast<int64_t>(g)) << c.x << " " << c.y;
  }
}

TEST(GmpWrappers, Division) {
  V n{0, 0, 1};  // 2^128
  V d{1, 1};     // 2^64 + 1
  V q(2), r(2);
  vostra_mpn_tdiv_q(q.data(), n.data(), 3, d.data(), 2);
  vostra_mpn_tdiv_r(r.data(), n.data(), 3, d.data(), 2);
  EXPECT_EQ(q, (V{kMax, 0}));
  EXPECT_EQ(r, (V{1, 0}));
  // Scratch beyond the stack limit comes from the heap.
  V big(300, kMax);
  V small(2, kMax);
  V q2(299), r2(2);
  vostra_mpn_tdiv_q(q2.data(), big.data(), 300, small.data(), 2);
  vostra_mpn_tdiv_r(r2.data(), big.data(), 300, small.data(), 2);
  EXPECT_EQ(r2, (V{0, 0}));
  EXPECT_EQ(q2[0], 1u);
}

TEST(GmpWrappers, ModularPowerAndInverse) {
  V r(2, 99);
  EXPECT_EQ(vostra_powm(r.data(), V{5}.data(), 1, V{3}.data(), 1, V{1}.data(), 1), 0);
  EXPECT_EQ(vostra_powm(r.data(), V{5}.data(), 1, V{}.data(), 0, V{7}.data(), 1), 1);
  EXPECT_EQ(r[0], 1u);
  EXPECT_EQ(vostra_powm(r.data(), V{}.data(), 0, V{3}.data(), 1, V{7}.data(), 1), 0);
  EXPECT_EQ(vostra_powm(r.data(), V{2}.data(), -1, V{3}.data(), 1, V{5}.data(), 1), 1);
  EXPECT_EQ(r[0], 2u);  // -8 mod 5
  EXPECT_EQ(vostra_powm_word(4, 13, 497), 445u);
  EXPECT_EQ(vostra_powm_word(0, 0, 1), 0u);
  EXPECT_EQ(vostra_powm_word(0, 0, 5), 1u);
  EXPECT_EQ(vostra_powm_sec(r.data(), V{4}.data(), 1, V{13}.data(), 1, V{497}.data(), 1), 1);
  EXPECT_EQ(r[0], 445u);

  EXPECT_EQ(vostra_invert(r.data(), V{3}.data(), 1, V{7}.data(), 1), 1);
  EXPECT_EQ(r[0], 5u);
  EXPECT_EQ(vostra_invert(r.data(), V{3}.data(), -1, V{7}.data(), 1), 1);
  EXPECT_EQ(r[0], 2u);
  EXPECT_EQ(vostra_invert(r.data(), V{2}.data(), 1, V{4}.data(), 1), 0);
  EXPECT_EQ(vostra_invert(r.data(), V{2}.data(), 1, V{1}.data(), 1), 0);
  EXPECT_EQ(vostra_invert_word(3, 7), 5u);
  EXPECT_EQ(vostra_invert_word(2, 4), 0u);
  EXPECT_EQ(vostra_invert_word(1, 9), 1u);
}

TEST(GmpWrappers, BytesAndScans) {
  std::array<unsigned char, 9> out{};
  V x{0x0102};
  EXPECT_EQ(vostra_mpn_export(x.data(), 1, out.data(), 1, 1), 2u);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 2);
  EXPECT_EQ(vostra_mpn_export(x.data(), -1, out.data(), 0, 0), 2u);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(vostra_mpn_export(V{}.data(), 0, out.data(), 0, 0), 0u);
  EXPECT_EQ(vostra_mpn_export1(0, out.data(), 0, 1), 0u);

  const std::array<unsigned char, 9> in{1, 0, 0, 0, 0, 0, 0, 0, 2};
  V r(2);
  vostra_mpn_import(r.data(), in.data(), 0, 9, 1);
  EXPECT_EQ(r, (V{2, 1}));
  vostra_mpn_import(r.data(), in.data(), 0, 9, 0);
  EXPECT_EQ(r, (V{1, 2}));
  EXPECT_EQ(vostra_mpn_import1(in.data(), 7, 2, 1), 2u);
  EXPECT_EQ(vostra_mpn_import1(in.data(), 7, 2, 0), 0x200u);
  EXPECT_EQ(vostra_mpn_import1(in.data(), 0, 0, 0), 0u);

  const std::array<unsigned char, 3> a{0, 0, 5}, zeros{0, 0, 0}, b{5, 0, 0};
  EXPECT_EQ(vostra_scan_nzbyte(a.data(), 0, 3), 2u);
  EXPECT_EQ(vostra_scan_nzbyte(zeros.data(), 0, 2), 2u);
  EXPECT_EQ(vostra_scan_nzbyte(zeros.data(), 1, 2), 3u);
  EXPECT_EQ(vostra_rscan_nzbyte(b.data(), 0, 3), 1u);
  EXPECT_EQ(vostra_rscan_nzbyte(zeros.data(), 0, 2), 0u);
}

TEST(GmpWrappers, DigitsAndPrimes) {
  for (int64_t base : {2, 10, 256}) EXPECT_EQ(vostra_mpn_sizeinbase(V{0}.data(), 0, base), 1u);
  EXPECT_EQ(vostra_mpn_sizeinbase1(0, 1000), 1u);
  EXPECT_EQ(vostra_mpn_sizeinbase1(255, 256), 1u);
  EXPECT_EQ(vostra_mpn_sizeinbase(V{0, 1}.data(), 2, 2), 65u);
  EXPECT_EQ(vostra_test_prime1(0, 25), 0);
  EXPECT_EQ(vostra_test_prime1(2, 25), 2);
  EXPECT_EQ(vostra_test_prime(V{0, 1}.data(), 2, 25), 0);

  V r(1, 99);
  EXPECT_EQ(vostra_next_prime(r.data(), nullptr, 0), 2u);
  EXPECT_EQ(r[0], 99u);
  EXPECT_EQ(vostra_next_prime(r.data(), V{1}.data(), 1), 0u);
  EXPECT_EQ(r[0], 2u);
  EXPECT_EQ(vostra_next_prime(r.data(), V{kMax}.data(), 1), 1u);
  EXPECT_EQ(r[0], 13u);
}

TEST(GmpWrappers, NextPrimeOfOneLimbReportsTheLimbAbove) {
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

// The regular expression matching the C library's report of a failed assertion.
std::string assertionReport(const std::string& condition) {
  std::string escaped;
  for (char c : condition) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  return "Assertion `" + escaped + "' failed";
}

TEST(GmpWrappersDeathTest, BrokenPreconditionsStopWithTheirConditionText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  V one{1}, two{1, 1}, zero{0}, r(4);
  mp_limb_t s = 0;
  EXPECT_DEATH(vostra_mpn_gcd_1(one.data(), 0, 1), assertionReport("xn > 0"));
  EXPECT_DEATH(vostra_mpn_gcd_1(two.data(), 2, 0), assertionReport("xn == 1 || y != 0"));
  EXPECT_DEATH(vostra_mpn_gcd(r.data(), one.data(), 1, two.data(), 2), assertionReport("xn >= yn"));
  EXPECT_DEATH(vostra_mpn_gcd(r.data(), one.data(), 1, one.data(), 0), assertionReport("yn > 0"));
  EXPECT_DEATH(vostra_mpn_gcd(r.data(), two.data(), 2, zero.data(), 1),
               assertionReport("xn == yn || yn > 1 || y0[0] != 0"));
  EXPECT_DEATH(vostra_mpn_tdiv_q(r.data(), one.data(), 1, two.data(), 2), assertionReport("nn>=dn"));
  EXPECT_DEATH(vostra_mpn_tdiv_r(r.data(), one.data(), 1, two.data(), 2), assertionReport("nn>=dn"));
  EXPECT_DEATH(vostra_mpn_sizeinbase(one.data(), 1, 257), assertionReport("2 <= base && base <= 256"));
  EXPECT_DEATH(vostra_mpn_export(one.data(), 1, &s, 0, 2), assertionReport("msbf == 0 || msbf == 1"));
  EXPECT_DEATH(vostra_mpn_import(r.data(), &s, 0, 1, -1), assertionReport("msbf == 0 || msbf == 1"));
  EXPECT_DEATH(vostra_mpn_import1(r.data(), 0, 9, 0), assertionReport("srclen <= SIZEOF_QZWORD"));
  EXPECT_DEATH(vostra_next_prime(r.data(), one.data(), -1), assertionReport("sn>=0"));
  EXPECT_DEATH(vostra_powm(r.data(), one.data(), 1, one.data(), 1, zero.data(), 1),
               assertionReport("!mp_limb_zero_p(mp,mn)"));
  EXPECT_DEATH(vostra_powm1(one.data(), 1, one.data(), 1, 0), assertionReport("m0"));
  V even{4};
  EXPECT_DEATH(vostra_powm_sec(r.data(), one.data(), 1, one.data(), 1, even.data(), 1), assertionReport("mp[0] & 1"));
  V seven{7};
  EXPECT_DEATH(vostra_powm_sec(r.data(), one.data(), 1, one.data(), -1, seven.data(), 1), assertionReport("en > 0"));
}

}  // namespace
