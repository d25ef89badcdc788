#include "fit/fit3exp.h"

#include <cmath>

#include "fit/portableMath.h"

// exp, log, pow, sin, cos and atan that give the same bits in every build.
namespace pmath = zentrimo::pmath;

namespace {

constexpr int kParamCount = 3;

}  // namespace

fit3exp::fit3exp() { description = "Exponent, 3 parameters classs: y=a[0]+a[1]*a[2]^x"; }

double fit3exp::funcs(double x, const std::vector<double>& A) { return pmath::pow(A[2], x) * A[1] + A[0]; }

// d/dA0 = 1, d/dA1 = A2^x, d/dA2 = A1 x A2^(x-1), the last formed as
// A1 * A2^x * x / A2 so that it shares the power with d/dA1.
std::vector<double> fit3exp::dfuncs(double x, const std::vector<double>& A) {
    std::vector<double> gradient(kParamCount, 0.0);
    if (A[2] == 0.0) {
        errReport("Error found! Divided by Zero during solving derivative Exponent, 3 parameters euqation!");
        errorCode = -42;
        return gradient;
    }
    gradient[0] = 1.0;
    gradient[1] = pmath::pow(A[2], x);
    gradient[2] = A[1] * gradient[1] * x / A[2];
    return gradient;
}

void fit3exp::evaluate(double x, const std::vector<double>& A, double& value, double* gradient) {
    const double power = pmath::pow(A[2], x);
    value = power * A[1] + A[0];
    if (A[2] == 0.0) {
        errReport("Error found! Divided by Zero during solving derivative Exponent, 3 parameters euqation!");
        errorCode = -42;
        gradient[0] = gradient[1] = gradient[2] = 0.0;
        return;
    }
    gradient[0] = 1.0;
    gradient[1] = power;
    gradient[2] = A[1] * power * x / A[2];
}

void fit3exp::initialParameters() {
    paramCount = kParamCount;
    prepareParameters();

    // The points above the window's minimum must spread over more than one
    // cycle, or the growth factor cannot be determined.
    double k = NPT;
    double sx = sumX;
    double sxx = sumX2;
    for (int i = 0; i < NPT; ++i) {
        if (Y[i] - minY == 0.0) {
            k -= 1;
            sx -= X[i];
            sxx -= X[i] * X[i];
        }
    }
    const char* const noStart = "Error found when initial parameters for Exponent, 3 parameters fitting!";
    if (k == 0.0) {
        errReport(noStart);
        errorCode = -11;
        return;
    }
    const double m = sx / k;
    if (sxx - m * k * m == 0.0) {
        errReport(noStart);
        errorCode = -11;
        return;
    }
    // Background at the smallest reading, unit scale, a doubling per cycle.
    A[0] = minY;
    A[1] = 1.0;
    A[2] = 2.0;
    errorCode = 40;
}

// x = ln((Y - A0) / A1) / ln(A2).
double fit3exp::solveFuncs(double Y) {
    if (errorCode < 0) return errorCode;
    if (A[1] == 0.0 || A[2] == 0.0 || A[2] == 1.0) {
        return failWith(-43, "Error found! Flate line found during solving Exponent, 3 parameters euqation!");
    }
    const double d = Y - A[0];
    if (d == 0.0) return failWith(-40, "Error found! Divided by Zero during solving Exponent, 3 parameters euqation!");
    const double x = pmath::log(d / A[1]) / pmath::log(A[2]);
    if (std::isnan(x)) return failWith(-41, "Error found! Unsolvable for Exponent, 3 parameters euqation!");
    return x;
}
