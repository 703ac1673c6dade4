#include "backend/native/powmod.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "backend/native/add_sub.hpp"
#include "backend/native/mul.hpp"
#include "backend/native/word_ops.hpp"

namespace karnix::native {

namespace {

using detail::UInt128;

Size bitLength(const Word* e, Size ne) noexcept {
  while (ne > 0 && e[ne - 1] == 0) --ne;
  return ne == 0 ? 0 : 64 * ne - static_cast<Size>(std::countl_zero(e[ne - 1]));
}

bool bitAt(const Word* e, Size i) noexcept { return ((e[i / 64] >> (i % 64)) & 1) != 0; }

// Window width by exponent size: wider windows pay for their table only on long exponents.
unsigned windowBits(Size bits) noexcept {
  static constexpr Size kUpTo[] = {7, 25, 81, 241, 673, 1793};
  unsigned k = 1;
  for (Size limit : kUpTo) {
    if (bits <= limit) return k;
    ++k;
  }
  return k;
}

// Products modulo m on residues of n words. With an odd m they are kept in Montgomery's
// form x 2^(64 n) mod m, where reduction is n multiply-and-add passes; an even m falls
// back to a division after each product. Every residue held is fully reduced (< m).
class ModArith {
 public:
  ModArith(const Word* m, Size n)
      : m_(m), n_(n), montgomery_((m[0] & 1) != 0), product_(2 * n), divScratch_(divRemScratchWords(2 * n, n)) {
    if (montgomery_) {
      // -1/m mod 2^64 by Newton's iteration: each step doubles the correct low bits.
      Word inverse = m[0];
      for (int i = 0; i < 5; ++i) inverse *= 2 - m[0] * inverse;
      minusInverse_ = ~inverse + 1;
    }
  }

  // The working form of x (nx words, any size).
  void enter(Word* out, const Word* x, Size nx) {
    Size shift = montgomery_ ? n_ : 0;
    std::vector<Word> t(std::max(shift + nx, n_) + 1, 0);
    std::copy(x, x + nx, t.begin() + static_cast<std::ptrdiff_t>(shift));
    ScratchWords scratch(divRemScratchWords(t.size(), n_));
    divRem(nullptr, out, t.data(), t.size(), m_, n_, scratch.data());
  }
  // The plain residue of a working value.
  void leave(Word* out, const Word* x) {
    if (!montgomery_) {
      std::memcpy(out, x, n_ * sizeof(Word));
      return;
    }
    Word* t = product_.data();
    std::memcpy(t, x, n_ * sizeof(Word));
    std::fill(t + n_, t + 2 * n_, Word{0});
    reduce(out);
  }
  void mul(Word* out, const Word* x, const Word* y) {
    mulN(product_.data(), x, y, n_);
    reduce(out);
  }
  void sqr(Word* out, const Word* x) {
    sqrN(product_.data(), x, n_);
    reduce(out);
  }

 private:
  // out = product_ / 2^(64 n) mod m (Montgomery), or product_ mod m.
  void reduce(Word* out) {
    Word* t = product_.data();
    if (!montgomery_) {
      divRem(nullptr, out, t, 2 * n_, m_, n_, divScratch_.data());
      return;
    }
    // Each pass clears the lowest word; its carry, due n words up, waits in the cleared word.
    for (Size i = 0; i < n_; ++i) t[i] = addMul1(t + i, m_, n_, t[i] * minusInverse_);
    Word carry = addN(out, t + n_, t, n_);
    if (carry != 0 || compare(out, m_, n_) >= 0) subN(out, out, m_, n_);
  }

  const Word* m_;
  Size n_;
  bool montgomery_;
  Word minusInverse_ = 0;
  std::vector<Word> product_;
  std::vector<Word> divScratch_;
};

}  // namespace

Size powMod(Word* r, const Word* b, Size nb, const Word* e, Size ne, const Word* m, Size nm) {
  ModArith arith(m, nm);
  Size bits = bitLength(e, ne);
  unsigned k = windowBits(bits);
  // table[i] = b^(2i + 1), in working form.
  std::vector<Word> table((Size{1} << (k - 1)) * nm);
  std::vector<Word> acc(nm);
  arith.enter(table.data(), b, nb);
  if (k > 1) {
    arith.sqr(acc.data(), table.data());
    for (Size i = 1; i < (Size{1} << (k - 1)); ++i) arith.mul(&table[i * nm], &table[(i - 1) * nm], acc.data());
  }
  // From the top bit down: squarings over zero bits, and each window of at most k bits
  // that starts and ends with a one bit taken from the table.
  bool started = false;
  for (Size i = bits; i-- > 0;) {
    if (!bitAt(e, i)) {
      arith.sqr(acc.data(), acc.data());
      continue;
    }
    Size low = i + 1 >= k ? i + 1 - k : 0;
    while (!bitAt(e, low)) ++low;
    Word window = 0;
    for (Size j = i + 1; j-- > low;) window = (window << 1) | (bitAt(e, j) ? 1 : 0);
    const Word* power = &table[(window >> 1) * nm];
    if (started) {
      for (Size j = low; j <= i; ++j) arith.sqr(acc.data(), acc.data());
      arith.mul(acc.data(), acc.data(), power);
    } else {
      std::memcpy(acc.data(), power, nm * sizeof(Word));
      started = true;
    }
    i = low;
  }
  arith.leave(r, acc.data());
  Size n = nm;
  while (n > 0 && r[n - 1] == 0) --n;
  return n;
}

Word powModWord(const Word* b, Size nb, const Word* e, Size ne, Word m) noexcept {
  Word base = divRemWord(nullptr, b, nb, m);
  Word acc = 1 % m;
  for (Size i = bitLength(e, ne); i-- > 0;) {
    acc = static_cast<Word>(static_cast<UInt128>(acc) * acc % m);
    if (bitAt(e, i)) acc = static_cast<Word>(static_cast<UInt128>(acc) * base % m);
  }
  return acc;
}

}  // namespace karnix::native
