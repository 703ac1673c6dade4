/* Terminal cell widths of code points. The combining and ambiguous tables follow
 * Unicode 5.0 on purpose, and so do quenlo_wcwidth and its companions. Terminals of
 * today also draw the wide characters of later versions (emoji, later CJK) in two
 * cells: quenlo_wcwidth_wide adds those, from a current East Asian Width table. */
#include "quenlo_wcwidth.h"

struct interval {
  int32_t first;
  int32_t last;
};

/* 1 when ucs lies in one of table[0..max], which is sorted and disjoint. */
static int quenlo_bisearch(int32_t ucs, const struct interval* table, int max) {
  int min = 0;
  if (ucs < table[0].first || ucs > table[max].last) return 0;
  while (max >= min) {
    int mid = (min + max) / 2;
    if (table[mid].last < ucs)
      min = mid + 1;
    else if (table[mid].first > ucs)
      max = mid - 1;
    else
      return 1;
  }
  return 0;
}

#define TABLE_MAX(t) ((int)(sizeof(t) / sizeof((t)[0])) - 1)

int32_t quenlo_wcwidth(int32_t ucs) {
  /* Non-spacing and enclosing marks, format characters, medial Hangul Jamo. */
  static const struct interval combining[] = {
#include "width_combining.inc"
  };

  if (ucs == 0) return 0;
  if (ucs < 32 || (ucs >= 0x7f && ucs <= 0x9f)) return -1;
  if (quenlo_bisearch(ucs, combining, TABLE_MAX(combining))) return 0;
  if (ucs < 0x1100) return 1;
  return 1 + ((ucs >= 0x1100 && ucs <= 0x115f) ||  /* Hangul Jamo initial consonants */
              ucs == 0x2329 || ucs == 0x232a ||
              (ucs >= 0x2e80 && ucs <= 0xa4cf && ucs != 0x303f) ||  /* CJK .. Yi */
              (ucs >= 0xac00 && ucs <= 0xd7a3) ||                    /* Hangul syllables */
              (ucs >= 0xf900 && ucs <= 0xfaff) ||                    /* CJK compatibility ideographs */
              (ucs >= 0xfe10 && ucs <= 0xfe19) ||                    /* vertical forms */
              (ucs >= 0xfe30 && ucs <= 0xfe6f) ||                    /* CJK compatibility forms */
              (ucs >= 0xff00 && ucs <= 0xff60) ||                    /* fullwidth forms */
              (ucs >= 0xffe0 && ucs <= 0xffe6) ||
              (ucs >= 0x20000 && ucs <= 0x2fffd) ||
              (ucs >= 0x30000 && ucs <= 0x3fffd));
}

/* At most n leading elements, stopping at a 0 element; -1 at the first control. */
static int32_t sum_widths(const int32_t* pwcs, size_t n, int32_t (*width_of)(int32_t)) {
  int32_t width = 0;
  for (; n > 0 && *pwcs != 0; pwcs++, n--) {
    int32_t w = width_of(*pwcs);
    if (w < 0) return -1;
    width += w;
  }
  return width;
}

int32_t quenlo_wcswidth(const int32_t* pwcs, size_t n) { return sum_widths(pwcs, n, quenlo_wcwidth); }

int32_t quenlo_wcwidth_cjk(int32_t ucs) {
  /* East Asian Width "A", less the characters that take no cell at all. */
  static const struct interval ambiguous[] = {
#include "width_ambiguous.inc"
  };

  if (quenlo_bisearch(ucs, ambiguous, TABLE_MAX(ambiguous))) return 2;
  return quenlo_wcwidth(ucs);
}

int32_t quenlo_wcswidth_cjk(const int32_t* pwcs, size_t n) { return sum_widths(pwcs, n, quenlo_wcwidth_cjk); }

int32_t quenlo_wcwidth_wide(int32_t ucs) {
  /* East Asian Width W and F of a current Unicode, less the characters that take no cell. */
  static const struct interval wide[] = {
#include "width_wide.inc"
  };

  int32_t w = quenlo_wcwidth(ucs);
  if (w == 1 && quenlo_bisearch(ucs, wide, TABLE_MAX(wide))) return 2;
  return w;
}
