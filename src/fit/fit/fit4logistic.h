// fit4logistic: the sigmoid model of a whole amplification curve,
//
//     y = A[0] + A[1] / (1 + (x / A[2])^A[3])
//
// A[0] is the background (lower asymptote), A[1] the amplitude, A[2] the cycle
// of half amplitude and A[3] the slope exponent, negative for a rising curve.
// Besides the fit it locates the cycle at a given fluorescence and the maxima
// of the curve's first and second derivatives, on which CT and the
// exponential phase rest. The analyzer derives from it.
#ifndef ZENTRIMO_FIT_FIT4LOGISTIC_H
#define ZENTRIMO_FIT_FIT4LOGISTIC_H

#include "fit/nonlinearML.h"

#include <vector>

class fit4logistic : public virtual nonlinearML {
public:
    fit4logistic();
    fit4logistic(const fit4logistic&) = default;
    fit4logistic& operator=(const fit4logistic&) = default;

    // The cycle at which the fitted curve equals Y. Returns a negative
    // errorCode at once; codes -43 (A[3] = 0), -40 (Y = A[0]), -41 (no real
    // solution).
    double solveFuncs(double Y) override;
    // The model value; -40 (and errorCode -40) when A[2] = 0.
    double funcs(double X, const std::vector<double>& A) override;
    // Gradient with respect to A[0..3]; all zeros and -42 when A[2], X / A[2]
    // or (X / A[2])^A[3] + 1 is zero.
    std::vector<double> dfuncs(double X, const std::vector<double>& A) override;
    // funcs and dfuncs at once, sharing the power (X / A[2])^A[3].
    void evaluate(double X, const std::vector<double>& A, double& value, double* gradient) override;
    // Start at [minY, maxY - minY, xHalf, -1]; errorCode 40.
    void initialParameters() override;

    // Cycle of the second-derivative maximum (the end of the exponential
    // phase); the fluorescence there goes to *Y_SDM. Codes -43, -44, -45.
    double getX_SDM(double* Y_SDM);
    // Cycle of the first-derivative maximum (the inflection point); the
    // fluorescence there goes to *Y_FDM. Codes -43, -46, -47.
    double getX_FDM(double* Y_FDM);
};

#endif
