// The four-parameter logistic of an amplification curve as one pure
// function: the fit evaluates its model through it, and whoever draws or
// reports a fitted curve computes the same bits.
#ifndef ZENTRIMO_FIT_LOGISTIC_H
#define ZENTRIMO_FIT_LOGISTIC_H

#include "fit/portableMath.h"

namespace zentrimo {

// background + amplitude / ((x / x0)^slope + 1); no guard against x0 = 0.
inline double logistic(double x, double background, double amplitude, double x0, double slope) {
    return amplitude / (pmath::pow(x / x0, slope) + 1.0) + background;
}

}  // namespace zentrimo

#endif
