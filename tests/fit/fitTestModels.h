// Small models and helpers shared by the fit test suites.
//
// polyModel is a polynomial y = sum A[k] x^k plugged into the Levenberg-Marquardt
// fitter. Its fits have answers that can be worked out by hand, and it records
// what the fitter asks of it: every dfuncs call (the fitter calls dfuncs once per
// point in each curvature pass and nowhere else) with the damping at that moment.
#ifndef ZENTRIMO_TESTS_FIT_FITTESTMODELS_H
#define ZENTRIMO_TESTS_FIT_FITTESTMODELS_H

#include "fit/nonlinearML.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace zentrimo::test {

class polyModel : public nonlinearML {
public:
    // n parameters; deadParam >= 0 names a parameter the model ignores, so its
    // derivative is zero at every point.
    explicit polyModel(std::vector<double> startA, int deadParam = -1) : start(std::move(startA)), dead(deadParam) {}

    double solveFuncs(double) override { return 0.0; }

    double funcs(double x, const std::vector<double>& a) override {
        ++funcsCalls;
        double y = 0.0;
        for (std::size_t k = 0; k < start.size(); ++k) {
            if (static_cast<int>(k) != dead) y += a[k] * std::pow(x, static_cast<double>(k));
        }
        return y;
    }

    std::vector<double> dfuncs(double x, const std::vector<double>&) override {
        lambdaAtDfuncs.push_back(lambda);
        std::vector<double> d(paramCount, 0.0);
        for (int k = 0; k < paramCount; ++k) {
            if (k != dead) d[k] = std::pow(x, static_cast<double>(k));
        }
        return d;
    }

    void initialParameters() override {
        paramCount = static_cast<int>(start.size());
        fd1 = paramCount - 1;
        fd2 = NPT - paramCount;
        fitMask.assign(paramCount, true);
        A = start;
        SigA.assign(paramCount, 0.0);
        trialA.assign(paramCount, 0.0);
        beta.assign(paramCount, 0.0);
        stepA.assign(paramCount, 0.0);
        covar.assign(paramCount, std::vector<double>(paramCount, 0.0));
        alpha.assign(paramCount, std::vector<double>(paramCount, 0.0));
        rhsMatrix.assign(paramCount, std::vector<double>(1, 0.0));
        errorCode = 40;
    }

    // Number of curvature passes (mrqcof calls) seen so far.
    std::size_t curvaturePasses() const { return NPT > 0 ? lambdaAtDfuncs.size() / NPT : 0; }

    std::vector<double> start;
    int dead;
    int funcsCalls = 0;
    std::vector<double> lambdaAtDfuncs;
};

// Loads X, Y (every standard deviation 1.0) into a fit object the way the
// analysis does: NPT first, then setData, initialParameters.
template <class Model>
void load(Model& model, const std::vector<double>& X, const std::vector<double>& Y) {
    model.setNPT(static_cast<int>(X.size()));
    model.setData(X, Y);
    model.initialParameters();
}

// The fitter's work storage as initialParameters leaves it for n fitted
// parameters: every parameter fitted, the errors and the matrices zero.
inline void expectWorkStorageFor(const nonlinearML& m, std::size_t n) {
    EXPECT_EQ(m.fitMask, std::vector<bool>(n, true));
    EXPECT_EQ(m.SigA, std::vector<double>(n, 0.0));
    EXPECT_EQ(m.trialA.size(), n);
    EXPECT_EQ(m.beta.size(), n);
    EXPECT_EQ(m.stepA.size(), n);
    EXPECT_EQ(m.covar, nonlinearML::Matrix(n, std::vector<double>(n, 0.0)));
    EXPECT_EQ(m.alpha, nonlinearML::Matrix(n, std::vector<double>(n, 0.0)));
    EXPECT_EQ(m.rhsMatrix, nonlinearML::Matrix(n, std::vector<double>(1, 0.0)));
}

// Compares model.dfuncs(x, a) with central differences of model.funcs, step
// 1e-6 of each parameter's size: relative 1e-6 for the truncation error plus
// the rounding of the model values, tight enough to catch a wrong sign,
// factor or power.
template <class Model>
void expectGradientMatchesCentralDifferences(Model& model, double x, const std::vector<double>& a) {
    const std::vector<double> gradient = model.dfuncs(x, a);
    ASSERT_EQ(gradient.size(), a.size());
    const double scale = std::fabs(model.funcs(x, a)) + 1.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const double h = 1e-6 * (std::fabs(a[k]) > 1.0 ? std::fabs(a[k]) : 1.0);
        std::vector<double> up = a, down = a;
        up[k] += h;
        down[k] -= h;
        const double numeric = (model.funcs(x, up) - model.funcs(x, down)) / (up[k] - down[k]);
        // Rounding of the two model values, divided by 2h, is below 3e-16 * scale / h.
        EXPECT_NEAR(gradient[k], numeric, 1e-6 * std::fabs(numeric) + 1e-14 * scale / h)
            << "d/dA[" << k << "] at x = " << x;
    }
}

}  // namespace zentrimo::test

#endif
