/* Terminal cell widths of code points, over Unicode 5.0 tables. */
#ifndef QUENLO_WCWIDTH_H
#define QUENLO_WCWIDTH_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0, 1 or 2 cells; -1 for a control character (negative values included). */
int32_t quenlo_wcwidth(int32_t ucs);
/* Sum over at most n leading elements, stopping at a 0 element; -1 if any examined one is a control. */
int32_t quenlo_wcswidth(const int32_t* pwcs, size_t n);
/* As quenlo_wcwidth, but East Asian ambiguous characters take 2 cells. */
int32_t quenlo_wcwidth_cjk(int32_t ucs);
int32_t quenlo_wcswidth_cjk(const int32_t* pwcs, size_t n);
/* As quenlo_wcwidth, but a code point that a current Unicode gives East Asian Width W or F
 * (emoji, later CJK) takes 2 cells, as terminals of today draw it. */
int32_t quenlo_wcwidth_wide(int32_t ucs);

#ifdef __cplusplus
}
#endif

#endif
