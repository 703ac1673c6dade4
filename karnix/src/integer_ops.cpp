// Integer: multiplication, division, gcd and modular arithmetic, bits and logarithms.
#include <bit>

#include "backend.hpp"
#include "integer_internal.hpp"
#include "wide_values.hpp"
#include "karnix/integer.hpp"
#include "platform/arith_error.hpp"

namespace karnix {

using namespace detail;

namespace {

// Both tests look only at the small form, so a value held in big form never matches here.
bool isMinusOne(const Integer& x) noexcept { return x.isIS() && x.small() == -1; }
bool isUnit(const Integer& x) noexcept { return x.isIS() && (x.small() == 1 || x.small() == -1); }

// A magnitude made an Integer with the given sign.
Integer signedOf(bool negative, BigNatRaw m) { return integerFromBigNatSignRaw(negative, std::move(m)); }

// A big magnitude times a word, which stays big: no normalising needed.
Integer bigWithSign(bool negative, BigNatRaw m) { return negative ? IN(std::move(m)) : IP(std::move(m)); }

// b^e mod m for an odd one-word modulus m > 1 and b < m, by Montgomery multiplication:
// products are reduced with two multiplications instead of a division.
Word powModOddWord(Word b, Word e, Word m) noexcept {
  Word inv = m;  // m * m = 1 (mod 8): three bits right, and each step doubles them
  // Five doublings of the three correct starting bits give 96 bits, more than 64, so inv ends as
  // the inverse of m modulo 2^64.
  for (int i = 0; i < 5; ++i) inv *= 2 - m * inv;
  // negInv is -m^-1 mod 2^64, chosen so that lo + (lo * negInv mod 2^64) * m is divisible by 2^64.
  Word negInv = Word{0} - inv;
  // t / 2^64 mod m, for t < m * 2^64.
  auto reduce = [&](UInt128 t) noexcept {
    auto lo = static_cast<Word>(t);
    // um = (lo * negInv mod 2^64) * m, which makes t + um a multiple of 2^64, so its low word can
    // be dropped.
    UInt128 um = static_cast<UInt128>(lo * negInv) * m;
    // The low words sum to 0 mod 2^64, with a carry exactly when lo is not zero.
    UInt128 r = (t >> 64) + (um >> 64) + (lo != 0);
    // Since t < m * 2^64 and um < 2^64 * m, r is below 2m, so one conditional subtraction brings
    // it into [0, m).
    return static_cast<Word>(r >= m ? r - m : r);
  };
  // b is moved into Montgomery form, b * 2^64 mod m, so each reduce of a product keeps operands in
  // that form.
  Word base = static_cast<Word>((static_cast<UInt128>(b) << 64) % m);
  // acc starts as 1 in Montgomery form, 2^64 mod m; squaring it on the first step leaves it
  // unchanged in value.
  Word acc = static_cast<Word>((static_cast<UInt128>(1) << 64) % m);
  // Left-to-right square-and-multiply from the top set bit of e; for e = 5 (binary 101) the steps
  // are square and multiply, square, then square and multiply, giving b^5.
  for (int bit = 63 - std::countl_zero(e); bit >= 0; --bit) {
    acc = reduce(static_cast<UInt128>(acc) * acc);
    if ((e >> bit) & 1) acc = reduce(static_cast<UInt128>(acc) * base);
  }
  // A last reduce divides by 2^64 once more, taking acc out of Montgomery form; for b = 3, e = 2,
  // m = 7 this yields 9 mod 7 = 2.
  return reduce(acc);
}

}  // namespace

// ---- Multiplication ----

Integer integerMul(const Integer& x, const Integer& y) {
  // Zero is settled first, so no later path sees a zero operand.
  if (integerIsZero(x) || integerIsZero(y)) return integerZero();
  if (integerIsOne(y)) return x;
  if (integerIsOne(x)) return y;
  // Multiplying by -1 is done as negation, so no product is computed.
  if (isMinusOne(y)) return integerNegate(x);
  if (isMinusOne(x)) return integerNegate(y);
  // When both values fit the wide form and wideProduct reports no overflow, the result comes from
  // that product; otherwise control falls through.
  if (auto a = wideOf(x), b = wideOf(y); a && b) {
    if (auto p = wideProduct(*a, *b)) return integerFromWide(*p);
  }
  if (x.isIS() && y.isIS()) {
    Int p;
    // The overflow-checked native multiply covers most small pairs.
    if (!__builtin_mul_overflow(x.small(), y.small(), &p)) return IS(p);
    // On overflow the full 128-bit product of the magnitudes is formed; for 2^62 * 4 that is hi =
    // 1, lo = 0, and the sign is negative only when exactly one factor is negative.
    Word2 m = timesWord2Raw(wordFromAbsIntRaw(x.small()), wordFromAbsIntRaw(y.small()));
    return bigWithSign((x.small() < 0) != (y.small() < 0), bigNatFromWord2Raw(m.hi, m.lo));
  }
  // Swapping puts any small operand in y, so the paths below only need to handle x big.
  if (x.isIS()) return integerMul(y, x);
  // The result is negative exactly when one factor is negative: x's sign is read from its tag and
  // y's from its value.
  bool negative = x.isIN() != integerIsNegativeRaw(y);
  if (y.isIS()) return bigWithSign(negative, bigNatMulWordRaw(x.magnitude(), wordFromAbsIntRaw(y.small())));
  return bigWithSign(negative, bigNatMul(x.magnitude(), y.magnitude()));
}

// ---- Division ----

std::pair<Integer, Integer> integerQuotRemRaw(const Integer& n, const Integer& d) {
  if (integerIsZero(d)) throw platform::DivideByZero();
  // A divisor of -1 is settled before the native path, so kMinInt / -1, which overflows Int, never
  // reaches it.
  if (isMinusOne(d)) return {integerNegate(n), integerZero()};
  if (integerIsOne(d)) return {n, integerZero()};
  if (integerIsZero(n)) return {integerZero(), integerZero()};
  // Native division truncates toward zero and the remainder takes n's sign: -7 / 2 gives -3 with
  // remainder -1.
  if (n.isIS() && d.isIS()) return {IS(n.small() / d.small()), IS(n.small() % d.small())};
  // Wide path: the quotient's sign is the exclusive or of the two signs, and the remainder keeps
  // n's sign.
  if (auto a = wideOf(n), b = wideOf(d); a && b) {
    return {integerFromWide({a->negative != b->negative, a->magnitude / b->magnitude}),
            integerFromWide({a->negative, a->magnitude % b->magnitude})};
  }
  // Here d is big while n is small.
  if (n.isIS()) {
    // |n| < |d| except for n = -2^63, d = 2^63.
    if (d.isIP() && n.small() == kMinInt && d.magnitude().size() == 1 && d.magnitude()[0] == kTopBit) {
      // -2^63 / 2^63 is exactly -1 with no remainder.
      return {integerMinusOne(), integerZero()};
    }
    // In every other case the quotient truncates to zero and n is the whole remainder.
    return {integerZero(), n};
  }
  bool negN = n.isIN();
  if (d.isIS()) {
    // The magnitude is divided by |d|; the quotient's sign then follows the signs of n and d.
    auto [q, r] = bigNatQuotRemWordRaw(n.magnitude(), wordFromAbsIntRaw(d.small()));
    // The one-word remainder takes n's sign, as truncating division requires.
    return {signedOf(negN != (d.small() < 0), std::move(q)), integerFromWordSignRaw(negN, r)};
  }
  // Both magnitudes are big; as above, the quotient's sign is the exclusive or of the signs and
  // the remainder's is n's.
  auto [q, r] = bigNatQuotRemRaw(n.magnitude(), d.magnitude());
  return {signedOf(negN != d.isIN(), std::move(q)), signedOf(negN, std::move(r))};
}

// Computes only the quotient, along the same case order as integerQuotRemRaw.
Integer integerQuot(const Integer& n, const Integer& d) {
  if (integerIsZero(d)) throw platform::DivideByZero();
  if (isMinusOne(d)) return integerNegate(n);
  if (integerIsOne(d)) return n;
  if (integerIsZero(n)) return integerZero();
  // d = -1 was already handled, so this native division cannot overflow.
  if (n.isIS() && d.isIS()) return IS(n.small() / d.small());
  if (auto a = wideOf(n), b = wideOf(d); a && b) {
    return integerFromWide({a->negative != b->negative, a->magnitude / b->magnitude});
  }
  // A small n with a big d is delegated so that the -2^63 / 2^63 case is decided in one place.
  if (n.isIS()) return integerQuotRemRaw(n, d).first;
  bool negative = n.isIN() != integerIsNegativeRaw(d);
  if (d.isIS()) return signedOf(negative, bigNatQuotWordRaw(n.magnitude(), wordFromAbsIntRaw(d.small())));
  return signedOf(negative, bigNatQuot(n.magnitude(), d.magnitude()));
}

Integer integerRem(const Integer& n, const Integer& d) {
  if (integerIsZero(d)) throw platform::DivideByZero();
  // Any n divided by ±1 leaves 0; this also keeps kMinInt % -1, which is undefined for Int, off
  // the native path.
  if (isUnit(d) || integerIsZero(n)) return integerZero();
  // The native remainder has n's sign.
  if (n.isIS() && d.isIS()) return IS(n.small() % d.small());
  if (auto a = wideOf(n), b = wideOf(d); a && b) return integerFromWide({a->negative, a->magnitude % b->magnitude});
  if (n.isIS()) return integerQuotRemRaw(n, d).second;
  // The word remainder is given n's sign.
  if (d.isIS()) return integerFromWordSignRaw(n.isIN(), bigNatRemWordRaw(n.magnitude(), wordFromAbsIntRaw(d.small())));
  return signedOf(n.isIN(), bigNatRem(n.magnitude(), d.magnitude()));
}

// Converts the truncated result into a floored one, whose remainder has d's sign.
std::pair<Integer, Integer> integerDivModRaw(const Integer& n, const Integer& d) {
  auto qr = integerQuotRemRaw(n, d);
  const Integer& r = qr.second;
  // A nonzero remainder whose sign differs from d's moves one step: for -7 and 2, (-3, -1) becomes
  // (-4, 1).
  if (!integerIsZero(r) && integerIsNegativeRaw(r) != integerIsNegativeRaw(d)) {
    return {integerSub(qr.first, integerOne()), integerAdd(r, d)};
  }
  return qr;
}

Integer integerDiv(const Integer& n, const Integer& d) {
  // When the signs agree, truncation and flooring give the same quotient, so the cheaper
  // integerQuot is enough.
  if (integerIsNegativeRaw(n) == integerIsNegativeRaw(d)) return integerQuot(n, d);
  return integerDivModRaw(n, d).first;
}

Integer integerMod(const Integer& n, const Integer& d) {
  // When the signs agree, the truncated remainder already has d's sign.
  if (integerIsNegativeRaw(n) == integerIsNegativeRaw(d)) return integerRem(n, d);
  return integerDivModRaw(n, d).second;
}

// ---- Gcd, lcm, modular arithmetic ----

Integer integerGcd(const Integer& a, const Integer& b) {
  // gcd(0, b) is |b|, which makes gcd(0, 0) equal to 0.
  if (integerIsZero(a)) return integerAbs(b);
  if (integerIsZero(b)) return integerAbs(a);
  if (isUnit(a) || isUnit(b)) return integerOne();
  // a's sign is dropped by re-tagging its magnitude as positive; b's sign is ignored below, where
  // only |b| is used.
  if (a.isIN()) return integerGcd(IP(a.magnitude()), b);
  if (a.isIS()) {
    if (b.isIS()) return integerFromWordRaw(gcdWordRaw(wordFromAbsIntRaw(a.small()), wordFromAbsIntRaw(b.small())));
    // Swapping puts the big value first so the word or big-magnitude routines below apply.
    return integerGcd(b, a);
  }
  // The gcd with a word is at most that word, so it is built from a single word.
  if (b.isIS()) return integerFromWordRaw(bigNatGcdWordRaw(a.magnitude(), wordFromAbsIntRaw(b.small())));
  return integerFromBigNatRaw(bigNatGcd(a.magnitude(), b.magnitude()));
}

Integer integerLcm(const Integer& a, const Integer& b) {
  // The unit test comes before the zero test, so lcm(±1, 0) still yields |0| = 0.
  if (isUnit(a)) return integerAbs(b);
  if (integerIsZero(a)) return integerZero();
  if (isUnit(b)) return integerAbs(a);
  if (integerIsZero(b)) return integerZero();
  Integer absA = integerAbs(a);
  Integer absB = integerAbs(b);
  // Dividing before multiplying keeps the intermediate no larger than the result: for 4 and 6 the
  // gcd is 2, 4 / 2 = 2, and 2 * 6 = 12.
  return integerMul(integerQuot(absA, integerGcd(absA, absB)), absB);
}

// Returns (g, s, t) with g = a*s + b*t and g nonnegative; the trivial cases are settled here and
// the rest go to the backend.
std::tuple<Integer, Integer, Integer> integerGcdeRaw(const Integer& a, const Integer& b) {
  const Integer& zero = integerZero();
  const Integer& one = integerOne();
  const Integer& minusOne = integerMinusOne();
  auto onB = [&]() -> std::tuple<Integer, Integer, Integer> {
    // For a negative b the coefficient t = -1 makes b * t = |b|.
    if (integerIsNegativeRaw(b)) return {integerNegate(b), zero, minusOne};
    return {b, zero, one};
  };
  // gcd(0, 0) is 0 with both coefficients 0.
  if (integerIsZero(a) && integerIsZero(b)) return {zero, zero, zero};
  if (integerIsZero(a)) return onB();
  if (integerIsZero(b)) {
    if (integerIsNegativeRaw(a)) return {integerNegate(a), minusOne, zero};
    return {a, one, zero};
  }
  // When |a| = |b|, the pair g = |b|, s = 0, t = ±1 is returned without calling the backend.
  if (integerEqRaw(integerAbs(a), integerAbs(b))) return onB();
  return backend::integer_gcde(a, b);
}

std::optional<Natural> integerRecipModRaw(const Integer& x, const Natural& m) {
  // Zero has no inverse, and moduli 0 and 1 give no result.
  if (integerIsZero(x) || naturalIsZero(m) || naturalIsOne(m)) return std::nullopt;
  return backend::integer_recip_mod(x, m);
}

std::optional<Natural> integerPowModRaw(const Integer& b, const Integer& e, const Natural& m) {
  if (naturalIsZero(m)) return std::nullopt;
  // Every value is 0 mod 1; this test comes before the exponent test, so b^0 mod 1 also gives 0.
  if (naturalIsOne(m)) return naturalZero();
  // Any b to the power 0, zero included, gives 1.
  if (integerIsZero(e)) return naturalOne();
  if (integerIsZero(b)) {
    // Zero has no inverse, so no negative power of it exists.
    if (integerIsNegativeRaw(e)) return std::nullopt;
    return naturalZero();
  }
  if (integerIsOne(b)) return naturalOne();
  // Fast path for a small b, a small positive e and an odd one-word m; m > 1 holds because m = 1
  // returned above, as powModOddWord requires.
  if (b.isIS() && e.isIS() && e.small() > 0 && m.isNS() && (m.word() & 1) != 0) {
    // b is reduced into [0, m); a negative b maps to m minus its reduced magnitude, so b = -3, m =
    // 7 gives 3 and then 4.
    Word r = wordFromAbsIntRaw(b.small()) % m.word();
    if (b.small() < 0 && r != 0) r = m.word() - r;
    return NS(powModOddWord(r, static_cast<Word>(e.small()), m.word()));
  }
  // A nonnegative exponent goes to the backend as a Natural.
  if (!integerIsNegativeRaw(e)) return backend::integer_powmod(b, integerToNatural(e), m);
  // A negative exponent uses b^-e = (b^-1)^e; with no inverse of b mod m there is no result.
  auto r = integerRecipModRaw(b, m);
  if (!r) return std::nullopt;
  // The recursion runs with the negated, now positive, exponent.
  return integerPowModRaw(integerFromNatural(*r), integerNegate(e), m);
}

// ---- Bits ----

namespace {

// m - 1 and m + 1 for magnitudes.
BigNatRaw dec(const BigNatRaw& m) { return bigNatSubWordUnsafeRaw(m, 1); }
// dec relies on m >= 1, which holds for the magnitude of any negative value it is given here.
BigNatRaw inc(const BigNatRaw& m) { return bigNatAddWordRaw(m, 1); }
// The negative value -(m + 1).
Integer negIncremented(const BigNatRaw& m) { return integerFromBigNatNegRaw(inc(m)); }

}  // namespace

// Treats a negative -m as the two's-complement bits NOT (m - 1); each negative result is rebuilt
// as -(r + 1) from the r whose complement it is.
Integer integerOr(const Integer& x, const Integer& y) {
  // -1 has every bit set, so any OR with it is -1.
  if (isMinusOne(x)) return integerMinusOne();
  if (integerIsZero(x)) return y;
  if (x.isIS()) {
    Int v = x.small();
    if (y.isIS()) {
      if (isMinusOne(y)) return integerMinusOne();
      if (integerIsZero(y)) return x;
      return IS(v | y.small());
    }
    if (y.isIP()) {
      // A positive word ORs straight into y's magnitude.
      if (v > 0) return IP(bigNatOrWordRaw(y.magnitude(), static_cast<Word>(v)));
      // A negative v is NOT (|v| - 1), and NOT a | y = NOT (a AND NOT y), so the result is
      // negative.
      return negIncremented(bigNatAndNot(bigNatFromWordRaw(wordFromAbsIntRaw(v) - 1), y.magnitude()));
    }
    // Here y is negative and r = |y| - 1, so y = NOT r.
    BigNatRaw r = dec(y.magnitude());
    // v | NOT r = NOT (r AND NOT v).
    if (v > 0) return negIncremented(bigNatAndNotWordRaw(r, static_cast<Word>(v)));
    // NOT a | NOT r = NOT (a AND r), with a = |v| - 1.
    return negIncremented(bigNatAndWordRaw(r, wordFromAbsIntRaw(v) - 1));
  }
  // Swapping puts the small operand first so the branch above covers it.
  if (y.isIS()) return integerOr(y, x);
  if (x.isIP() && y.isIP()) return IP(bigNatOr(x.magnitude(), y.magnitude()));
  if (x.isIP()) return negIncremented(bigNatAndNot(dec(y.magnitude()), x.magnitude()));
  if (y.isIP()) return negIncremented(bigNatAndNot(dec(x.magnitude()), y.magnitude()));
  // Two negatives: -2 | -3 gives dec values 1 and 2, 1 AND 2 = 0, and -(0 + 1) = -1, which matches
  // ...110 | ...101.
  return negIncremented(bigNatAnd(dec(x.magnitude()), dec(y.magnitude())));
}

// Uses the same NOT (m - 1) view of negatives as integerOr, with AND and OR swapped by De Morgan.
Integer integerAnd(const Integer& x, const Integer& y) {
  // -1 is all ones, so AND with it returns y unchanged.
  if (isMinusOne(x)) return y;
  if (integerIsZero(x)) return integerZero();
  if (x.isIS()) {
    Int v = x.small();
    if (y.isIS()) {
      if (isMinusOne(y)) return x;
      if (integerIsZero(y)) return integerZero();
      return IS(v & y.small());
    }
    // The result cannot exceed y's magnitude, so it is normalised from that magnitude's AND with
    // v.
    if (y.isIP()) return integerFromBigNatRaw(bigNatAndIntRaw(y.magnitude(), v));
    const BigNatRaw& q = y.magnitude();
    // Only the low word of q - 1 meets a one-word v; q[0] - 1 equals that word even when q[0] is
    // 0, since the borrow wraps it to all ones as well.
    if (v > 0) return integerFromWordRaw(static_cast<Word>(v) & ~(q[0] - 1));
    // NOT a AND NOT r = NOT (a OR r), with a = |v| - 1 and r = |y| - 1.
    return negIncremented(bigNatOrWordRaw(dec(q), wordFromAbsIntRaw(v) - 1));
  }
  if (y.isIS()) return integerAnd(y, x);
  if (x.isIP() && y.isIP()) return integerFromBigNatRaw(bigNatAnd(x.magnitude(), y.magnitude()));
  // x AND NOT (|y| - 1) keeps only bits of x, so the result is nonnegative.
  if (x.isIP()) return integerFromBigNatRaw(bigNatAndNot(x.magnitude(), dec(y.magnitude())));
  if (y.isIP()) return integerFromBigNatRaw(bigNatAndNot(y.magnitude(), dec(x.magnitude())));
  // Both negative: NOT a AND NOT b = NOT (a OR b).
  return negIncremented(bigNatOr(dec(x.magnitude()), dec(y.magnitude())));
}

// ~x = -x - 1: ~5 = -6, and ~(-6) = 5.
Integer integerComplement(const Integer& x) {
  if (x.isIS()) return IS(~x.small());
  // A positive m becomes -(m + 1), whose magnitude has the same word length or more, so it stays
  // big.
  if (x.isIP()) return IN(inc(x.magnitude()));
  return IP(dec(x.magnitude()));
}

Integer integerXor(const Integer& x, const Integer& y) {
  // -1 XOR y flips every bit of y.
  if (isMinusOne(x)) return integerComplement(y);
  if (integerIsZero(x)) return y;
  if (x.isIS() && y.isIS()) {
    if (isMinusOne(y)) return integerComplement(x);
    if (integerIsZero(y)) return x;
    return IS(x.small() ^ y.small());
  }
  if (x.isIS()) {
    Int a = x.small();
    // A negative a stands for NOT (|a| - 1), that is NOT (~a).
    Word w = a > 0 ? static_cast<Word>(a) : ~static_cast<Word>(a);
    if (y.isIP()) {
      // With a > 0 this is a plain XOR; with a < 0 it is NOT w XOR y = NOT (w XOR y), a negative
      // value.
      BigNatRaw r = bigNatXorWordRaw(y.magnitude(), w);
      return a > 0 ? integerFromBigNatRaw(std::move(r)) : negIncremented(r);
    }
    // y is NOT r with r = |y| - 1; one negative operand gives a negative result, two give NOT w
    // XOR NOT r = w XOR r, which is nonnegative.
    BigNatRaw r = bigNatXorWordRaw(dec(y.magnitude()), w);
    return a > 0 ? negIncremented(r) : integerFromBigNatRaw(std::move(r));
  }
  if (y.isIS()) return integerXor(y, x);
  if (x.isIP() && y.isIP()) return integerFromBigNatRaw(bigNatXor(x.magnitude(), y.magnitude()));
  // One positive and one negative give NOT (x XOR (|y| - 1)).
  if (x.isIP()) return negIncremented(bigNatXor(x.magnitude(), dec(y.magnitude())));
  if (y.isIP()) return negIncremented(bigNatXor(y.magnitude(), dec(x.magnitude())));
  return integerFromBigNatRaw(bigNatXor(dec(x.magnitude()), dec(y.magnitude())));
}

// Arithmetic right shift, which floors toward minus infinity.
Integer integerShiftRRaw(const Integer& x, Word n) {
  if (n == 0) return x;
  if (x.isIS()) {
    Int v = x.small();
    // Shifting by 64 or more leaves only the sign, -1 or 0, and keeps the native shift below the
    // word width.
    if (n >= 64) return v < 0 ? integerMinusOne() : integerZero();
    // >> on a negative Int is arithmetic, so it floors: -5 >> 1 gives -3.
    return IS(v >> n);
  }
  if (x.isIP()) return integerFromBigNatRaw(bigNatShiftRRaw(x.magnitude(), n));
  BigNatRaw r = bigNatShiftRNegRaw(x.magnitude(), n);
  // An empty magnitude from bigNatShiftRNegRaw is taken as the result -1.
  if (r.empty()) return integerMinusOne();
  return integerFromBigNatNegRaw(std::move(r));
}

Integer integerShiftLRaw(const Integer& x, Word n) {
  if (n == 0 || integerIsZero(x)) return x;
  // 1 << n is built directly as a single set bit.
  if (integerIsOne(x)) return integerBitRaw(n);
  if (x.isIS()) {
    Int v = x.small();
    // |v| is shifted as a one-word array; the result is normalised because it may still fit the
    // small form, as with 3 << 1 = 6.
    BigNatRaw m = bigNatShiftLRaw(wordArrayFromWordRaw(wordFromAbsIntRaw(v)), n);
    return v > 0 ? integerFromBigNatRaw(std::move(m)) : integerFromBigNatNegRaw(std::move(m));
  }
  // A big magnitude stays big when shifted left, so no normalising is needed.
  return bigWithSign(x.isIN(), bigNatShiftLRaw(x.magnitude(), n));
}

bool integerTestBitRaw(const Integer& x, Word i) noexcept {
  // For a small value every bit at index 64 and above copies the sign.
  if (x.isIS()) return i >= 64 ? x.small() < 0 : testBitIRaw(x.small(), static_cast<unsigned>(i));
  const BigNatRaw& m = x.magnitude();
  if (x.isIP()) return bigNatTestBitRaw(m, i);
  // -m has the bits of NOT (m - 1).
  Word w = i / 64;
  // Past the top word of m, the bits of NOT (m - 1) are all ones.
  if (w >= m.size()) return true;
  bool lowerNonZero = false;
  for (Word k = 0; k < w && !lowerNonZero; ++k) lowerNonZero = m[k] != 0;
  // Word w of m - 1 equals m[w] when some lower word is nonzero, since no borrow reaches it;
  // otherwise it is m[w] - 1. For m = {0, 5} and i = 64 the word is 4, bit 0 is clear, and the
  // result is true.
  Word word = lowerNonZero ? m[w] : m[w] - 1;
  return !testBitWRaw(word, static_cast<unsigned>(i % 64));
}

Integer integerBitRaw(Word i) {
  // Bit 63 would be the sign bit of an Int, so 2^63 and above are built in big form.
  if (i <= 62) return IS(Int{1} << i);
  return IP(bigNatBitRaw(i));
}

Int integerPopCountRaw(const Integer& x) noexcept {
  if (x.isIS()) {
    auto count = static_cast<Int>(std::popcount(wordFromAbsIntRaw(x.small())));
    // For a negative the bits of |x| are counted and the count is negated: -3 gives -2.
    return x.small() < 0 ? -count : count;
  }
  auto count = static_cast<Int>(bigNatPopCountRaw(x.magnitude()));
  return x.isIN() ? -count : count;
}

// ---- Logarithms, digits ----

Word integerLog2Raw(const Integer& x) noexcept {
  // Zero and negative values give 0.
  if (x.isIS()) return x.small() <= 0 ? 0 : wordLog2Raw(static_cast<Word>(x.small()));
  return x.isIP() ? bigNatLog2Raw(x.magnitude()) : 0;
}

std::optional<Word> integerIsPowerOf2Raw(const Integer& x) noexcept {
  // Zero and negative values are never powers of two.
  if (x.isIS()) return x.small() <= 0 ? std::nullopt : wordIsPowerOf2Raw(static_cast<Word>(x.small()));
  return x.isIP() ? bigNatIsPowerOf2Raw(x.magnitude()) : std::nullopt;
}

Word integerLogBaseWordRaw(Word base, const Integer& x) {
  // Negative arguments give 0; otherwise x's magnitude is used as a Natural.
  if (integerIsNegativeRaw(x)) return 0;
  return naturalLogBaseWordRaw(base, absAsNatural(x));
}

Word integerLogBaseRaw(const Integer& base, const Integer& x) {
  if (integerIsNegativeRaw(x)) return 0;
  // The base's sign is dropped by taking its magnitude.
  return naturalLogBaseRaw(absAsNatural(base), absAsNatural(x));
}

Word integerSizeInBaseRaw(Word base, const Integer& x) {
  // Zero has 0 digits; otherwise the digit count is the floor of the logarithm plus one, so 999 in
  // base 10 gives 2 + 1 = 3, using |x| for negatives.
  if (x.isIS()) return x.small() == 0 ? 0 : wordLogBaseRaw(base, wordFromAbsIntRaw(x.small())) + 1;
  return bigNatSizeInBaseRaw(base, x.magnitude());
}

}  // namespace karnix
