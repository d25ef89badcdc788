// fit3exp: the model of the exponential phase of an amplification curve,
//
//     y = A[0] + A[1] * A[2]^x
//
// A[0] is the background, A[1] the scale (y - A[0] at x = 0) and A[2] the
// growth factor per cycle; A[2] - 1 is a window's amplification efficiency.
// The analyzer reloads one fit3exp for every window of the exponential phase.
#ifndef ZENTRIMO_FIT_FIT3EXP_H
#define ZENTRIMO_FIT_FIT3EXP_H

#include "fit/nonlinearML.h"

#include <vector>

class fit3exp : public virtual nonlinearML {
public:
    fit3exp();
    fit3exp(const fit3exp&) = default;
    fit3exp& operator=(const fit3exp&) = default;

    // The x at which the fitted curve equals Y. Codes: -43 flat curve
    // (A[1] = 0, A[2] = 0 or 1), -40 Y = A[0], -41 no real solution.
    double solveFuncs(double Y) override;
    // A[2]^x * A[1] + A[0]; no guard.
    double funcs(double x, const std::vector<double>& A) override;
    // Gradient with respect to A[0..2]; all zeros and -42 when A[2] = 0.
    std::vector<double> dfuncs(double x, const std::vector<double>& A) override;
    // funcs and dfuncs at once, sharing the power A[2]^x.
    void evaluate(double x, const std::vector<double>& A, double& value, double* gradient) override;
    // Start at [minY, 1, 2] (background, unit scale, doubling per cycle), or
    // -11 when no point lies above the minimum or those points share one X.
    void initialParameters() override;
};

#endif
