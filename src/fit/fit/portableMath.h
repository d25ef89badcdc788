// portableMath: exp, log, pow, sin, cos and atan that give the same double,
// to the last bit, on every machine and in the browser.
//
// The C libraries do not agree in the last bit: the native build's glibc
// picks a fused multiply-add variant of exp, log and pow at run time on
// processors that have one, and its sin, cos and atan are other algorithms
// than those of the musl that the browser build (WebAssembly) links. A fit
// carries such a bit on into its parameters, standard errors and p-values, so
// the same plate gave slightly different tidy and JSON numbers in the browser
// and on the command line. The fits therefore call one implementation of
// their own: musl's, compiled from musl's own files (pinned by SHA-256,
// fit/portableMath/README.md; MIT licence, see NOTICES) with the project's
// floating-point flags and always in its plain (no fused multiply-add)
// variant, which is exactly what musl computes in the browser.
//
// Finite arguments give musl's results; special values (zeros, infinities,
// NaN, pow of a negative base) follow C's rules as musl does.
#ifndef ZENTRIMO_FIT_PORTABLEMATH_H
#define ZENTRIMO_FIT_PORTABLEMATH_H

extern "C" {
double zentrimo_pmath_exp(double x);
double zentrimo_pmath_log(double x);
double zentrimo_pmath_pow(double x, double y);
double zentrimo_pmath_sin(double x);
double zentrimo_pmath_cos(double x);
double zentrimo_pmath_atan(double x);
}

namespace zentrimo::pmath {

inline double exp(double x) { return zentrimo_pmath_exp(x); }
inline double log(double x) { return zentrimo_pmath_log(x); }
inline double pow(double x, double y) { return zentrimo_pmath_pow(x, y); }
inline double sin(double x) { return zentrimo_pmath_sin(x); }
inline double cos(double x) { return zentrimo_pmath_cos(x); }
inline double atan(double x) { return zentrimo_pmath_atan(x); }

}  // namespace zentrimo::pmath

#endif
