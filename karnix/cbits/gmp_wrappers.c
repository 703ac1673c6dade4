/* The preconditions below are checked in every build, whatever NDEBUG says. */
#undef NDEBUG
#include "gmp_wrappers.h"

#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#define SIZEOF_QZWORD 8
/* Scratch space of division up to this many limbs lives on the stack. */
#define SCRATCH_STACK_LIMBS 128

static inline int mp_limb_zero_p(const mp_limb_t *p, mp_size_t n) {
  return n == 0 || ((n == 1 || n == -1) && p[0] == 0);
}
static inline mp_size_t mp_size_abs(mp_size_t n) { return n < 0 ? -n : n; }
static inline mp_size_t mp_size_min(mp_size_t a, mp_size_t b) { return a < b ? a : b; }
static inline mp_size_t mp_size_minabs(mp_size_t a, mp_size_t b) { return mp_size_min(mp_size_abs(a), mp_size_abs(b)); }

/* A read-only integer over the caller's limbs, without copying; zero gets size 0. */
static inline mpz_srcptr view_limbs(mpz_ptr z, const mp_limb_t *p, mp_size_t n) {
  return mpz_roinit_n(z, p, mp_limb_zero_p(p, n) ? 0 : n);
}
/* GMP keeps an integer's size in an int, which a larger count would overflow. A macro, so
 * that the assertion report names the entry point that builds the view. */
#define view(z, p, n) (assert(-INT_MAX <= (n) && (n) <= INT_MAX), view_limbs(z, p, n))

/* Whether the an limbs at a and the bn limbs at b share none. Compared as addresses, as
 * the two arrays need not be parts of one object. */
static inline int disjoint(const mp_limb_t *a, mp_size_t an, const mp_limb_t *b, mp_size_t bn) {
  const uintptr_t x = (uintptr_t)a, y = (uintptr_t)b;
  return x + (uintptr_t)an * sizeof(mp_limb_t) <= y || y + (uintptr_t)bn * sizeof(mp_limb_t) <= x;
}

static void copy_limbs(mp_limb_t *dst, mpz_srcptr z, mp_size_t n) {
  if (n > 0) memcpy(dst, mpz_limbs_read(z), (size_t)n * sizeof(mp_limb_t));
}

mp_limb_t vostra_mpn_rshift(mp_limb_t *rp, const mp_limb_t *sp, mp_size_t sn, mp_bitcnt_t count) {
  const mp_size_t w = (mp_size_t)(count / GMP_NUMB_BITS);
  const unsigned b = (unsigned)(count % GMP_NUMB_BITS);
  assert(w < sn);
  const mp_size_t rn = sn - w;
  assert(rp == sp || disjoint(rp, rn, sp, sn));
  if (b != 0) {
    mpn_rshift(rp, sp + w, rn, b);
  } else {
    memmove(rp, sp + w, (size_t)rn * sizeof(mp_limb_t));
  }
  return rp[rn - 1];
}

mp_limb_t vostra_mpn_rshift_2c(mp_limb_t *rp, const mp_limb_t *sp, mp_size_t sn, mp_bitcnt_t count) {
  const mp_size_t w = (mp_size_t)(count / GMP_NUMB_BITS);
  const unsigned b = (unsigned)(count % GMP_NUMB_BITS);
  assert(w < sn);
  mp_size_t rn = sn - w;
  /* The dropped limbs are read after rp is written. */
  assert(disjoint(rp, rn + (b == 0), sp, sn));
  int dropped = 0;
  if (b == 0) {
    rp[rn] = 0;
    memmove(rp, sp + w, (size_t)rn * sizeof(mp_limb_t));
    rn += 1;
  } else {
    dropped = mpn_rshift(rp, sp + w, rn, b) != 0;
  }
  for (mp_size_t i = 0; !dropped && i < w; ++i) dropped = sp[i] != 0;
  if (dropped && mpn_add_1(rp, rp, rn, 1) != 0) abort();
  return rp[rn - 1];
}

mp_limb_t vostra_mpn_lshift(mp_limb_t *rp, const mp_limb_t *sp, mp_size_t sn, mp_bitcnt_t count) {
  const mp_size_t w = (mp_size_t)(count / GMP_NUMB_BITS);
  const unsigned b = (unsigned)(count % GMP_NUMB_BITS);
  assert(sn > 0);
  /* The low limbs of rp are cleared before sp is read. */
  assert(disjoint(rp, sn + w + (b != 0), sp, sn));
  if (w > 0) memset(rp, 0, (size_t)w * sizeof(mp_limb_t));
  if (b != 0) {
    const mp_limb_t c = mpn_lshift(rp + w, sp, sn, b);
    rp[sn + w] = c;
    return c;
  }
  memmove(rp + w, sp, (size_t)sn * sizeof(mp_limb_t));
  return rp[sn + w - 1];
}

double vostra_mpn_get_d(const mp_limb_t *sp, mp_size_t sn, int64_t exponent) {
  if (mp_limb_zero_p(sp, sn)) return 0.0;
  mpz_t z;
  mpz_srcptr v = view(z, sp, sn);
  if (exponent == 0) return mpz_get_d(v);
  signed long e;
  const double d = mpz_get_d_2exp(&e, v);
  /* ldexp takes an int: clamp the sum, which saturates to infinity or zero. */
  long long sum;
  if (__builtin_add_overflow((long long)e, (long long)exponent, &sum)) sum = exponent > 0 ? LLONG_MAX : LLONG_MIN;
  if (sum > INT_MAX) sum = INT_MAX;
  if (sum < INT_MIN) sum = INT_MIN;
  return ldexp(d, (int)sum);
}

mp_limb_t vostra_gcd_word(mp_limb_t x, mp_limb_t y) {
  if (x == 0) return y;
  if (y == 0) return x;
  return mpn_gcd_1(&x, 1, y);
}

mp_limb_t vostra_mpn_gcd_1(const mp_limb_t *x, mp_size_t xn, mp_limb_t y) {
  assert(xn > 0);
  assert(xn == 1 || y != 0);
  if (xn == 1) return vostra_gcd_word(x[0], y);
  return mpn_gcd_1(x, xn, y);
}

mp_size_t vostra_mpn_gcd(mp_limb_t *r, const mp_limb_t *x0, mp_size_t xn, const mp_limb_t *y0, mp_size_t yn) {
  assert(xn >= yn);
  assert(yn > 0);
  assert(xn == yn || yn > 1 || y0[0] != 0);
  /* r has yn limbs: room for the gcd only when y's top limb is not 0. */
  assert(yn == 1 || y0[yn - 1] != 0);
  if (yn == 1) {
    if (xn > 1) {
      r[0] = vostra_mpn_gcd_1(x0, xn, y0[0]);
      return 1;
    }
    assert(xn==yn);
    r[0] = y0[0] != 0 ? vostra_gcd_word(x0[0], y0[0]) : x0[0];
    return 1;
  }
  mpz_t xz, yz, g;
  mpz_init(g);
  mpz_gcd(g, view(xz, x0, xn), view(yz, y0, yn));
  const mp_size_t rn = g[0]._mp_size;
  assert(rn > 0);
  assert(rn <= xn);
  copy_limbs(r, g, rn);
  mpz_clear(g);
  return rn;
}

void vostra_gcdext(mp_limb_t *s0, int32_t *ssn, mp_limb_t *t0, int32_t *stn, mp_limb_t *g0, int32_t *gn,
                   const mp_limb_t *x0, mp_size_t xn, const mp_limb_t *y0, mp_size_t yn) {
  assert(!mp_limb_zero_p(x0, xn) && !mp_limb_zero_p(y0, yn));
  const mp_size_t gn0 = mp_size_minabs(xn, yn);
  mpz_t xz, yz, g, s, t;
  mpz_inits(g, s, t, NULL);
  mpz_gcdext(g, s, t, view(xz, x0, xn), view(yz, y0, yn));

  *gn = g[0]._mp_size;
  assert(0 <= *gn && *gn <= gn0);
  copy_limbs(g0, g, *gn);
  mpz_clear(g);

  /* The bounds hold for the absolute sizes: a negative cofactor has a negative size. */
  *ssn = s[0]._mp_size;
  const mp_size_t sn = mp_size_abs(*ssn);
  assert(sn <= mp_size_abs(yn));
  copy_limbs(s0, s, sn);
  mpz_clear(s);

  *stn = t[0]._mp_size;
  const mp_size_t tn = mp_size_abs(*stn);
  assert(tn <= mp_size_abs(xn));
  copy_limbs(t0, t, tn);
  mpz_clear(t);
}

/* Division into q and r where one of them is not wanted: that one goes to scratch
 * space, on the stack when small. */
static void tdiv_with_scratch(mp_limb_t *q, mp_limb_t *r, mp_size_t scratch_n, const mp_limb_t *n, mp_size_t nn,
                              const mp_limb_t *d, mp_size_t dn) {
  mp_limb_t stack[SCRATCH_STACK_LIMBS];
  mp_limb_t *scratch = stack;
  if (scratch_n > SCRATCH_STACK_LIMBS) {
    scratch = malloc((size_t)scratch_n * sizeof(mp_limb_t));
    if (scratch == NULL) vostra_out_of_memory();
  }
  mpn_tdiv_qr(q != NULL ? q : scratch, r != NULL ? r : scratch, 0, n, nn, d, dn);
  if (scratch != stack) free(scratch);
}

/* GMP's division needs a normalised, non-zero divisor (a zero top limb gives a wrong
 * quotient, a zero divisor a quiet result or a trap) and results apart from the operands. */
void vostra_mpn_tdiv_q(mp_limb_t *q, const mp_limb_t *n, mp_size_t nn, const mp_limb_t *d, mp_size_t dn) {
  assert(nn>=dn);
  assert(dn > 0 && d[dn - 1] != 0);
  assert(disjoint(q, nn - dn + 1, n, nn) && disjoint(q, nn - dn + 1, d, dn));
  tdiv_with_scratch(q, NULL, dn, n, nn, d, dn);
}

void vostra_mpn_tdiv_r(mp_limb_t *r, const mp_limb_t *n, mp_size_t nn, const mp_limb_t *d, mp_size_t dn) {
  assert(nn>=dn);
  assert(dn > 0 && d[dn - 1] != 0);
  assert(disjoint(r, dn, n, nn) && disjoint(r, dn, d, dn));
  tdiv_with_scratch(NULL, r, nn - dn + 1, n, nn, d, dn);
}

uint64_t vostra_mpn_sizeinbase(const mp_limb_t *s, mp_size_t sn, int64_t base) {
  assert(2 <= base && base <= 256);
  if (mp_limb_zero_p(s, sn)) return 1;
  mpz_t z;
  return mpz_sizeinbase(view(z, s, sn), (int)base);
}

uint64_t vostra_mpn_sizeinbase1(mp_limb_t s, int64_t base) {
  if (s == 0) return 1;
  return vostra_mpn_sizeinbase(&s, 1, base);
}

uint64_t vostra_mpn_export(const mp_limb_t *s, mp_size_t sn, void *destptr, int64_t destofs, int64_t msbf) {
  assert(msbf == 0 || msbf == 1);
  if (mp_limb_zero_p(s, sn)) return 0;
  mpz_t z;
  size_t count = 0;
  mpz_export((unsigned char *)destptr + destofs, &count, msbf ? 1 : -1, 1, 0, 0, view(z, s, sn));
  return count;
}

uint64_t vostra_mpn_export1(mp_limb_t s, void *destptr, int64_t destofs, int64_t msbf) {
  return vostra_mpn_export(&s, 1, destptr, destofs, msbf);
}

uint64_t vostra_mpn_import1(const void *srcptr, uint64_t srcofs, uint64_t srclen, int64_t msbf) {
  assert(msbf == 0 || msbf == 1);
  assert(srclen <= SIZEOF_QZWORD);
  const unsigned char *p = (const unsigned char *)srcptr + srcofs;
  mp_limb_t w = 0;
  for (uint64_t k = 0; k < srclen; ++k) {
    const unsigned shift = msbf ? (unsigned)(8 * (srclen - 1 - k)) : (unsigned)(8 * k);
    w |= (mp_limb_t)p[k] << shift;
  }
  return w;
}

void vostra_mpn_import(mp_limb_t *r, const void *srcptr, uint64_t srcofs, uint64_t srclen, int64_t msbf) {
  assert(msbf == 0 || msbf == 1);
  const unsigned char *p = (const unsigned char *)srcptr + srcofs;
  const uint64_t q = srclen / 8;
  const uint64_t t = srclen % 8;
  if (msbf) {
    if (t > 0) r[q] = vostra_mpn_import1(p, 0, t, 1);
    for (uint64_t i = 0; i < q; ++i) r[q - 1 - i] = vostra_mpn_import1(p, t + 8 * i, 8, 1);
  } else {
    for (uint64_t i = 0; i < q; ++i) r[i] = vostra_mpn_import1(p, 8 * i, 8, 0);
    if (t > 0) r[q] = vostra_mpn_import1(p, 8 * q, t, 0);
  }
}

uint64_t vostra_scan_nzbyte(const void *srcptr, uint64_t srcofs, uint64_t srclen) {
  const unsigned char *p = srcptr;
  const uint64_t end = srcofs + srclen;
  uint64_t i = srcofs;
  while (i < end && p[i] == 0) ++i;
  return i;
}

uint64_t vostra_rscan_nzbyte(const void *srcptr, uint64_t srcofs, uint64_t srclen) {
  const unsigned char *p = (const unsigned char *)srcptr + srcofs;
  uint64_t n = srclen;
  while (n > 0 && p[n - 1] == 0) --n;
  return n;
}

int64_t vostra_test_prime(const mp_limb_t *s, mp_size_t sn, int64_t rep) {
  if (mp_limb_zero_p(s, sn)) return 0;
  mpz_t z;
  return mpz_probab_prime_p(view(z, s, sn), (int)rep);
}

int64_t vostra_test_prime1(mp_limb_t limb, int64_t rep) { return vostra_test_prime(&limb, 1, rep); }

mp_limb_t vostra_next_prime(mp_limb_t *rp, const mp_limb_t *sp, mp_size_t sn) {
  assert(sn>=0);
  /* The prime has sn or sn + 1 limbs only when sp's top limb counts. */
  assert(sn <= 1 || sp[sn - 1] != 0);
  if (sn == 0) return 2;
  if (sn == 1 && sp[0] < 2) {
    rp[0] = 2;
    return 0;
  }
  mpz_t z, r;
  mpz_init(r);
  mpz_nextprime(r, view(z, sp, sn));
  const mp_size_t rn = r[0]._mp_size;
  assert(rn == sn || rn == sn+1);
  copy_limbs(rp, r, sn);
  const mp_limb_t carry = rn == sn + 1 ? mpz_limbs_read(r)[sn] : 0;
  mpz_clear(r);
  return carry;
}

mp_limb_t vostra_next_prime1(mp_limb_t limb, mp_limb_t *carry) {
  *carry = 0;
  if (limb < 2) return 2;
  mpz_t z, rop;
  mpz_init(rop);
  mpz_nextprime(rop, view(z, &limb, 1));
  assert(rop[0]._mp_size > 0);
  const mp_limb_t *d = mpz_limbs_read(rop);
  const mp_limb_t low = d[0];
  if (rop[0]._mp_size > 1) *carry = d[1];
  mpz_clear(rop);
  return low;
}

typedef void powm_function(mpz_ptr, mpz_srcptr, mpz_srcptr, mpz_srcptr);

/* b^e mod m by mpz_powm or mpz_powm_sec into rp, of mn limbs; the caller has settled
 * m = 1 and e = 0. */
static mp_size_t powm_into(mp_limb_t *rp, powm_function *powm, mpz_srcptr b, mpz_srcptr e, mpz_srcptr m,
                           mp_size_t mn) {
  mpz_t r;
  mpz_init(r);
  powm(r, b, e, m);
  const mp_size_t rn = r[0]._mp_size;
  if (rn != 0) {
    assert(0 < rn && rn <= mn);
    copy_limbs(rp, r, rn);
  }
  mpz_clear(r);
  return rn;
}

mp_size_t vostra_powm(mp_limb_t *rp, const mp_limb_t *bp, mp_size_t bn, const mp_limb_t *ep, mp_size_t en,
                      const mp_limb_t *mp, mp_size_t mn) {
  assert(!mp_limb_zero_p(mp,mn));
  assert(mn > 0 && mp[mn - 1] != 0);
  if (mn == 1 && mp[0] == 1) return 0;
  if (mp_limb_zero_p(ep, en)) {
    rp[0] = 1;
    return 1;
  }
  /* GMP reads a negative exponent as a power of the inverse. */
  assert(en > 0);
  mpz_t bz, ez, mz;
  return powm_into(rp, mpz_powm, view(bz, bp, bn), view(ez, ep, en), view(mz, mp, mn), mn);
}

mp_limb_t vostra_powm1(const mp_limb_t *bp, mp_size_t bn, const mp_limb_t *ep, mp_size_t en, mp_limb_t m0) {
  assert(m0);
  if (m0 == 1) return 0;
  if (mp_limb_zero_p(ep, en)) return 1;
  assert(en > 0);
  mpz_t bz, ez, mz, r;
  mpz_init(r);
  mpz_powm(r, view(bz, bp, bn), view(ez, ep, en), view(mz, &m0, 1));
  assert(r[0]._mp_size == 0 || r[0]._mp_size == 1);
  const mp_limb_t result = r[0]._mp_size != 0 ? mpz_limbs_read(r)[0] : 0;
  mpz_clear(r);
  return result;
}

mp_limb_t vostra_powm_word(mp_limb_t b0, mp_limb_t e0, mp_limb_t m0) {
  return vostra_powm1(&b0, b0 != 0 ? 1 : 0, &e0, e0 != 0 ? 1 : 0, m0);
}

mp_size_t vostra_powm_sec(mp_limb_t *rp, const mp_limb_t *bp, mp_size_t bn, const mp_limb_t *ep, mp_size_t en,
                          const mp_limb_t *mp, mp_size_t mn) {
  assert(!mp_limb_zero_p(mp,mn));
  assert(mn > 0 && mp[mn - 1] != 0);
  assert(mp[0] & 1);
  if (mn == 1 && mp[0] == 1) return 0;
  if (mp_limb_zero_p(ep, en)) {
    rp[0] = 1;
    return 1;
  }
  assert(en > 0);
  mpz_t bz, ez, mz;
  return powm_into(rp, mpz_powm_sec, view(bz, bp, bn), view(ez, ep, en), view(mz, mp, mn), mn);
}

mp_size_t vostra_invert(mp_limb_t *rp, const mp_limb_t *xp, mp_size_t xn, const mp_limb_t *mp, mp_size_t mn) {
  assert(mn >= 0);
  if (mp_limb_zero_p(xp, xn) || mp_limb_zero_p(mp, mn) || (mn == 1 && mp[0] <= 1)) return 0;
  mpz_t xz, mz, r;
  mpz_init(r);
  mp_size_t rn = 0;
  if (mpz_invert(r, view(xz, xp, xn), view(mz, mp, mn))) {
    rn = r[0]._mp_size;
    if (rn != 0) {
      assert(0 < rn && rn <= mn);
      copy_limbs(rp, r, rn);
    }
  }
  mpz_clear(r);
  return rn;
}

mp_limb_t vostra_invert_word(mp_limb_t x0, mp_limb_t m0) {
  if (m0 < 2 || x0 == 0) return 0;
  if (x0 == 1) return 1;
  mpz_t xz, mz, r;
  mpz_init(r);
  mp_limb_t result = 0;
  if (mpz_invert(r, view(xz, &x0, 1), view(mz, &m0, 1))) {
    const mp_size_t rn = r[0]._mp_size;
    assert(rn == 0 || rn == 1);
    result = rn != 0 ? mpz_limbs_read(r)[0] : 0;
  }
  mpz_clear(r);
  return result;
}

/* GMP's bitwise operations run at least one limb through, whatever n says. How the result
 * overlaps the operands is left to GMP's rules: a check of it, small as it is, took a tenth
 * of the time of a bitwise operation of ten limbs through the library. */
void vostra_mpn_and_n(mp_limb_t *rp, const mp_limb_t *s1p, const mp_limb_t *s2p, mp_size_t n) {
  assert(n > 0);
  mpn_and_n(rp, s1p, s2p, n);
}
void vostra_mpn_andn_n(mp_limb_t *rp, const mp_limb_t *s1p, const mp_limb_t *s2p, mp_size_t n) {
  assert(n > 0);
  mpn_andn_n(rp, s1p, s2p, n);
}
void vostra_mpn_ior_n(mp_limb_t *rp, const mp_limb_t *s1p, const mp_limb_t *s2p, mp_size_t n) {
  assert(n > 0);
  mpn_ior_n(rp, s1p, s2p, n);
}
void vostra_mpn_xor_n(mp_limb_t *rp, const mp_limb_t *s1p, const mp_limb_t *s2p, mp_size_t n) {
  assert(n > 0);
  mpn_xor_n(rp, s1p, s2p, n);
}
