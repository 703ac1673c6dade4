/*
 * Adds and subtracts word arrays while passing a carry or borrow along. addN and subN go through
 * carryChain, which sends whole four-word blocks to an inline-assembly adc/sbb loop on x86-64 with
 * GCC-style asm. The carry that loop returns then feeds a C++ loop over the remaining words.
 * addWord and subWord carry a single word upward only while it is non-zero. absDiff finds the
 * highest word where the operands differ and subtracts the smaller from the larger below it.
 */
#include "backend/native/add_sub.hpp"

namespace karnix::native {

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Four words a step; lea and dec leave the carry flag alone, so it runs through the
// whole loop. Every word is loaded before any is stored, so r may be a or b.
#define KARNIX_CARRY_CHAIN(op)                                                       \
  asm volatile(                                                                    \
      "shr $1, %[c]\n\t"                                                           \
      "1:\n\t"                                                                     \
      "mov (%[a]), %%r8\n\t"                                                       \
      "mov 8(%[a]), %%r9\n\t"                                                      \
      "mov 16(%[a]), %%r10\n\t"                                                    \
      "mov 24(%[a]), %%r11\n\t" op " (%[b]), %%r8\n\t" op " 8(%[b]), %%r9\n\t" op \
      " 16(%[b]), %%r10\n\t" op                                                    \
      " 24(%[b]), %%r11\n\t"                                                       \
      "mov %%r8, (%[r])\n\t"                                                       \
      "mov %%r9, 8(%[r])\n\t"                                                      \
      "mov %%r10, 16(%[r])\n\t"                                                    \
      "mov %%r11, 24(%[r])\n\t"                                                    \
      "lea 32(%[a]), %[a]\n\t"                                                     \
      "lea 32(%[b]), %[b]\n\t"                                                     \
      "lea 32(%[r]), %[r]\n\t"                                                     \
      "dec %[n]\n\t"                                                               \
      "jnz 1b\n\t"                                                                 \
      "adc $0, %[c]\n\t"                                                           \
      : [r] "+r"(r), [a] "+r"(a), [b] "+r"(b), [n] "+r"(blocks), [c] "+r"(carry)   \
      :                                                                            \
      : "r8", "r9", "r10", "r11", "cc", "memory")

// shr moves carry's low bit into CF and leaves the register 0, so the closing adc $0 turns CF back
// into 0 or 1. dec sets the zero flag, so blocks must be at least 1; carryChain only calls with n
// >= 4.
Word addBlocks(Word* r, const Word* a, const Word* b, Size blocks, Word carry) noexcept {
  KARNIX_CARRY_CHAIN("adc");
  return carry;
}
Word subBlocks(Word* r, const Word* a, const Word* b, Size blocks, Word carry) noexcept {
  KARNIX_CARRY_CHAIN("sbb");
  return carry;
}
#undef KARNIX_CARRY_CHAIN
// Lets carryChain drop the block call at compile time; the stubs below return carry untouched and
// carryChain never calls them.
constexpr bool kHaveBlocks = true;
#else
Word addBlocks(Word*, const Word*, const Word*, Size, Word carry) noexcept { return carry; }
Word subBlocks(Word*, const Word*, const Word*, Size, Word carry) noexcept { return carry; }
constexpr bool kHaveBlocks = false;
#endif

// The blocks of four words in assembly where there is some, then the rest one by one.
template <bool subtract>
Word carryChain(Word* r, const Word* a, const Word* b, Size n, Word carry) noexcept {
  // Example n = 10: two blocks cover words 0..7, i becomes 8, and the loop finishes words 8 and 9.
  Size i = 0;
  if (kHaveBlocks && n >= 4) {
    carry = subtract ? subBlocks(r, a, b, n / 4, carry) : addBlocks(r, a, b, n / 4, carry);
    i = n - n % 4;
  }
  for (; i < n; ++i) {
    Word x = a[i];
    Word y = b[i];
    if (subtract) {
      // d > x means x - y wrapped, and r[i] > d means taking the carry off wrapped. They never
      // both happen, because a wrapped d is at least 1, so the borrow stays 0 or 1. Example: x = y
      // = 0 with carry 1 gives d = 0 and r[i] = all ones, so the borrow is 1.
      Word d = x - y;
      r[i] = d - carry;
      carry = (d > x) | (r[i] > d);
    } else {
      // s < x catches x + y wrapping and r[i] < s catches the carry wrapping. Example: x = all
      // ones, y = 1 gives s = 0, so the carry is 1.
      Word s = x + y;
      r[i] = s + carry;
      carry = (s < x) | (r[i] < s);
    }
  }
  return carry;
}

}  // namespace

Word addN(Word* r, const Word* a, const Word* b, Size n, Word carry) noexcept {
  return carryChain<false>(r, a, b, n, carry);
}

Word subN(Word* r, const Word* a, const Word* b, Size n, Word borrow) noexcept {
  return carryChain<true>(r, a, b, n, borrow);
}

Word addWord(Word* r, const Word* a, Size n, Word w) noexcept {
  Size i = 0;
  // Stops as soon as the carry dies. Example: a = {max, max, 5}, w = 1 gives 0, 0, 6 with w = 0
  // after word 2.
  for (; i < n && w != 0; ++i) {
    Word s = a[i] + w;
    w = s < w;
    r[i] = s;
  }
  // When r is a, the untouched upper words already hold their values.
  if (r != a) {
    for (; i < n; ++i) r[i] = a[i];
  }
  return w;
}

Word subWord(Word* r, const Word* a, Size n, Word w) noexcept {
  Size i = 0;
  for (; i < n && w != 0; ++i) {
    Word x = a[i];
    r[i] = x - w;
    w = x < w;
  }
  if (r != a) {
    for (; i < n; ++i) r[i] = a[i];
  }
  return w;
}

bool absDiff(Word* r, const Word* a, const Word* b, Size n) noexcept {
  // Equal top words give zero result words. The first unequal word from the top decides the order.
  Size i = n;
  while (i > 0 && a[i - 1] == b[i - 1]) {
    --i;
    r[i] = 0;
  }
  if (i == 0) return false;
  // Example: a = {5, 7}, b = {9, 7} gives r[1] = 0 and i = 1, so r[0] = 9 - 5 = 4 and the call
  // returns true. The larger side minus the smaller over i words leaves no borrow out.
  bool less = a[i - 1] < b[i - 1];
  if (less) {
    subN(r, b, a, i);
  } else {
    subN(r, a, b, i);
  }
  return less;
}

}  // namespace karnix::native
