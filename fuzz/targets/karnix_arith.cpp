// karnix Integer arithmetic on operands drawn from the input, each result checked
// against GMP's mpz on the same operands: sums, products, both divisions, gcd and lcm,
// the two's-complement bit operations, shifts, comparison, and modular powers and
// inverses.
#include <string>

#include "karnix_mpz.hpp"
#include "platform/arith_error.hpp"

namespace {

using karnix::Integer;
using karnix::Natural;

// The absolute value is taken before the conversion, so the conversion only ever sees a
// non-negative value and the result is |x|.
Natural naturalOf(const Integer& x) { return karnix::integerToNaturalClamp(karnix::integerAbs(x)); }

// Checks truncating quotRem against mpz_tdiv_qr and flooring divMod against mpz_fdiv_qr; for
// example, -7 by 2 gives quot -3, rem -1 but div -4, mod 1.
void checkDivisions(const Integer& a, const Integer& b, const fuzz::Mpz& za, const fuzz::Mpz& zb) {
  if (mpz_sgn(zb.get()) == 0) {
    bool raised = false;
    try {
      karnix::integerQuotRem(a, b);
    } catch (const platform::DivideByZero&) {
      raised = true;
    }
    // With a zero divisor only integerQuotRem is tried, and the return skips every GMP division,
    // which would be undefined for zero.
    fuzz::check(raised, "division by zero raises DivideByZero");
    return;
  }
  fuzz::Mpz q, r;
  mpz_tdiv_qr(q.get(), r.get(), za.get(), zb.get());
  auto [tq, tr] = karnix::integerQuotRem(a, b);
  fuzz::checkSame(tq, q, "quot");
  fuzz::checkSame(tr, r, "rem");
  // q and r are reused, so the flooring results overwrite the truncating ones already checked.
  mpz_fdiv_qr(q.get(), r.get(), za.get(), zb.get());
  auto [fq, fr] = karnix::integerDivMod(a, b);
  fuzz::checkSame(fq, q, "div");
  fuzz::checkSame(fr, r, "mod");
}

// The inverse of a modulo |b| is compared with mpz_invert, then b raised to a bounded exponent
// modulo |b| with mpz_powm.
void checkModular(const Integer& a, const Integer& b, const fuzz::Mpz& za, const fuzz::Mpz& zb) {
  // The modulus is |b|; an exponent of |a| kept small enough for GMP's time.
  Natural m = naturalOf(b);
  fuzz::Mpz zm;
  mpz_abs(zm.get(), zb.get());
  std::optional<Natural> inverse = karnix::integerRecipModRaw(a, m);
  fuzz::Mpz zi;
  // Moduli 0 and 1 and a zero a are counted as having no inverse before GMP is asked; for example,
  // 3 mod 7 has the inverse 5, while 2 mod 4 has none.
  bool exists = mpz_cmp_ui(zm.get(), 1) > 0 && mpz_sgn(za.get()) != 0 && mpz_invert(zi.get(), za.get(), zm.get()) != 0;
  fuzz::check(inverse.has_value() == exists, "an inverse exists exactly when GMP finds one", za.str() + " mod " + zm.str());
  if (inverse) fuzz::checkSame(karnix::integerFromNatural(*inverse), zi, "inverse");

  // A zero modulus gives no power to compare, so the power check stops here.
  if (mpz_sgn(zm.get()) == 0) return;
  fuzz::Mpz e, want;
  mpz_abs(e.get(), za.get());
  // e is |a| mod 2^256, so the exponent has at most 256 bits.
  mpz_fdiv_r_2exp(e.get(), e.get(), 256);
  std::optional<Natural> got = karnix::integerPowModRaw(b, karnix::integerFromWordList(false, fuzz::wordsOf(e)), m);
  mpz_powm(want.get(), zb.get(), e.get(), zm.get());
  fuzz::check(got.has_value(), "a power with a non-negative exponent exists");
  fuzz::checkSame(karnix::integerFromNatural(*got), want, "powMod");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  fuzz::Mpz za, zb, want;
  // Each operand is built alongside its GMP copy, and the two operand checks below confirm that
  // they agree.
  Integer a = fuzz::takeInteger(in, 6, za);
  Integer b = fuzz::takeInteger(in, 6, zb);
  if constexpr (fuzz::mutant) {
    // In mutant builds the GMP copy of a wide operand is shifted by one, so the operand check must
    // fail.
    if (mpz_sizeinbase(za.get(), 2) > 64) mpz_add_ui(za.get(), za.get(), 1);
  }
  fuzz::checkSame(a, za, "operand a");
  fuzz::checkSame(b, zb, "operand b");

  mpz_add(want.get(), za.get(), zb.get());
  fuzz::checkSame(karnix::integerAdd(a, b), want, "add");
  mpz_sub(want.get(), za.get(), zb.get());
  fuzz::checkSame(karnix::integerSub(a, b), want, "sub");
  mpz_mul(want.get(), za.get(), zb.get());
  fuzz::checkSame(karnix::integerMul(a, b), want, "mul");
  mpz_neg(want.get(), za.get());
  fuzz::checkSame(karnix::integerNegate(a), want, "negate");

  // mpz_cmp may return any negative or positive value, so only signs are compared.
  int cmp = mpz_cmp(za.get(), zb.get());
  auto order = a <=> b;
  fuzz::check((cmp < 0) == (order < 0) && (cmp == 0) == (order == 0), "comparison", za.str() + " vs " + zb.str());

  checkDivisions(a, b, za, zb);

  mpz_gcd(want.get(), za.get(), zb.get());
  fuzz::checkSame(karnix::integerGcd(a, b), want, "gcd");
  mpz_lcm(want.get(), za.get(), zb.get());
  fuzz::checkSame(karnix::integerLcm(a, b), want, "lcm");
  // Bezout coefficients are not unique, so x and y are checked through a*x + b*y = g rather than
  // against GMP's own.
  auto [g, x, y] = karnix::integerGcde(a, b);
  mpz_gcd(want.get(), za.get(), zb.get());
  fuzz::checkSame(g, want, "gcde g");
  fuzz::Mpz zx, zy, sum;
  fuzz::toMpz(x, zx);
  fuzz::toMpz(y, zy);
  mpz_mul(sum.get(), za.get(), zx.get());
  mpz_addmul(sum.get(), zb.get(), zy.get());
  fuzz::check(mpz_cmp(sum.get(), want.get()) == 0, "gcde: a*x + b*y = g", za.str() + ", " + zb.str());

  // GMP's bit operations treat negatives as infinite two's complement; for example, -1 and 5 gives
  // 5.
  mpz_and(want.get(), za.get(), zb.get());
  fuzz::checkSame(karnix::integerAnd(a, b), want, "and");
  mpz_ior(want.get(), za.get(), zb.get());
  fuzz::checkSame(karnix::integerOr(a, b), want, "or");
  mpz_xor(want.get(), za.get(), zb.get());
  fuzz::checkSame(karnix::integerXor(a, b), want, "xor");
  mpz_com(want.get(), za.get());
  fuzz::checkSame(karnix::integerComplement(a), want, "complement");

  karnix::Word shift = in.below(200);
  mpz_mul_2exp(want.get(), za.get(), shift);
  fuzz::checkSame(karnix::integerShiftLRaw(a, shift), want, "shiftL");
  // The right shift floors, so -1 shifted by 3 stays -1.
  mpz_fdiv_q_2exp(want.get(), za.get(), shift);
  fuzz::checkSame(karnix::integerShiftRRaw(a, shift), want, "shiftR");
  fuzz::check(karnix::integerTestBitRaw(a, shift) == (mpz_tstbit(za.get(), shift) != 0), "testBit");

  checkModular(a, b, za, zb);
  return 0;
}
