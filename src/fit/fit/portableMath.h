// portableMath: exp, exp2, log, log2, log10, pow, hypot, sin, cos and atan
// that give the same double, to the last bit, on every machine and in the
// browser.
//
// The C libraries do not agree in the last bit: the native build's glibc
// picks a fused multiply-add variant of exp, log and pow at run time on
// processors that have one, and its sin, cos, atan, log10 and hypot are
// other algorithms than those of the musl that the browser build
// (WebAssembly) links. A fit carries such a bit on into its parameters,
// standard errors and p-values, a fold or a quantity into its interval and
// its test's t and p, a logarithm into the digits a number is written with
// or a point of a plot, so the same plate gave slightly different numbers in
// the browser and on the command line. Every such function whose result
// reaches an output (the fits, the quantification and the report) therefore
// calls one implementation of its own: musl's, compiled from musl's own
// files (pinned by SHA-256, fit/portableMath/README.md; MIT licence, see
// NOTICES) with the project's floating-point flags and always in its plain
// (no fused multiply-add) variant, which is exactly what musl computes in
// the browser. sqrt needs none: IEEE rounds it exactly, and the project
// compiles with -fno-math-errno so that it is the processor's instruction.
//
// Finite arguments give musl's results; special values (zeros, infinities,
// NaN, pow of a negative base) follow C's rules as musl does.
#ifndef ZENTRIMO_FIT_PORTABLEMATH_H
#define ZENTRIMO_FIT_PORTABLEMATH_H

extern "C" {
double zentrimo_pmath_exp(double x);
double zentrimo_pmath_exp2(double x);
double zentrimo_pmath_log(double x);
double zentrimo_pmath_log2(double x);
double zentrimo_pmath_log10(double x);
double zentrimo_pmath_pow(double x, double y);
double zentrimo_pmath_hypot(double x, double y);
double zentrimo_pmath_sin(double x);
double zentrimo_pmath_cos(double x);
double zentrimo_pmath_atan(double x);
}

namespace zentrimo::pmath {

inline double exp(double x) { return zentrimo_pmath_exp(x); }
inline double exp2(double x) { return zentrimo_pmath_exp2(x); }
inline double log(double x) { return zentrimo_pmath_log(x); }
inline double log2(double x) { return zentrimo_pmath_log2(x); }
inline double log10(double x) { return zentrimo_pmath_log10(x); }
inline double pow(double x, double y) { return zentrimo_pmath_pow(x, y); }
inline double hypot(double x, double y) { return zentrimo_pmath_hypot(x, y); }
inline double sin(double x) { return zentrimo_pmath_sin(x); }
inline double cos(double x) { return zentrimo_pmath_cos(x); }
inline double atan(double x) { return zentrimo_pmath_atan(x); }

}  // namespace zentrimo::pmath

#endif
