#pragma once
// The backend interface: every magnitude computation that the magnitude layer cannot
// settle with a few words. The result arrays are allocated by the caller at the sizes
// given here; the backend writes them and, where said, shrinks them in place. The
// backend is chosen when building (KARNIX_BACKEND); callers never test preconditions
// twice, so each operation trusts what its comment says the caller guarantees.
// Operations not marked noexcept may allocate scratch space or work on Natural and
// Integer values in one of the backends.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "karnix/integer.hpp"
#include "karnix/natural.hpp"
#include "karnix/word_array.hpp"

namespace karnix::backend {

// Negative, zero or positive as a < b, a = b, a > b; na = nb.
Int bignat_compare(const WordArray& a, const WordArray& b) noexcept;

// r has max(na, nb) + 1 words, a and b non-zero; a zero carry shrinks r by one.
void bignat_add(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept;
// r has na + 1 words, a non-zero; a zero carry shrinks r by one.
void bignat_add_word(MutableWordArray& r, const WordArray& a, Word w) noexcept;
// r has na words, na >= nb; false when a < b (r is then meaningless).
bool bignat_sub(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept;
bool bignat_sub_word(MutableWordArray& r, const WordArray& a, Word w) noexcept;
// r has na + nb words, a and b non-zero, na >= nb.
void bignat_mul(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept;
// r has na + 1 words; a zero carry shrinks r by one.
void bignat_mul_word(MutableWordArray& r, const WordArray& a, Word w) noexcept;
Word bignat_popcount(const WordArray& a) noexcept;

// r has na + n/64 words, plus one when n mod 64 != 0; n > 0, a non-zero.
void bignat_shiftl(MutableWordArray& r, const WordArray& a, Word n) noexcept;
// r has na - n/64 words, n/64 < na.
void bignat_shiftr(MutableWordArray& r, const WordArray& a, Word n) noexcept;
// ceil(a / 2^n); r has na - n/64 words, plus one when n mod 64 = 0; n > 0, n/64 < na.
void bignat_shiftr_neg(MutableWordArray& r, const WordArray& a, Word n) noexcept;

void bignat_or(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept;       // max(na, nb)
void bignat_xor(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept;      // max(na, nb)
void bignat_and(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept;      // min(na, nb)
void bignat_and_not(MutableWordArray& r, const WordArray& a, const WordArray& b) noexcept;  // na

// q has nn - nd + 1 words, r has nd words; n > d, nd >= 2.
void bignat_quotrem(MutableWordArray& q, MutableWordArray& r, const WordArray& n, const WordArray& d);
void bignat_quot(MutableWordArray& q, const WordArray& n, const WordArray& d);
void bignat_rem(MutableWordArray& r, const WordArray& n, const WordArray& d);
// q has nn words, w >= 2; the remainder is returned. A zero n gives 0.
Word bignat_quotrem_word(MutableWordArray& q, const WordArray& n, Word w) noexcept;
void bignat_quot_word(MutableWordArray& q, const WordArray& n, Word w) noexcept;
// n and w non-zero.
Word bignat_rem_word(const WordArray& n, Word w) noexcept;

// a >= b > 0, na >= nb, r has nb words and is shrunk to the gcd's size.
void bignat_gcd(MutableWordArray& r, const WordArray& a, const WordArray& b);
// a non-zero; w non-zero unless na = 1.
Word bignat_gcd_word(const WordArray& a, Word w) noexcept;
// A zero argument gives the other one.
Word bignat_gcd_word_word(Word x, Word y) noexcept;

// a * 2^e; a non-zero.
double bignat_encode_double(const WordArray& a, Int e) noexcept;

// b and e non-zero, m >= 2.
Word bignat_powmod_word(const WordArray& b, const WordArray& e, Word m);
Word bignat_powmod_words(Word b, Word e, Word m);
// r has nm words, m of two or more words, b and e non-zero; r is shrunk to the result.
void bignat_powmod(MutableWordArray& r, const WordArray& b, const WordArray& e, const WordArray& m);

// (g, s, t) with g = s*a + t*b, g >= 0; a and b non-zero and of different absolute values.
std::tuple<Integer, Integer, Integer> integer_gcde(const Integer& a, const Integer& b);
// The inverse of x modulo m in 1 .. m-1, absent when there is none; x != 0, m >= 2.
std::optional<Natural> integer_recip_mod(const Integer& x, const Natural& m);
// b^e mod m in 0 .. m-1, also for a negative b; m >= 2.
Natural integer_powmod(const Integer& b, const Natural& e, const Natural& m);

// The decimal digits of a non-zero a, most significant first.
std::string bignat_to_decimal(const WordArray& a);
// The normalised magnitude of a non-empty run of the characters '0' to '9'.
WordArray bignat_from_decimal(std::string_view digits);

}  // namespace karnix::backend
