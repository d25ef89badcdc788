/* Zentrimo's own: read by musl's src/internal/libm.h (#include "fp_arch.h"),
 * where musl reads a file of its processor's folder (arch/<arch>/fp_arch.h)
 * that may switch to the processor's own rounding to integer and the like.
 * The portable math is musl's generic code on every processor, as musl's
 * arch/generic/fp_arch.h (an empty file) leaves it; this one adds the checks
 * that the build computes what those sources are exact for. */
#ifndef ZENTRIMO_PMATH_FP_ARCH_H
#define ZENTRIMO_PMATH_FP_ARCH_H

#include <float.h>

/* Each double operation rounded to double (SSE2 on x86-64, WebAssembly's
 * f64), not carried in a wider format as the x87 does. */
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "the portable math needs double arithmetic rounded to double (FLT_EVAL_METHOD 0)"
#endif

/* libm.h sets TOINT_INTRINSICS to 0 when nothing set it before: rounding to
 * integer through the shift constant, as the browser build does. */
#ifdef TOINT_INTRINSICS
#error "the portable math rounds to integer through the shift constant in every build (TOINT_INTRINSICS must stay unset)"
#endif

/* The stores that raise the floating-point exceptions musl's functions
 * document (FORCE_EVAL; never part of a result; empty in the browser build):
 * libm.h's own, marked as set only to be stored, which is their point, so
 * that the compiler does not warn of a variable set but not used. */
#define fp_force_evalf fp_force_evalf
static inline void fp_force_evalf(float x)
{
	volatile float y __attribute__((__unused__));
	y = x;
}

#define fp_force_eval fp_force_eval
static inline void fp_force_eval(double x)
{
	volatile double y __attribute__((__unused__));
	y = x;
}

#define fp_force_evall fp_force_evall
static inline void fp_force_evall(long double x)
{
	volatile long double y __attribute__((__unused__));
	y = x;
}

#endif
