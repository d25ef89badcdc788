// The whole-curve model y = A[0] + A[1] / (1 + (x / A[2])^A[3]): starting
// parameters, value and gradient, the inverse, the derivative maxima that
// place the exponential phase, and fits.
#include "fit/fit4logistic.h"
#include "fitTestModels.h"
#include "support/modelErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using zentrimo::test::load;

const std::string kFuncsByZero = "Error found! Divided by Zero during solving for Logistic, 4 parameters euqation!\n";
const std::string kDerivativeByZero =
    "Error found! Divided by Zero during solving derivative Logistic, 4 parameters euqation!\n";
const std::string kSolveByZero = "Error found! Divided by Zero during solving Logistic, 4 parameters euqation!\n";
const std::string kUnsolvable = "Error found! Unsolvable for Logistic, 4 parameters euqation!\n";
const std::string kFlatLine = "Error found! Flate line found during solving Logistic, 4 parameters euqation!\n";
const std::string kSdmByZero =
    "Error found! Divided by Zero during solving X_SDM for Logistic, 4 parameters euqation!\n";
const std::string kNoSdm = "Error found! Unsolvable X_SDM for Logistic, 4 parameters euqation!\n";
const std::string kNoFdm = "Error found! Unsolvable X_FDM for Logistic, 4 parameters euqation!\n";

std::vector<double> logistic(const std::vector<double>& X, const std::vector<double>& a) {
    std::vector<double> Y;
    for (double x : X) Y.push_back(a[0] + a[1] / (1.0 + std::pow(x / a[2], a[3])));
    return Y;
}

std::vector<double> cycles(int first, int last) {
    std::vector<double> X;
    for (int c = first; c <= last; ++c) X.push_back(c);
    return X;
}

// A fitted curve, as after a successful fit.
fit4logistic fittedCurve(const std::vector<double>& a) {
    fit4logistic m;
    load(m, {10, 20, 25, 30, 40}, {100, 300, 590, 900, 1100});
    m.A = a;
    m.errorCode = 0;
    return m;
}

TEST(fit4logistic, initialParametersFromTheDataSummary) {
    // Y runs from 100 to 1100; half height 600 is nearest to the 590 at X = 25.
    fit4logistic m;
    zentrimo::test::ModelErrors errors(m);
    load(m, {10, 20, 25, 30, 40}, {100, 300, 590, 900, 1100});
    EXPECT_EQ(errors.take(), "");
    EXPECT_EQ(m.A, (std::vector<double>{100.0, 1000.0, 25.0, -1.0}));
    EXPECT_EQ(m.errorCode, 40);
    EXPECT_EQ(m.paramCount, 4);
    EXPECT_EQ(m.fd1, 3.0);
    EXPECT_EQ(m.fd2, 1.0);
    zentrimo::test::expectWorkStorageFor(m, 4);
}

TEST(fit4logistic, funcsEvaluatesTheModel) {
    fit4logistic m;
    const std::vector<double> a = {100, 1000, 25, -8};
    EXPECT_DOUBLE_EQ(m.funcs(25, a), 600.0);                           // half height at A[2]
    EXPECT_DOUBLE_EQ(m.funcs(50, a), 100.0 + 1000.0 * 256.0 / 257.0);  // (2)^-8 = 1/256
    EXPECT_DOUBLE_EQ(m.funcs(12.5, a), 100.0 + 1000.0 / 257.0);        // (1/2)^-8 = 256
    EXPECT_DOUBLE_EQ(m.funcs(0, a), 100.0);                            // 0^-8 = inf
    EXPECT_EQ(m.errorCode, -8);
}

TEST(fit4logistic, funcsWithoutMidpointFails) {
    fit4logistic m;
    zentrimo::test::ModelErrors errors(m);
    EXPECT_EQ(m.funcs(10.0, {100, 1000, 0, -8}), -40.0);
    EXPECT_EQ(errors.take(), kFuncsByZero);
    EXPECT_EQ(m.errorCode, -40);
}

TEST(fit4logistic, dfuncsMatchesCentralDifferences) {
    fit4logistic m;
    load(m, {10, 20, 25, 30, 40}, {100, 300, 590, 900, 1100});
    const std::vector<std::vector<double>> parameterSets = {
        {100, 1000, 25, -8}, {0.05, 2.5, 22, -7}, {-0.01, 2.6, 19.5, -11}, {1, 2, 10, 3}};
    for (const auto& a : parameterSets) {
        for (double x : {5.0, 18.0, 25.0, 33.0}) {
            SCOPED_TRACE("A = (" + std::to_string(a[0]) + ", " + std::to_string(a[1]) + ", " + std::to_string(a[2]) +
                         ", " + std::to_string(a[3]) + ")");
            zentrimo::test::expectGradientMatchesCentralDifferences(m, x, a);
        }
    }
    EXPECT_EQ(m.errorCode, 40);
}

TEST(fit4logistic, dfuncsWhereTheGradientCannotBeFormed) {
    struct Case {
        const char* what;
        double x;
        std::vector<double> A;
    };
    const Case cases[] = {
        {"X = 0", 0.0, {100, 1000, 25, -8}},
        {"A[2] = 0", 10.0, {100, 1000, 0, -8}},
        {"(X / A[2])^A[3] + 1 = 0", -25.0, {100, 1000, 25, 1}},  // (-1)^1 + 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fit4logistic m;
        load(m, {10, 20, 25, 30, 40}, {100, 300, 590, 900, 1100});
        zentrimo::test::ModelErrors errors(m);
        const std::vector<double> d = m.dfuncs(c.x, c.A);
        EXPECT_EQ(errors.take(), kDerivativeByZero);
        EXPECT_EQ(d, (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
        EXPECT_EQ(m.errorCode, -42);
    }
}

// --- inverse --------------------------------------------------------------------

TEST(fit4logistic, solveFuncsAtHalfHeightIsTheMidpoint) {
    // A[1] / (600 - A[0]) - 1 = 1, and 1^(1/b) = 1.
    fit4logistic m = fittedCurve({100, 1000, 25, -8});
    EXPECT_EQ(m.solveFuncs(600), 25.0);
    EXPECT_EQ(m.errorCode, 0);
}

TEST(fit4logistic, solveFuncsUndoesFuncs) {
    const std::vector<std::vector<double>> parameterSets = {{100, 1000, 25, -8}, {-0.01, 2.6, 19.5, -11}};
    for (const auto& a : parameterSets) {
        fit4logistic m = fittedCurve(a);
        for (double x : {5.0, 12.5, 20.0, 25.0, 31.0, 40.0}) {
            SCOPED_TRACE("A[2] = " + std::to_string(a[2]) + ", x = " + std::to_string(x));
            EXPECT_NEAR(m.solveFuncs(m.funcs(x, a)), x, 1e-9 * x);
        }
        EXPECT_EQ(m.errorCode, 0);
    }
}

TEST(fit4logistic, solveFuncsAtTheUpperAsymptoteIsInfinite) {
    // Y = A[0] + A[1]: 0^(-1/8) is +inf, a result and not a failure.
    fit4logistic m = fittedCurve({100, 1000, 25, -8});
    zentrimo::test::ModelErrors errors(m);
    const double x = m.solveFuncs(1100);
    EXPECT_EQ(errors.take(), "");
    EXPECT_TRUE(std::isinf(x));
    EXPECT_GT(x, 0.0);
    EXPECT_EQ(m.errorCode, 0);
}

// --- evaluations that fail ----------------------------------------------------------

enum class Evaluation { solve, sdm, fdm };

double evaluate(fit4logistic& m, Evaluation e, double Y, double* out) {
    switch (e) {
        case Evaluation::solve: return m.solveFuncs(Y);
        case Evaluation::sdm: return m.getX_SDM(out);
        case Evaluation::fdm: return m.getX_FDM(out);
    }
    return 0.0;
}

TEST(fit4logistic, evaluationsFailWithTheirCodeAndMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double b;  // A[3]; A = [100, 1000, 25, b]
        Evaluation e;
        double Y;
        int expected;
        std::string message;
    };
    const Case cases[] = {
        {"SDM on the starting slope -1", -1.0, Evaluation::sdm, 0, -45, kNoSdm},
        {"SDM at slope -2: (b + 1)(b + 2) = 0", -2.0, Evaluation::sdm, 0, -44, kSdmByZero},
        {"SDM at slope -1.5: negative base", -1.5, Evaluation::sdm, 0, -45, kNoSdm},
        {"SDM at slope 1: b^2 not above 1", 1.0, Evaluation::sdm, 0, -45, kNoSdm},
        {"SDM at slope -0.5", -0.5, Evaluation::sdm, 0, -45, kNoSdm},
        {"SDM at slope NaN", nan, Evaluation::sdm, 0, -45, kNoSdm},
        {"SDM at slope 0", 0.0, Evaluation::sdm, 0, -43, kFlatLine},
        {"FDM at slope 0", 0.0, Evaluation::fdm, 0, -43, kFlatLine},
        {"FDM at slope -0.3: negative base", -0.3, Evaluation::fdm, 0, -47, kNoFdm},
        {"solve at slope 0", 0.0, Evaluation::solve, 600, -43, kFlatLine},
        {"solve at the background", -8.0, Evaluation::solve, 100, -40, kSolveByZero},
        {"solve above the upper asymptote", -8.0, Evaluation::solve, 1200, -41, kUnsolvable},
        {"solve below the background", -8.0, Evaluation::solve, 50, -41, kUnsolvable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fit4logistic m = fittedCurve({100, 1000, 25, c.b});
        double out = 12345.0;
        zentrimo::test::ModelErrors errors(m);
        EXPECT_EQ(evaluate(m, c.e, c.Y, &out), static_cast<double>(c.expected));
        EXPECT_EQ(errors.take(), c.message);
        EXPECT_EQ(m.errorCode, c.expected);
        EXPECT_EQ(out, 12345.0);  // the out-parameter is left alone
    }
}

TEST(fit4logistic, FDMAtSlopeMinusOneReportsDivisionByZero) {
    // The starting slope -1 makes b + 1 zero. The wording of this line is the
    // module's own; it is one error line like the others.
    fit4logistic m;
    load(m, {10, 20, 25, 30, 40}, {100, 300, 590, 900, 1100});
    double out = 12345.0;
    zentrimo::test::ModelErrors errors(m);
    EXPECT_EQ(m.getX_FDM(&out), -46.0);
    const std::string err = errors.take();
    EXPECT_EQ(err.rfind("Error found! ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(m.errorCode, -46);
    EXPECT_EQ(out, 12345.0);
}

TEST(fit4logistic, failedEvaluationSilencesTheLaterOnes) {
    // After -47 every evaluation on the same fit returns -47 at once, writes
    // nothing and leaves its out-parameter alone.
    fit4logistic m = fittedCurve({100, 1000, 25, -0.3});
    double out = 0.0;
    zentrimo::test::ModelErrors errors(m);
    ASSERT_EQ(m.getX_FDM(&out), -47.0);
    EXPECT_EQ(errors.take(), kNoFdm);
    m.A[3] = -8.0;  // even a curve that now has both maxima
    for (Evaluation e : {Evaluation::sdm, Evaluation::solve, Evaluation::fdm}) {
        out = 12345.0;
        zentrimo::test::ModelErrors evaluation(m);
        EXPECT_EQ(evaluate(m, e, 600, &out), -47.0);
        EXPECT_EQ(evaluation.take(), "");
        EXPECT_EQ(out, 12345.0);
        EXPECT_EQ(m.errorCode, -47);
    }
}

TEST(fit4logistic, FDMOfANegativeBaseWithWholeExponentIsFinite) {
    // Slope -0.5: (b - 1)/(b + 1) = -3 and 1/b = -2, so the power is 1/9.
    fit4logistic m = fittedCurve({100, 1000, 25, -0.5});
    double y = 0.0;
    EXPECT_DOUBLE_EQ(m.getX_FDM(&y), 25.0 / 9.0);
    EXPECT_DOUBLE_EQ(y, m.funcs(25.0 / 9.0, m.A));
    EXPECT_EQ(m.errorCode, 0);
}

TEST(fit4logistic, SDMWithoutMidpointStoresTheFuncsFailure) {
    // A[2] = 0: the SDM is 0 * r = 0, and the curve there can not be
    // evaluated, so its -40 lands in the out-parameter and in errorCode.
    fit4logistic m = fittedCurve({100, 1000, 0, -8});
    double y = 12345.0;
    zentrimo::test::ModelErrors errors(m);
    EXPECT_EQ(m.getX_SDM(&y), 0.0);
    EXPECT_EQ(errors.take(), kFuncsByZero);
    EXPECT_EQ(y, -40.0);
    EXPECT_EQ(m.errorCode, -40);
}

// --- derivative maxima ------------------------------------------------------------------

TEST(fit4logistic, derivativeMaximaForSlopeMinusEight) {
    // With b = -8, at the maxima u = (x / A[2])^b is, by hand:
    // SDM: (sqrt(3 * 64 * 63) + 2 * 63) / ((-7)(-6)) = (sqrt(12096) + 126) / 42,
    //      x = 25 * u^(-1/8), about 25 * 0.806;
    // FDM: (b - 1)/(b + 1) = 9/7, x = 25 * (9/7)^(-1/8), about 25 * 0.969,
    //      where the curve stands at 100 + 1000 / (1 + 9/7) = 537.5.
    fit4logistic m = fittedCurve({100, 1000, 25, -8});
    const double uSdm = (std::sqrt(12096.0) + 126.0) / 42.0;
    double ySdm = 0.0, yFdm = 0.0;
    const double xFdm = m.getX_FDM(&yFdm);
    const double xSdm = m.getX_SDM(&ySdm);
    EXPECT_NEAR(xSdm, 25.0 * std::pow(uSdm, -1.0 / 8.0), 1e-12);
    EXPECT_NEAR(xSdm, 20.15, 0.01);
    EXPECT_NEAR(ySdm, 100.0 + 1000.0 / (1.0 + uSdm), 1e-10);
    EXPECT_DOUBLE_EQ(ySdm, m.funcs(xSdm, m.A));
    EXPECT_NEAR(xFdm, 25.0 * std::pow(9.0 / 7.0, -1.0 / 8.0), 1e-12);
    EXPECT_NEAR(xFdm, 24.23, 0.01);
    EXPECT_NEAR(yFdm, 537.5, 1e-10);
    EXPECT_DOUBLE_EQ(yFdm, m.funcs(xFdm, m.A));
    EXPECT_EQ(m.errorCode, 0);
}

TEST(fit4logistic, derivativeMaximaAreWhereTheCurveSaysTheyAre) {
    // Checked on the curve itself, not the formulas: the second difference of
    // funcs peaks at the SDM and the first difference at the FDM, and for a
    // rising curve SDM < FDM < A[2].
    const std::vector<std::vector<double>> parameterSets = {
        {100, 1000, 25, -8}, {0.05, 2.5, 22, -3}, {-0.01, 2.6, 19.5, -12}, {5000, 20000, 28, -2.5}, {0, 1, 30, -20}};
    for (const auto& a : parameterSets) {
        SCOPED_TRACE("A = (" + std::to_string(a[0]) + ", " + std::to_string(a[1]) + ", " + std::to_string(a[2]) + ", " +
                     std::to_string(a[3]) + ")");
        fit4logistic m = fittedCurve(a);
        const double h = 1e-4 * a[2];
        const double delta = 2e-3 * a[2];
        const auto f = [&](double x) { return m.funcs(x, a); };
        const auto slope = [&](double x) { return (f(x + h) - f(x - h)) / (2 * h); };
        const auto curvature = [&](double x) { return (f(x + h) - 2 * f(x) + f(x - h)) / (h * h); };

        double ySdm = 0.0, yFdm = 0.0;
        const double xFdm = m.getX_FDM(&yFdm);
        const double xSdm = m.getX_SDM(&ySdm);
        ASSERT_EQ(m.errorCode, 0);
        EXPECT_LT(xSdm, xFdm);
        EXPECT_LT(xFdm, a[2]);
        EXPECT_GT(curvature(xSdm), curvature(xSdm - delta));
        EXPECT_GT(curvature(xSdm), curvature(xSdm + delta));
        EXPECT_GT(slope(xFdm), slope(xFdm - delta));
        EXPECT_GT(slope(xFdm), slope(xFdm + delta));
        EXPECT_DOUBLE_EQ(ySdm, f(xSdm));
        EXPECT_DOUBLE_EQ(yFdm, f(xFdm));
    }
}

// --- fits ---------------------------------------------------------------------------

TEST(fit4logistic, fitRecoversGeneratingParameters) {
    // Sigmoid readings from known parameters, started from the data summary
    // (slope -1): the fit converges and finds them to 1e-9 relative (it gets
    // within a few 1e-15).
    struct Case {
        std::vector<double> X;
        std::vector<double> a;
    };
    const Case cases[] = {
        {cycles(1, 40), {0.05, 2.5, 22, -7}},     {cycles(1, 45), {100, 1000, 25, -8}},
        {cycles(1, 45), {-0.01, 2.6, 19.5, -11}}, {cycles(1, 40), {5000, 20000, 28, -5}},
        {cycles(5, 30), {0.2, 1.4, 17, -9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("A = (" + std::to_string(c.a[0]) + ", " + std::to_string(c.a[1]) + ", " + std::to_string(c.a[2]) +
                     ", " + std::to_string(c.a[3]) + ")");
        fit4logistic m;
        load(m, c.X, logistic(c.X, c.a));
        ASSERT_EQ(m.errorCode, 40);
        zentrimo::test::ModelErrors quiet(m);  // its error lines stay out of the test log
        const int code = m.fit();
        EXPECT_EQ(code, 0);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(m.A[k], c.a[k], 1e-9 * std::fabs(c.a[k])) << "A[" << k << "]";
        }
        EXPECT_LT(m.pValueF, 1e-6);
    }
}

TEST(fit4logistic, badInputEndsWithAStatus) {
    // No failure is defined for these: each load-and-fit must simply end with
    // a failure code or a usable 0 / 21. (That a fit stops at its step limit
    // is pinned in the nonlinearML suite.)
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> X, Y;
    };
    const Case cases[] = {
        {"no data", {}, {}},
        {"single point", {5}, {2.0}},
        {"identical readings", {1, 2, 3, 4, 5, 6}, {0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
        {"one NaN reading", {1, 2, 3, 4, 5, 6}, {1, 1, 2, nan, 9, 10}},
        {"all NaN readings", {1, 2, 3, 4}, {nan, nan, nan, nan}},
        {"infinite reading", {1, 2, 3, 4, 5, 6}, {1, 1, 2, inf, 9, 10}},
        {"huge readings", {1, 2, 3, 4, 5, 6}, {1e300, 1e300, 3e300, 8e300, 9e300, 1e301}},
        {"cycle 0 in the data", {0, 1, 2, 3, 4, 5}, {1, 1, 2, 6, 9, 10}},
        {"negative cycles", {-3, -2, -1, 1, 2, 3}, {1, 1, 2, 6, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fit4logistic m;
        zentrimo::test::ModelErrors quiet(m);  // its error lines stay out of the test log
        load(m, c.X, c.Y);
        const int code = m.fit();
        EXPECT_EQ(code, m.errorCode);
        EXPECT_TRUE(code < 0 || code == 0 || code == 21) << code;
        // A fit that ran has made its closing covariance pass.
        if (code >= 0) {
            EXPECT_EQ(m.lambda, 0.0);
        }
    }
}

}  // namespace
