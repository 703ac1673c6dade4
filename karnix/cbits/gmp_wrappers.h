/* The C entry points over GMP, as the library's own sources see them: the public
 * declarations (whose limb types are GMP's own, so any mismatch fails to compile
 * against the definitions) and the library's internal hook. */
#ifndef KARNIX_GMP_WRAPPERS_INTERNAL_H
#define KARNIX_GMP_WRAPPERS_INTERNAL_H

#include <gmp.h>

#include "karnix/gmp_wrappers.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Called when scratch space cannot be allocated; raises std::bad_alloc in the caller. */
__attribute__((noreturn)) void vostra_out_of_memory(void);

#ifdef __cplusplus
}
#endif

#endif
