/* C entry points over GMP's natural-number (mpn) and integer (mpz) functions. Numbers
 * are limb arrays, least significant limb first, with a limb count; results go into
 * arrays that the caller sized for the largest result. Broken preconditions stop the
 * process through the C library's assertion report; these checks stay in release builds. */
#ifndef KARNIX_GMP_WRAPPERS_H
#define KARNIX_GMP_WRAPPERS_H

#include <gmp.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

mp_limb_t vostra_mpn_rshift(mp_limb_t *rp, const mp_limb_t *sp, mp_size_t sn, mp_bitcnt_t count);
mp_limb_t vostra_mpn_rshift_2c(mp_limb_t *rp, const mp_limb_t *sp, mp_size_t sn, mp_bitcnt_t count);
mp_limb_t vostra_mpn_lshift(mp_limb_t *rp, const mp_limb_t *sp, mp_size_t sn, mp_bitcnt_t count);
double vostra_mpn_get_d(const mp_limb_t *sp, mp_size_t sn, int64_t exponent);

mp_limb_t vostra_gcd_word(mp_limb_t x, mp_limb_t y);
mp_limb_t vostra_mpn_gcd_1(const mp_limb_t *x, mp_size_t xn, mp_limb_t y);
mp_size_t vostra_mpn_gcd(mp_limb_t *r, const mp_limb_t *x0, mp_size_t xn, const mp_limb_t *y0, mp_size_t yn);
void vostra_gcdext(mp_limb_t *s0, int32_t *ssn, mp_limb_t *t0, int32_t *stn, mp_limb_t *g0, int32_t *gn,
                   const mp_limb_t *x0, mp_size_t xn, const mp_limb_t *y0, mp_size_t yn);

void vostra_mpn_tdiv_q(mp_limb_t *q, const mp_limb_t *n, mp_size_t nn, const mp_limb_t *d, mp_size_t dn);
void vostra_mpn_tdiv_r(mp_limb_t *r, const mp_limb_t *n, mp_size_t nn, const mp_limb_t *d, mp_size_t dn);

uint64_t vostra_mpn_sizeinbase(const mp_limb_t *s, mp_size_t sn, int64_t base);
uint64_t vostra_mpn_sizeinbase1(mp_limb_t s, int64_t base);
uint64_t vostra_mpn_export(const mp_limb_t *s, mp_size_t sn, void *destptr, int64_t destofs, int64_t msbf);
uint64_t vostra_mpn_export1(mp_limb_t s, void *destptr, int64_t destofs, int64_t msbf);
uint64_t vostra_mpn_import1(const void *srcptr, uint64_t srcofs, uint64_t srclen, int64_t msbf);
void vostra_mpn_import(mp_limb_t *r, const void *srcptr, uint64_t srcofs, uint64_t srclen, int64_t msbf);
uint64_t vostra_scan_nzbyte(const void *srcptr, uint64_t srcofs, uint64_t srclen);
uint64_t vostra_rscan_nzbyte(const void *srcptr, uint64_t srcofs, uint64_t srclen);

int64_t vostra_test_prime(const mp_limb_t *s, mp_size_t sn, int64_t rep);
int64_t vostra_test_prime1(mp_limb_t limb, int64_t rep);
mp_limb_t vostra_next_prime(mp_limb_t *rp, const mp_limb_t *sp, mp_size_t sn);
/* The next prime above limb: its low limb is returned and the limb above it (1 for
 * primes of 2^64 and more, else 0) is stored in *carry. */
mp_limb_t vostra_next_prime1(mp_limb_t limb, mp_limb_t *carry);

mp_size_t vostra_powm(mp_limb_t *rp, const mp_limb_t *bp, mp_size_t bn, const mp_limb_t *ep, mp_size_t en,
                      const mp_limb_t *mp, mp_size_t mn);
mp_limb_t vostra_powm1(const mp_limb_t *bp, mp_size_t bn, const mp_limb_t *ep, mp_size_t en, mp_limb_t m0);
mp_limb_t vostra_powm_word(mp_limb_t b0, mp_limb_t e0, mp_limb_t m0);
mp_size_t vostra_powm_sec(mp_limb_t *rp, const mp_limb_t *bp, mp_size_t bn, const mp_limb_t *ep, mp_size_t en,
                          const mp_limb_t *mp, mp_size_t mn);
mp_size_t vostra_invert(mp_limb_t *rp, const mp_limb_t *xp, mp_size_t xn, const mp_limb_t *mp, mp_size_t mn);
mp_limb_t vostra_invert_word(mp_limb_t x0, mp_limb_t m0);

void vostra_mpn_and_n(mp_limb_t *rp, const mp_limb_t *s1p, const mp_limb_t *s2p, mp_size_t n);
void vostra_mpn_andn_n(mp_limb_t *rp, const mp_limb_t *s1p, const mp_limb_t *s2p, mp_size_t n);
void vostra_mpn_ior_n(mp_limb_t *rp, const mp_limb_t *s1p, const mp_limb_t *s2p, mp_size_t n);
void vostra_mpn_xor_n(mp_limb_t *rp, const mp_limb_t *s1p, const mp_limb_t *s2p, mp_size_t n);

/* Called when scratch space cannot be allocated; raises std::bad_alloc in the caller. */
__attribute__((noreturn)) void vostra_out_of_memory(void);

#ifdef __cplusplus
}
#endif

#endif
