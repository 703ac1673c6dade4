// The GMP backend: GMP's mpn functions and the C wrappers over them.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "backend.hpp"
#include "gmp_wrappers.h"
#include "karnix/bignat.hpp"

// Implements every backend operation by handing raw limb pointers and sizes to GMP's mpn and mpz
// functions or to the vostra_ C wrappers, so the output sizes in the header contracts become GMP's
// buffer sizes. Where GMP returns a carry or high word, mwaWriteMostSignificant turns it into the
// extra top word. Where it returns a result length, setSize shrinks the array to it. Signed
// operations split an Integer into sign and magnitude, pass the sign as a negative size, and
// rebuild Integers or Naturals from the sizes that come back. vostra_out_of_memory has C linkage
// and throws std::bad_alloc, so an out-of-memory report that reaches it surfaces as a C++
// exception.
extern "C" void vostra_out_of_memory(void) { throw std::bad_alloc(); }

namespace karnix {

std::string_view backendName() noexcept { return "gmp"; }

namespace backend {

namespace {

// GMP takes limb counts as the signed mp_size_t, so every size passes through this cast.
mp_size_t sizeOf(const WordArray& a) noexcept { return static_cast<mp_size_t>(a.size()); }

// The words of the longer operand beyond the shorter one, copied as one block.
void copyTail(MutableWordArray& r, const WordArray& longer, std::size_t from) noexcept {
  // Copies words from index from up to the end of longer into the same positions of r. When from
  // equals longer.size() it copies nothing.
  mwaArrayCopyRaw(r, from, longer, from, static_cast<std::ptrdiff_t>(longer.size() - from));
}

}  // namespace

// Compares only a's length in words, so it relies on the header's rule that both sizes are equal.
Int bignat_compare(const WordArray& a, const WordArray& b) noexcept { return mpn_cmp(a.data(), b.data(), sizeOf(a)); }

void bignat_add(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  // mpn_add needs its first operand at least as long as its second, hence the swap; addition does
  // not care about order.
  const WordArray& x = a.size() >= b.size() ? a : b;
  const WordArray& y = a.size() >= b.size() ? b : a;
  // The carry, 0 or 1, becomes the top word: [2^64-1] + [1] writes [0] and carry 1, giving [0, 1].
  mwaWriteMostSignificant(r, mpn_add(r.data(), x.data(), sizeOf(x), y.data(), sizeOf(y)));
}

void bignat_add_word(MutableWordArray& r, const WordArray& a, Word w) noexcept {
  mwaWriteMostSignificant(r, mpn_add_1(r.data(), a.data(), sizeOf(a), w));
}

bool bignat_sub(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  // mpn_sub returns the final borrow, and a non-zero borrow means a < b.
  return mpn_sub(r.data(), a.data(), sizeOf(a), b.data(), sizeOf(b)) == 0;
}

bool bignat_sub_word(MutableWordArray& r, const WordArray& a, Word w) noexcept {
  return mpn_sub_1(r.data(), a.data(), sizeOf(a), w) == 0;
}

void bignat_mul(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  // A number times itself (the same words) takes GMP's squaring, about a third faster.
  if (a.data() == b.data()) {
    mpn_sqr(r.data(), a.data(), sizeOf(a));
    return;
  }
  // mpn_mul needs na >= nb, which the header guarantees. Equal values held in separate arrays take
  // this path, because the test above compares pointers.
  mpn_mul(r.data(), a.data(), sizeOf(a), b.data(), sizeOf(b));
}

void bignat_mul_word(MutableWordArray& r, const WordArray& a, Word w) noexcept {
  // The high word of the product becomes the top word; when it is zero, r shrinks by one.
  mwaWriteMostSignificant(r, mpn_mul_1(r.data(), a.data(), sizeOf(a), w));
}

Word bignat_popcount(const WordArray& a) noexcept { return mpn_popcount(a.data(), sizeOf(a)); }

void bignat_shiftl(MutableWordArray& r, const WordArray& a, Word n) noexcept {
  vostra_mpn_lshift(r.data(), a.data(), sizeOf(a), n);
}

void bignat_shiftr(MutableWordArray& r, const WordArray& a, Word n) noexcept {
  vostra_mpn_rshift(r.data(), a.data(), sizeOf(a), n);
}

void bignat_shiftr_neg(MutableWordArray& r, const WordArray& a, Word n) noexcept {
  vostra_mpn_rshift_2c(r.data(), a.data(), sizeOf(a), n);
}

void bignat_or(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  std::size_t n = std::min(a.size(), b.size());
  // The OR covers only the words both operands share.
  vostra_mpn_ior_n(r.data(), a.data(), b.data(), static_cast<mp_size_t>(n));
  // Beyond the shorter operand the other's words pass through unchanged, since x | 0 = x. With
  // equal sizes b is picked and nothing is copied. With a of 3 words and b of 1, words 1 and 2
  // come from a.
  copyTail(r, a.size() > n ? a : b, n);
}

void bignat_xor(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  std::size_t n = std::min(a.size(), b.size());
  vostra_mpn_xor_n(r.data(), a.data(), b.data(), static_cast<mp_size_t>(n));
  copyTail(r, a.size() > n ? a : b, n);
}

void bignat_and(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  // Words beyond the shorter operand would be ANDed with zero, so r needs only min(na, nb) words.
  vostra_mpn_and_n(r.data(), a.data(), b.data(), static_cast<mp_size_t>(std::min(a.size(), b.size())));
}

void bignat_and_not(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept {
  std::size_t n = std::min(a.size(), b.size());
  vostra_mpn_andn_n(r.data(), a.data(), b.data(), static_cast<mp_size_t>(n));
  // Beyond b the mask ~0 keeps a's words, so they are copied. Words beyond a are never needed
  // because r has na words.
  copyTail(r, a, n);
}

void bignat_quotrem(MutableWordArray& q, MutableWordArray& r, const WordArray& n, const WordArray& d) {
  // The 0 is GMP's qxn argument, which must be zero.
  mpn_tdiv_qr(q.data(), r.data(), 0, n.data(), sizeOf(n), d.data(), sizeOf(d));
}

void bignat_quot(MutableWordArray& q, const WordArray& n, const WordArray& d) {
  vostra_mpn_tdiv_q(q.data(), n.data(), sizeOf(n), d.data(), sizeOf(d));
}

void bignat_rem(MutableWordArray& r, const WordArray& n, const WordArray& d) {
  vostra_mpn_tdiv_r(r.data(), n.data(), sizeOf(n), d.data(), sizeOf(d));
}

Word bignat_quotrem_word(MutableWordArray& q, const WordArray& n, Word w) noexcept {
  // GMP needs at least one dividend limb.
  if (n.empty()) return 0;
  // With no fraction limbs requested, mpn_divrem_1 writes the integer quotient and returns the
  // remainder.
  return mpn_divrem_1(q.data(), 0, n.data(), sizeOf(n), w);
}

void bignat_quot_word(MutableWordArray& q, const WordArray& n, Word w) noexcept {
  // An empty dividend leaves q untouched, and q then has zero words anyway.
  if (n.empty()) return;
  mpn_divrem_1(q.data(), 0, n.data(), sizeOf(n), w);
}

Word bignat_rem_word(const WordArray& n, Word w) noexcept { return mpn_mod_1(n.data(), sizeOf(n), w); }

void bignat_gcd(MutableWordArray& r, const WordArray& a, const WordArray& b) {
  // The wrapper returns the gcd's length in limbs, which shrinks r from nb words.
  r.setSize(static_cast<std::size_t>(vostra_mpn_gcd(r.data(), a.data(), sizeOf(a), b.data(), sizeOf(b))));
}

Word bignat_gcd_word(const WordArray& a, Word w) noexcept { return vostra_mpn_gcd_1(a.data(), sizeOf(a), w); }

Word bignat_gcd_word_word(Word x, Word y) noexcept { return vostra_gcd_word(x, y); }

double bignat_encode_double(const WordArray& a, Int e) noexcept { return vostra_mpn_get_d(a.data(), sizeOf(a), e); }

Word bignat_powmod_word(const WordArray& b, const WordArray& e, Word m) {
  return vostra_powm1(b.data(), sizeOf(b), e.data(), sizeOf(e), m);
}

Word bignat_powmod_words(Word b, Word e, Word m) { return vostra_powm_word(b, e, m); }

void bignat_powmod(MutableWordArray& r, const WordArray& b, const WordArray& e, const WordArray& m) {
  // The returned length trims r from nm words down to the result's size.
  r.setSize(static_cast<std::size_t>(
      vostra_powm(r.data(), b.data(), sizeOf(b), e.data(), sizeOf(e), m.data(), sizeOf(m))));
}

std::tuple<Integer, Integer, Integer> integer_gcde(const Integer& a, const Integer& b) {
  auto [negA, ma] = integerToBigNatSignRaw(a);
  auto [negB, mb] = integerToBigNatSignRaw(b);
  mp_size_t na = sizeOf(ma);
  mp_size_t nb = sizeOf(mb);
  // g is bounded by the shorter magnitude. The cofactor s gets mb's length and t gets ma's length.
  MutableWordArray g(std::min(ma.size(), mb.size()));
  MutableWordArray s(mb.size());
  MutableWordArray t(ma.size());
  std::int32_t gn = 0;
  std::int32_t sn = 0;
  std::int32_t tn = 0;
  // Signs travel as negative sizes, as in mpz. The wrapper reports each result's length in gn, sn
  // and tn, with a negative sn or tn meaning a negative value.
  vostra_gcdext(s.data(), &sn, t.data(), &tn, g.data(), &gn, ma.data(), negA ? -na : na, mb.data(), negB ? -nb : nb);
  s.setSize(static_cast<std::size_t>(sn < 0 ? -sn : sn));
  t.setSize(static_cast<std::size_t>(tn < 0 ? -tn : tn));
  // The gcd is non-negative, so gn is used without taking its absolute value.
  g.setSize(static_cast<std::size_t>(gn));
  return {integerFromBigNatRaw(std::move(g).freeze()), integerFromBigNatSignRaw(sn < 0, std::move(s).freeze()),
          integerFromBigNatSignRaw(tn < 0, std::move(t).freeze())};
}

std::optional<Natural> integer_recip_mod(const Integer& x, const Natural& m) {
  auto [neg, mx] = integerToBigNatSignRaw(x);
  BigNatRaw mm = naturalToBigNatRaw(m);
  MutableWordArray r(mm.size());
  // x's sign is passed as a negative size, so a negative x needs no reduction here.
  mp_size_t rn = vostra_invert(r.data(), mx.data(), neg ? -sizeOf(mx) : sizeOf(mx), mm.data(), sizeOf(mm));
  // A true inverse lies in 1 .. m-1 and is never zero, so a result length of zero means no inverse
  // exists.
  if (rn == 0) return std::nullopt;
  r.setSize(static_cast<std::size_t>(rn));
  return naturalFromBigNatRaw(std::move(r).freeze());
}

Natural integer_powmod(const Integer& b, const Natural& e, const Natural& m) {
  auto [neg, mb] = integerToBigNatSignRaw(b);
  BigNatRaw me = naturalToBigNatRaw(e);
  BigNatRaw mm = naturalToBigNatRaw(m);
  MutableWordArray r(mm.size());
  mp_size_t rn = vostra_powm(r.data(), mb.data(), neg ? -sizeOf(mb) : sizeOf(mb), me.data(), sizeOf(me), mm.data(),
                             sizeOf(mm));
  r.setSize(static_cast<std::size_t>(rn));
  return naturalFromBigNatRaw(std::move(r).freeze());
}

std::string bignat_to_decimal(const WordArray& a) {
  mpz_t view;
  // mpz_roinit_n builds a read-only mpz that points at a's limbs without copying them.
  mpz_srcptr z = mpz_roinit_n(view, a.data(), sizeOf(a));
  // For base 10, mpz_sizeinbase may count one digit too many, and the extra 1 leaves room for the
  // terminating NUL.
  std::string out(mpz_sizeinbase(z, 10) + 1, '\0');
  mpz_get_str(out.data(), 10, z);
  // Trims to the NUL that mpz_get_str wrote, which drops the spare byte when the estimate was one
  // too high.
  out.resize(std::char_traits<char>::length(out.data()));
  return out;
}

WordArray bignat_from_decimal(std::string_view digits) {
  // GMP reads digit values, not characters, and wants the first one non-zero.
  std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
  std::string values(digits.substr(first));
  // A run of zeros becomes the empty array, the magnitude of zero.
  if (values.empty()) return {};
  for (char& c : values) c = static_cast<char>(c - '0');
  // 10^19 < 2^64: every 19 digits need at most one limb, and one more for the rest.
  return withNewWordArrayTrimmedRaw(values.size() / 19 + 2, [&](MutableWordArray& r) {
    mp_size_t n = mpn_set_str(r.data(), reinterpret_cast<const unsigned char*>(values.data()), values.size(), 10);
    // mpn_set_str returns the number of limbs it wrote, and r is cut to that.
    r.setSize(static_cast<std::size_t>(n));
  });
}

}  // namespace backend
}  // namespace karnix
