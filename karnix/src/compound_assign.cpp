// Compound assignment of Natural and Integer. Each computes the result first and only
// then replaces the value, so a raise leaves the left operand as it was. A big left
// operand whose words nothing else shares is changed in place where the result stays
// big and the words fit its block: a product by one word, and a sum of two numbers of
// the same sign.
#include <algorithm>
#include <span>

#include "karnix/integer.hpp"
#include "karnix/natural.hpp"

namespace karnix {

namespace {

// a *= w in place, for w >= 2; false when a's words cannot be reused.
bool mulWordInPlace(BigNatRaw& a, Word w) noexcept {
  std::size_t n = a.size();
  Word* p = a.reuseInPlace(n + 1);
  if (p == nullptr) return false;
  Word carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    detail::UInt128 t = static_cast<detail::UInt128>(p[i]) * w + carry;
    p[i] = static_cast<Word>(t);
    carry = static_cast<Word>(t >> 64);
  }
  if (carry != 0) {
    p[n] = carry;
  } else {
    a.shrinkInPlace(n);
  }
  return true;
}

// a += b in place, for non-zero b (a may be b itself only through a copy, which makes
// the words shared and so refuses); false when a's words cannot be reused.
bool addInPlace(BigNatRaw& a, std::span<const Word> b) noexcept {
  std::size_t n = a.size(), size = std::max(n, b.size());
  Word* p = a.reuseInPlace(size + 1);
  if (p == nullptr) return false;
  for (std::size_t i = n; i <= size; ++i) p[i] = 0;
  Word carry = 0;
  std::size_t i = 0;
  for (; i < b.size(); ++i) {
    Word2 s = plusWord3Raw(p[i], b[i], carry);
    p[i] = s.lo;
    carry = s.hi;
  }
  for (; carry != 0; ++i) {
    p[i] += 1;
    carry = p[i] == 0;
  }
  if (p[size] == 0) a.shrinkInPlace(size);
  return true;
}

}  // namespace

Natural& Natural::operator+=(const Natural& y) {
  if (isNB() && !naturalIsZero(y) && !big_.sameArray(y.big_)) {
    Word w = y.word();
    if (addInPlace(big_, y.isNS() ? std::span<const Word>(&w, 1) : y.big_.words())) {
      word_ = big_[0];
      return *this;
    }
  }
  return *this = *this + y;
}
Natural& Natural::operator-=(const Natural& y) { return *this = *this - y; }
Natural& Natural::operator*=(const Natural& y) {
  if (isNB() && y.isNS() && y.word() >= 2 && mulWordInPlace(big_, y.word())) {
    word_ = big_[0];
    return *this;
  }
  return *this = *this * y;
}
Natural& Natural::operator/=(const Natural& y) { return *this = *this / y; }
Natural& Natural::operator%=(const Natural& y) { return *this = *this % y; }
Natural& Natural::operator&=(const Natural& y) { return *this = *this & y; }
Natural& Natural::operator|=(const Natural& y) { return *this = *this | y; }
Natural& Natural::operator^=(const Natural& y) { return *this = *this ^ y; }
Natural& Natural::operator<<=(Int n) { return *this = *this << n; }
Natural& Natural::operator>>=(Int n) { return *this = *this >> n; }

// A big value keeps its form: a product by a word of at least 2 and a sum with a value
// of the same sign only grow the magnitude.
Integer& Integer::operator+=(const Integer& y) {
  if (!isIS() && !integerIsZero(y) && integerIsNegativeRaw(y) == isIN() && !big_.sameArray(y.big_)) {
    Word w = wordFromAbsIntRaw(y.small());
    if (addInPlace(big_, y.isIS() ? std::span<const Word>(&w, 1) : y.big_.words())) return *this;
  }
  return *this = *this + y;
}
Integer& Integer::operator-=(const Integer& y) {
  if (!isIS() && !integerIsZero(y) && integerIsNegativeRaw(y) != isIN() && !big_.sameArray(y.big_)) {
    Word w = wordFromAbsIntRaw(y.small());
    if (addInPlace(big_, y.isIS() ? std::span<const Word>(&w, 1) : y.big_.words())) return *this;
  }
  return *this = *this - y;
}
Integer& Integer::operator*=(const Integer& y) {
  if (!isIS() && y.isIS()) {
    Word w = wordFromAbsIntRaw(y.small());
    if (w >= 2 && mulWordInPlace(big_, w)) {
      if (y.small() < 0) small_ = -small_;
      return *this;
    }
  }
  return *this = *this * y;
}
Integer& Integer::operator/=(const Integer& y) { return *this = *this / y; }
Integer& Integer::operator%=(const Integer& y) { return *this = *this % y; }
Integer& Integer::operator&=(const Integer& y) { return *this = *this & y; }
Integer& Integer::operator|=(const Integer& y) { return *this = *this | y; }
Integer& Integer::operator^=(const Integer& y) { return *this = *this ^ y; }
Integer& Integer::operator<<=(Int n) { return *this = *this << n; }
Integer& Integer::operator>>=(Int n) { return *this = *this >> n; }

}  // namespace karnix
