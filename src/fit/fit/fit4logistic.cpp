#include "fit/fit4logistic.h"

#include <algorithm>
#include <cmath>

#include "fit/logistic.h"
#include "fit/portableMath.h"

// exp, log, pow, sin, cos and atan that give the same bits in every build.
namespace pmath = zentrimo::pmath;

namespace {

constexpr int kParamCount = 4;

const char* const kFlatLine = "Error found! Flate line found during solving Logistic, 4 parameters euqation!";
const char* const kNoSdm = "Error found! Unsolvable X_SDM for Logistic, 4 parameters euqation!";

}  // namespace

fit4logistic::fit4logistic() { description = "Logistic, 4 Parameters classs: y=a[0]+a[1]*/[1+(x/a[2])^a[3]]"; }

double fit4logistic::funcs(double X, const std::vector<double>& A) {
    if (A[2] == 0.0) {
        errReport("Error found! Divided by Zero during solving for Logistic, 4 parameters euqation!");
        errorCode = -40;
        return -40.0;
    }
    return zentrimo::logistic(X, A[0], A[1], A[2], A[3]);
}

// With r = X/A2, u = r^A3 and s = 1 + u:
//   d/dA0 = 1, d/dA1 = 1/s, d/dA2 = A1 A3 u / (A2 s^2), d/dA3 = -ln(r) A1 u / s^2.
std::vector<double> fit4logistic::dfuncs(double X, const std::vector<double>& A) {
    // Sized for the four parameters even if a caller skipped initialParameters.
    std::vector<double> gradient(std::max(paramCount, kParamCount), 0.0);
    const char* const divideByZero =
        "Error found! Divided by Zero during solving derivative Logistic, 4 parameters euqation!";
    if (A[2] == 0.0) {
        errReport(divideByZero);
        errorCode = -42;
        return gradient;
    }
    const double r = X / A[2];
    if (r == 0.0) {
        errReport(divideByZero);
        errorCode = -42;
        return gradient;
    }
    const double u = pmath::pow(r, A[3]);
    const double s = u + 1.0;
    if (s == 0.0) {
        errReport(divideByZero);
        errorCode = -42;
        return gradient;
    }
    const double q = s * s;
    gradient[0] = 1.0;
    gradient[1] = 1.0 / s;
    gradient[2] = A[1] * A[3] * X * u / r / q / A[2] / A[2];
    gradient[3] = -(pmath::log(r) * (A[1] * u) / q);
    return gradient;
}

void fit4logistic::evaluate(double X, const std::vector<double>& A, double& value, double* gradient) {
    if (A[2] == 0.0) {
        value = funcs(X, A);
        const std::vector<double> zeros = dfuncs(X, A);
        for (int j = 0; j < paramCount; ++j) gradient[j] = 0.0;
        return;
    }
    const double r = X / A[2];
    const double u = pmath::pow(r, A[3]);
    const double s = u + 1.0;
    value = A[1] / s + A[0];
    if (r == 0.0 || s == 0.0) {
        errReport("Error found! Divided by Zero during solving derivative Logistic, 4 parameters euqation!");
        errorCode = -42;
        for (int j = 0; j < paramCount; ++j) gradient[j] = 0.0;
        return;
    }
    const double q = s * s;
    gradient[0] = 1.0;
    gradient[1] = 1.0 / s;
    gradient[2] = A[1] * A[3] * X * u / r / q / A[2] / A[2];
    gradient[3] = -(pmath::log(r) * (A[1] * u) / q);
}

void fit4logistic::initialParameters() {
    paramCount = kParamCount;
    prepareParameters();

    // Background at the lowest reading, amplitude the whole rise, midpoint at
    // the reading nearest half height, and a gentle rising slope.
    A[0] = minY;
    A[1] = maxY - minY;
    A[2] = xHalf;
    A[3] = -1.0;
    errorCode = 40;
}

// x = A2 (A1 / (Y - A0) - 1)^(1/A3).
double fit4logistic::solveFuncs(double Y) {
    if (errorCode < 0) return errorCode;
    const double b = A[3];
    if (b == 0.0) return failWith(-43, kFlatLine);
    const double d = Y - A[0];
    if (d == 0.0) return failWith(-40, "Error found! Divided by Zero during solving Logistic, 4 parameters euqation!");
    const double r = pmath::pow(A[1] / d - 1.0, 1.0 / b);
    if (std::isnan(r)) return failWith(-41, "Error found! Unsolvable for Logistic, 4 parameters euqation!");
    return A[2] * r;
}

// The second derivative of the logistic peaks where
//   (x/A2)^A3 = (sqrt(3 b^2 (b^2 - 1)) - 2 (1 - b^2)) / ((b + 1)(b + 2)),  b = A3,
// which exists only for b^2 > 1.
double fit4logistic::getX_SDM(double* Y_SDM) {
    if (errorCode < 0) return errorCode;
    const double b = A[3];
    if (b == 0.0) return failWith(-43, kFlatLine);
    const double b2 = b * b;
    if (!(b2 > 1.0)) return failWith(-45, kNoSdm);
    const double d = 3.0 * b + b2 + 2.0;
    if (d == 0.0) {
        return failWith(-44, "Error found! Divided by Zero during solving X_SDM for Logistic, 4 parameters euqation!");
    }
    const double r = pmath::pow((std::sqrt(b2 * 3.0 * (b2 - 1.0)) - (1.0 - b2) * 2.0) / d, 1.0 / b);
    if (std::isnan(r)) return failWith(-45, kNoSdm);
    const double x = A[2] * r;
    *Y_SDM = funcs(x, A);
    return x;
}

// The first derivative of the logistic peaks where (x/A2)^A3 = (b - 1)/(b + 1).
double fit4logistic::getX_FDM(double* Y_FDM) {
    if (errorCode < 0) return errorCode;
    const double b = A[3];
    if (b == 0.0) return failWith(-43, kFlatLine);
    const double s = b + 1.0;
    if (s == 0.0) {
        return failWith(-46, "Error found! Divided by Zero during solving X_FDM for Logistic, 4 parameters euqation!");
    }
    const double r = pmath::pow((b - 1.0) / s, 1.0 / b);
    if (std::isnan(r)) return failWith(-47, "Error found! Unsolvable X_FDM for Logistic, 4 parameters euqation!");
    const double x = A[2] * r;
    *Y_FDM = funcs(x, A);
    return x;
}
