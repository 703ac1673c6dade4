/* C entry points over GMP's natural-number and integer functions, callable from C and
 * C++ alike. Numbers are arrays of 64-bit limbs, least significant limb first, with a
 * limb count (signed where the sign of the count is the sign of the number, never
 * negative otherwise); results go into arrays that the caller sized for the largest
 * result. A number is normalised when its top limb is not 0 (zero may also be one limb
 * holding 0).
 *
 * Each entry point checks the preconditions stated with it, in every build whatever
 * NDEBUG says: a broken one stops the process through the C library's assertion report,
 * which names the entry point and the condition. Where an entry point hands a number to
 * GMP's integer functions (the conversion to double, the gcds of many limbs, the digit
 * count, the export, the primes, the powers and the inverse), a count of 2^31 limbs or
 * more stops it too, as GMP's integers cannot hold it. The result sizes stated are the
 * caller's to provide: nothing can check them.
 *
 * The types are GMP's own on 64-bit platforms (a limb is uint64_t, a limb count int64_t,
 * a bit count uint64_t), so this header needs no GMP header. Built and installed with
 * the library over GMP only (backendName() is "gmp"). */
#pragma once

#include <stdint.h>

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* Shifts: rp gets sn - count/64 limbs (right) or sn + count/64 limbs, plus one when
 * count is not a multiple of 64 (left); the top limb written is returned. The _2c form
 * gives the magnitude of floor(-sp / 2^count), and its rp needs one limb more when count
 * is a multiple of 64. Requires sn >= 1, and count/64 < sn for the right shifts; rp
 * shares no limb with sp, except that vostra_mpn_rshift may shift in place (rp == sp). */
uint64_t vostra_mpn_rshift(uint64_t *rp, const uint64_t *sp, int64_t sn, uint64_t count);
uint64_t vostra_mpn_rshift_2c(uint64_t *rp, const uint64_t *sp, int64_t sn, uint64_t count);
uint64_t vostra_mpn_lshift(uint64_t *rp, const uint64_t *sp, int64_t sn, uint64_t count);
/* sp * 2^exponent as a double, truncated towards zero; sn signed. */
double vostra_mpn_get_d(const uint64_t *sp, int64_t sn, int64_t exponent);

/* Greatest common divisors. vostra_mpn_gcd_1 requires xn >= 1, and y != 0 when
 * xn > 1. vostra_mpn_gcd requires xn >= yn >= 1 and y normalised and non-zero, except
 * that y may be 0 when xn = yn = 1; it writes yn limbs at most and returns the count.
 * vostra_gcdext requires x and y non-zero; it takes signed sizes and returns signed sizes
 * through the pointers, with g = s*x + t*y (g0 gets min(|xn|, |yn|) limbs at most, s0
 * |yn| and t0 |xn|). */
uint64_t vostra_gcd_word(uint64_t x, uint64_t y);
uint64_t vostra_mpn_gcd_1(const uint64_t *x, int64_t xn, uint64_t y);
int64_t vostra_mpn_gcd(uint64_t *r, const uint64_t *x0, int64_t xn, const uint64_t *y0, int64_t yn);
void vostra_gcdext(uint64_t *s0, int32_t *ssn, uint64_t *t0, int32_t *stn, uint64_t *g0, int32_t *gn,
                   const uint64_t *x0, int64_t xn, const uint64_t *y0, int64_t yn);

/* Truncating division: nn - dn + 1 quotient limbs, dn remainder limbs. Requires
 * nn >= dn >= 1 and d normalised (so not zero); q or r shares no limb with n or d. */
void vostra_mpn_tdiv_q(uint64_t *q, const uint64_t *n, int64_t nn, const uint64_t *d, int64_t dn);
void vostra_mpn_tdiv_r(uint64_t *r, const uint64_t *n, int64_t nn, const uint64_t *d, int64_t dn);

/* Digits in a base from 2 to 256 (1 for zero; the one-limb form does not check the base
 * of zero), and the byte format: the magnitude without leading zero bytes, most
 * significant byte first when msbf is 1, least significant first when it is 0 (no other
 * value); vostra_mpn_import1 assembles 8 bytes at most. */
uint64_t vostra_mpn_sizeinbase(const uint64_t *s, int64_t sn, int64_t base);
uint64_t vostra_mpn_sizeinbase1(uint64_t s, int64_t base);
uint64_t vostra_mpn_export(const uint64_t *s, int64_t sn, void *destptr, int64_t destofs, int64_t msbf);
uint64_t vostra_mpn_export1(uint64_t s, void *destptr, int64_t destofs, int64_t msbf);
uint64_t vostra_mpn_import1(const void *srcptr, uint64_t srcofs, uint64_t srclen, int64_t msbf);
void vostra_mpn_import(uint64_t *r, const void *srcptr, uint64_t srcofs, uint64_t srclen, int64_t msbf);
/* The offset of the first non-zero byte from srcofs on (srcofs + srclen when none), and
 * the count of bytes from srcofs through the last non-zero one (0 when none). */
uint64_t vostra_scan_nzbyte(const void *srcptr, uint64_t srcofs, uint64_t srclen);
uint64_t vostra_rscan_nzbyte(const void *srcptr, uint64_t srcofs, uint64_t srclen);

/* 2 prime, 1 probably prime, 0 composite, after rep rounds. */
int64_t vostra_test_prime(const uint64_t *s, int64_t sn, int64_t rep);
int64_t vostra_test_prime1(uint64_t limb, int64_t rep);
/* The next prime above sp, sn >= 0 and sp normalised: its low sn limbs go to rp and
 * the limb above them is returned (0 when the prime still has sn limbs). */
uint64_t vostra_next_prime(uint64_t *rp, const uint64_t *sp, int64_t sn);
/* The next prime above limb: its low limb is returned and the limb above it (1 for
 * primes of 2^64 and more, else 0) is stored in *carry. */
uint64_t vostra_next_prime1(uint64_t limb, uint64_t *carry);

/* b^e mod m into rp (mn limbs), the count written returned; bn signed. Requires m
 * normalised and non-zero (m0 != 0) and en >= 0. The _sec form takes the same time
 * whatever the exponent's bits, and needs an odd modulus. */
int64_t vostra_powm(uint64_t *rp, const uint64_t *bp, int64_t bn, const uint64_t *ep, int64_t en,
                    const uint64_t *mp, int64_t mn);
uint64_t vostra_powm1(const uint64_t *bp, int64_t bn, const uint64_t *ep, int64_t en, uint64_t m0);
uint64_t vostra_powm_word(uint64_t b0, uint64_t e0, uint64_t m0);
int64_t vostra_powm_sec(uint64_t *rp, const uint64_t *bp, int64_t bn, const uint64_t *ep, int64_t en,
                        const uint64_t *mp, int64_t mn);
/* The inverse of x modulo m into rp (mn limbs); 0 limbs when there is none (also for
 * x = 0 and m <= 1). */
int64_t vostra_invert(uint64_t *rp, const uint64_t *xp, int64_t xn, const uint64_t *mp, int64_t mn);
uint64_t vostra_invert_word(uint64_t x0, uint64_t m0);

/* Bitwise and, and-not, or, exclusive or over n >= 1 limbs (rp may be s1p or s2p). */
void vostra_mpn_and_n(uint64_t *rp, const uint64_t *s1p, const uint64_t *s2p, int64_t n);
void vostra_mpn_andn_n(uint64_t *rp, const uint64_t *s1p, const uint64_t *s2p, int64_t n);
void vostra_mpn_ior_n(uint64_t *rp, const uint64_t *s1p, const uint64_t *s2p, int64_t n);
void vostra_mpn_xor_n(uint64_t *rp, const uint64_t *s1p, const uint64_t *s2p, int64_t n);

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop
