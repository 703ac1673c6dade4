// One row of a product: an array times one word, written, added or subtracted. On
// x86-64 processors with mulx, adcx and adox (BMI2 and ADX) the written and added rows
// run as two independent carry chains in a few lines of assembly; elsewhere, and for
// the last words of a row, plain C++ on 128-bit products.
#include "backend/native/mul.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace karnix::native {

namespace {

using detail::UInt128;

// The upper 64 bits of a 128-bit product, which become the carry word of the next step.
Word high(UInt128 x) noexcept { return static_cast<Word>(x >> 64); }

#if defined(__x86_64__) && defined(__GNUC__)
// Reads CPUID leaf 7, subleaf 0, EBX: bit 8 is BMI2 (mulx) and bit 19 is ADX (adcx, adox). It
// returns false when the processor lacks that leaf.
bool detectMulx() noexcept {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned kBmi2 = 1u << 8, kAdx = 1u << 19;
  return (ebx & kBmi2) != 0 && (ebx & kAdx) != 0;
}
// Evaluated once during static initialisation; mul1 and addMul1 test it on every call.
const bool haveMulx = detectMulx();

// The first 4 * blocks words of a row; lea and jrcxz leave the flags alone, so the
// carry chains (CF through adcx, OF through adox) run through the whole loop. Each step
// multiplies one word, adds the previous high word and, for an added row, r's word.
#define KARNIX_ADD_R_WORD(off) "adox " #off "(%[r]), %[lo]\n\t"
// A written row adds nothing from r, so its step is just the multiply plus the carry.
#define KARNIX_WRITE_ONLY(off) ""
// mulx puts the high:low of a word times w (in rdx) into two registers without touching the flags.
// adcx adds the previous high word on the CF chain, and an added row then adds r's word on the OF
// chain. Consecutive steps swap the c and hi registers, so each step's high word is the next
// step's carry in.
#define KARNIX_ROW_STEP(off, carryIn, carryOut, add) \
  "mulx " #off "(%[a]), %[lo], %[" #carryOut "]\n\t" \
  "adcx %[" #carryIn "], %[lo]\n\t" add(off) "mov %[lo], " #off "(%[r])\n\t"
// xor clears CF, OF and the zero register. blocks sits in rcx because jrcxz tests rcx, and lea
// decrements it without touching the flags. After the loop, c holds the last high word, and the
// two pending flag bits are added into it.
#define KARNIX_ROW(add)                                                                                           \
  Word lo, hi, zero;                                                                                              \
  asm volatile("xor %k[zero], %k[zero]\n\t"                                                                       \
               "1:\n\t" KARNIX_ROW_STEP(0, c, hi, add) KARNIX_ROW_STEP(8, hi, c, add)                            \
                   KARNIX_ROW_STEP(16, c, hi, add) KARNIX_ROW_STEP(24, hi, c, add) "lea 32(%[a]), %[a]\n\t"       \
               "lea 32(%[r]), %[r]\n\t"                                                                          \
               "lea -1(%[n]), %[n]\n\t"                                                                          \
               "jrcxz 2f\n\t"                                                                                    \
               "jmp 1b\n\t"                                                                                      \
               "2:\n\t"                                                                                          \
               "adcx %[zero], %[c]\n\t"                                                                          \
               "adox %[zero], %[c]\n\t"                                                                          \
               : [r] "+r"(r), [a] "+r"(a), [n] "+c"(blocks), [c] "+r"(c), [lo] "=&r"(lo), [hi] "=&r"(hi),      \
                 [zero] "=&r"(zero)                                                                              \
               : "d"(w)                                                                                          \
               : "cc", "memory")

Word mul1Blocks(Word* r, const Word* a, Size blocks, Word w, Word c) noexcept {
  KARNIX_ROW(KARNIX_WRITE_ONLY);
  return c;
}

Word addMul1Blocks(Word* r, const Word* a, Size blocks, Word w, Word c) noexcept {
  KARNIX_ROW(KARNIX_ADD_R_WORD);
  return c;
}
#undef KARNIX_ROW
#undef KARNIX_ROW_STEP
#undef KARNIX_WRITE_ONLY
#undef KARNIX_ADD_R_WORD
#else
constexpr bool haveMulx = false;
Word mul1Blocks(Word*, const Word*, Size, Word, Word c) noexcept { return c; }
Word addMul1Blocks(Word*, const Word*, Size, Word, Word c) noexcept { return c; }
#endif

}  // namespace

// a[i] * w + c is at most 2^128 - 2^64, so it fits a UInt128. Each a word is read before r's word
// at the same index is written, which lets r be a.
Word mul1Portable(Word* r, const Word* a, Size n, Word w, Word c) noexcept {
  Size i = 0;
  for (; i + 4 <= n; i += 4) {
    UInt128 p0 = static_cast<UInt128>(a[i]) * w + c;
    UInt128 p1 = static_cast<UInt128>(a[i + 1]) * w + high(p0);
    r[i] = static_cast<Word>(p0);
    UInt128 p2 = static_cast<UInt128>(a[i + 2]) * w + high(p1);
    r[i + 1] = static_cast<Word>(p1);
    UInt128 p3 = static_cast<UInt128>(a[i + 3]) * w + high(p2);
    r[i + 2] = static_cast<Word>(p2);
    r[i + 3] = static_cast<Word>(p3);
    c = high(p3);
  }
  for (; i < n; ++i) {
    UInt128 p = static_cast<UInt128>(a[i]) * w + c;
    r[i] = static_cast<Word>(p);
    c = high(p);
  }
  return c;
}

// a[i] * w + r[i] + c is at most exactly 2^128 - 1, so the sum never overflows.
Word addMul1Portable(Word* r, const Word* a, Size n, Word w, Word c) noexcept {
  Size i = 0;
  for (; i + 4 <= n; i += 4) {
    UInt128 p0 = static_cast<UInt128>(a[i]) * w + r[i] + c;
    UInt128 p1 = static_cast<UInt128>(a[i + 1]) * w + r[i + 1] + high(p0);
    r[i] = static_cast<Word>(p0);
    UInt128 p2 = static_cast<UInt128>(a[i + 2]) * w + r[i + 2] + high(p1);
    r[i + 1] = static_cast<Word>(p1);
    UInt128 p3 = static_cast<UInt128>(a[i + 3]) * w + r[i + 3] + high(p2);
    r[i + 2] = static_cast<Word>(p2);
    r[i + 3] = static_cast<Word>(p3);
    c = high(p3);
  }
  for (; i < n; ++i) {
    UInt128 p = static_cast<UInt128>(a[i]) * w + r[i] + c;
    r[i] = static_cast<Word>(p);
    c = high(p);
  }
  return c;
}

// Example n = 10: the assembly covers 2 blocks (8 words), and its carry goes into the portable
// loop for words 8 and 9.
Word mul1(Word* r, const Word* a, Size n, Word w, Word c) noexcept {
  if (!haveMulx || n < 4) return mul1Portable(r, a, n, w, c);
  Size done = n - n % 4;
  c = mul1Blocks(r, a, n / 4, w, c);
  return mul1Portable(r + done, a + done, n - done, w, c);
}

Word addMul1(Word* r, const Word* a, Size n, Word w) noexcept {
  // Same split as mul1, starting from a zero carry.
  if (!haveMulx || n < 4) return addMul1Portable(r, a, n, w, 0);
  Size done = n - n % 4;
  Word c = addMul1Blocks(r, a, n / 4, w, 0);
  return addMul1Portable(r + done, a + done, n - done, w, c);
}

// Each step subtracts the low half of a[i] * w + c from r[i]. The next borrow is the high half
// plus 1 when that subtraction wrapped. Example: r[i] = 0, a[i] = 1, w = 1, c = 0 leaves all ones
// with borrow 1.
Word subMul1(Word* r, const Word* a, Size n, Word w) noexcept {
  Word c = 0;
  for (Size i = 0; i < n; ++i) {
    UInt128 p = static_cast<UInt128>(a[i]) * w + c;
    Word lo = static_cast<Word>(p);
    Word t = r[i] - lo;
    c = high(p) + (t > r[i]);
    r[i] = t;
  }
  return c;
}

}  // namespace karnix::native
