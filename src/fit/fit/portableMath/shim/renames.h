/* Zentrimo's own: read ahead of every musl source of the portable math
 * (-include, cmake/portableMath.cmake). musl's files are compiled as they
 * are; what they need to build here as the project's own functions is set here,
 * before their first line.
 *
 * The C library's headers that musl's files and its libm.h include come
 * first, so that their include guards keep them from being read again below:
 * the renames then reach musl's code alone, never the C library's own
 * declarations. */
#ifndef ZENTRIMO_PMATH_RENAMES_H
#define ZENTRIMO_PMATH_RENAMES_H

#include <endian.h>
#include <features.h>
#include <float.h>
#include <math.h>
#include <stdint.h>

/* What musl's internal features.h gives its sources (the data headers
 * include <features.h> for it; here that is the C library's own, which has
 * none): symbols of the library itself, not exported. */
#define hidden __attribute__((__visibility__("hidden")))

/* The plain variant always. musl's exp, log and pow choose a variant with
 * fused multiply-add where the compiler says the target has one
 * (__FP_FAST_FMA, set for example by -mfma or -march=native); that variant
 * rounds differently from the plain one, which is what WebAssembly
 * computes. */
#undef __FP_FAST_FMA
#define __FP_FAST_FMA 0

/* Every external name carries the prefix zentrimo_pmath_, so that nothing
 * meets the C library's own symbols: the browser build links musl's whole C
 * library as well, and the native one glibc, whose math.h declares __sin,
 * __cos, __tan and the like with other parameters. */

/* The functions fit/portableMath.h declares. */
#define exp zentrimo_pmath_exp
#define exp2 zentrimo_pmath_exp2
#define log zentrimo_pmath_log
#define log2 zentrimo_pmath_log2
#define log10 zentrimo_pmath_log10
#define pow zentrimo_pmath_pow
#define hypot zentrimo_pmath_hypot
#define sin zentrimo_pmath_sin
#define cos zentrimo_pmath_cos
#define atan zentrimo_pmath_atan

/* Their tables. */
#define __exp_data zentrimo_pmath_exp_data
#define __log_data zentrimo_pmath_log_data
#define __log2_data zentrimo_pmath_log2_data
#define __pow_log_data zentrimo_pmath_pow_log_data

/* What libm.h declares: the kernels and argument reductions, the error
 * helpers, and the rest, which these sources never call or define but
 * libm.h declares all the same. */
#define __rem_pio2_large zentrimo_pmath_rem_pio2_large
#define __rem_pio2 zentrimo_pmath_rem_pio2
#define __sin zentrimo_pmath_sin_kernel
#define __cos zentrimo_pmath_cos_kernel
#define __tan zentrimo_pmath_tan_kernel
#define __expo2 zentrimo_pmath_expo2
#define __rem_pio2f zentrimo_pmath_rem_pio2f
#define __sindf zentrimo_pmath_sindf_kernel
#define __cosdf zentrimo_pmath_cosdf_kernel
#define __tandf zentrimo_pmath_tandf_kernel
#define __expo2f zentrimo_pmath_expo2f
#define __rem_pio2l zentrimo_pmath_rem_pio2l
#define __sinl zentrimo_pmath_sinl_kernel
#define __cosl zentrimo_pmath_cosl_kernel
#define __tanl zentrimo_pmath_tanl_kernel
#define __polevll zentrimo_pmath_polevll
#define __p1evll zentrimo_pmath_p1evll
#define __signgam zentrimo_pmath_signgam
#define __lgamma_r zentrimo_pmath_lgamma_r
#define __lgammaf_r zentrimo_pmath_lgammaf_r
#define __math_xflowf zentrimo_pmath_math_xflowf
#define __math_uflowf zentrimo_pmath_math_uflowf
#define __math_oflowf zentrimo_pmath_math_oflowf
#define __math_divzerof zentrimo_pmath_math_divzerof
#define __math_invalidf zentrimo_pmath_math_invalidf
#define __math_xflow zentrimo_pmath_math_xflow
#define __math_uflow zentrimo_pmath_math_uflow
#define __math_oflow zentrimo_pmath_math_oflow
#define __math_divzero zentrimo_pmath_math_divzero
#define __math_invalid zentrimo_pmath_math_invalid
#define __math_invalidl zentrimo_pmath_math_invalidl

#endif
