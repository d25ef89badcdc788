// The exponential-phase model y = A[0] + A[1] * A[2]^x: its starting
// parameters and their screen, value, gradient, inverse and fits.
#include "fit/fit3exp.h"
#include "fitTestModels.h"
#include "support/modelErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using zentrimo::test::load;

const std::string kNoStart = "Error found when initial parameters for Exponent, 3 parameters fitting!\n";
const std::string kDerivativeByZero =
    "Error found! Divided by Zero during solving derivative Exponent, 3 parameters euqation!\n";
const std::string kSolveByZero = "Error found! Divided by Zero during solving Exponent, 3 parameters euqation!\n";
const std::string kUnsolvable = "Error found! Unsolvable for Exponent, 3 parameters euqation!\n";
const std::string kFlatLine = "Error found! Flate line found during solving Exponent, 3 parameters euqation!\n";

std::vector<double> exponential(const std::vector<double>& X, double a0, double a1, double a2) {
    std::vector<double> Y;
    for (double x : X) Y.push_back(a0 + a1 * std::pow(a2, x));
    return Y;
}

TEST(fit3exp, initialParametersStartAtTheMinimumWithADoubling) {
    fit3exp m;
    zentrimo::test::ModelErrors errors(m);
    load(m, {1, 2, 3, 4}, {10, 12, 16, 24});
    EXPECT_EQ(errors.take(), "");
    EXPECT_EQ(m.paramCount, 3);
    EXPECT_EQ(m.fd1, 2.0);
    EXPECT_EQ(m.fd2, 1.0);
    EXPECT_EQ(m.A, (std::vector<double>{10.0, 1.0, 2.0}));
    EXPECT_EQ(m.errorCode, 40);
    // Work storage sized for three fitted parameters.
    zentrimo::test::expectWorkStorageFor(m, 3);
}

TEST(fit3exp, initialParametersScreenThePointsAboveTheMinimum) {
    // The points at the window's minimum are set aside; the rest must spread
    // over more than one cycle. Each object first holds a good fit, so a
    // failed start also shows that A goes back to zeros.
    struct Case {
        const char* what;
        std::vector<double> X, Y;
        int expected;
    };
    const Case cases[] = {
        {"all readings 5.0", {1, 2, 3, 4}, {5, 5, 5, 5}, -11},
        {"three at the minimum, one higher", {1, 2, 3, 4}, {5, 5, 9, 5}, -11},
        {"single point", {7}, {3.5}, -11},
        {"two above the minimum at one cycle", {1, 2, 2, 3}, {5, 8, 9, 5}, -11},
        {"two above the minimum at two cycles", {1, 2, 3, 4}, {5, 5, 6, 7}, 40},
        {"above the minimum by the least step", {1, 2, 3}, {1.0, std::nextafter(1.0, 2.0), 1.5}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fit3exp m;
        load(m, {1, 2, 3, 4, 5}, {3, 4, 6, 10, 18});
        ASSERT_EQ(m.fit(), 0);
        zentrimo::test::ModelErrors errors(m);
        load(m, c.X, c.Y);
        EXPECT_EQ(errors.take(), c.expected == -11 ? kNoStart : "");
        EXPECT_EQ(m.errorCode, c.expected);
        if (c.expected == -11) {
            EXPECT_EQ(m.A, (std::vector<double>{0.0, 0.0, 0.0}));
            // fit refuses without a word and changes nothing.
            zentrimo::test::ModelErrors refusal(m);
            EXPECT_EQ(m.fit(), -11);
            EXPECT_EQ(refusal.take(), "");
            EXPECT_EQ(m.A, (std::vector<double>{0.0, 0.0, 0.0}));
            EXPECT_EQ(m.errorCode, -11);
        } else {
            EXPECT_EQ(m.A[1], 1.0);
            EXPECT_EQ(m.A[2], 2.0);
        }
    }
}

TEST(fit3exp, funcsEvaluatesTheModel) {
    struct Case {
        double x;
        std::vector<double> A;
        double expected;
    };
    const Case cases[] = {
        {2, {1, 2, 3}, 19},   // 1 + 2 * 9
        {0, {1, 2, 3}, 3},    // 1 + 2
        {-1, {0, 4, 2}, 2},   // 4 / 2
        {0.5, {1, 1, 4}, 3},  // 1 + sqrt(4)
        {3, {-5, -2, 0.5}, -5.25},
    };
    fit3exp m;
    for (const Case& c : cases) {
        SCOPED_TRACE("x = " + std::to_string(c.x));
        EXPECT_DOUBLE_EQ(m.funcs(c.x, c.A), c.expected);
    }
    EXPECT_EQ(m.errorCode, -8);
}

TEST(fit3exp, dfuncsMatchesCentralDifferences) {
    fit3exp m;
    load(m, {1, 2, 3, 4}, {10, 12, 16, 24});
    const std::vector<std::vector<double>> parameterSets = {
        {2, 0.5, 1.9}, {100, 3, 1.75}, {-1, -2, 0.8}, {0.01, 1e-4, 2.05}};
    for (const auto& a : parameterSets) {
        for (double x : {1.0, 4.5, 12.0, 20.0}) {
            SCOPED_TRACE("A = (" + std::to_string(a[0]) + ", " + std::to_string(a[1]) + ", " + std::to_string(a[2]) +
                         ")");
            zentrimo::test::expectGradientMatchesCentralDifferences(m, x, a);
        }
    }
    EXPECT_EQ(m.errorCode, 40);
}

TEST(fit3exp, dfuncsWithoutGrowthFactorReturnsZeros) {
    fit3exp m;
    load(m, {1, 2, 3, 4}, {10, 12, 16, 24});
    zentrimo::test::ModelErrors errors(m);
    const std::vector<double> d = m.dfuncs(3.0, {10, 1, 0});
    EXPECT_EQ(errors.take(), kDerivativeByZero);
    EXPECT_EQ(d, (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(m.errorCode, -42);
}

TEST(fit3exp, solveFuncsInvertsOrFailsWithItsCode) {
    struct Case {
        const char* what;
        std::vector<double> A;
        int startCode;
        double Y;
        double expected;
        int expectedCode;
        std::string message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"26 on 10 + 2^x", {10, 1, 2}, 0, 26, 4, 0, ""},
        {"after an iteration-limit fit", {10, 1, 2}, 21, 12, 1, 21, ""},
        {"falling curve", {10, -1, 0.5}, 0, 9.75, 2, 0, ""},  // ln(0.25) / ln(0.5)
        {"Y at the background", {10, 1, 2}, 0, 10, -40, -40, kSolveByZero},
        {"Y below the background", {10, 1, 2}, 0, 5, -41, -41, kUnsolvable},
        {"Y is NaN", {10, 1, 2}, 0, nan, -41, -41, kUnsolvable},
        {"growth factor 1", {10, 1, 1}, 0, 26, -43, -43, kFlatLine},
        {"scale 0", {10, 0, 2}, 0, 26, -43, -43, kFlatLine},
        {"growth factor 0", {10, 1, 0}, 0, 26, -43, -43, kFlatLine},
        // A failed start or evaluation is returned at once, without a word.
        {"after a failed start", {10, 1, 2}, -11, 26, -11, -11, ""},
        {"after a failed solve", {10, 1, 2}, -41, 26, -41, -41, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fit3exp m;
        m.A = c.A;
        m.errorCode = c.startCode;
        zentrimo::test::ModelErrors errors(m);
        const double x = m.solveFuncs(c.Y);
        EXPECT_EQ(errors.take(), c.message);
        EXPECT_DOUBLE_EQ(x, c.expected);
        EXPECT_EQ(m.errorCode, c.expectedCode);
        EXPECT_EQ(m.A, c.A);
    }
}

TEST(fit3exp, solveFuncsUndoesFuncs) {
    fit3exp m;
    m.errorCode = 0;
    m.A = {100, 3, 1.75};
    for (double x : {-3.0, 0.5, 10.0, 16.0, 24.25}) {
        SCOPED_TRACE("x = " + std::to_string(x));
        EXPECT_NEAR(m.solveFuncs(m.funcs(x, m.A)), x, 1e-9 * (std::fabs(x) + 1.0));
    }
    EXPECT_EQ(m.errorCode, 0);
}

TEST(fit3exp, fitRecoversGeneratingParameters) {
    // Readings generated exactly from known parameters; the fit must converge
    // and find them to 1e-9 relative (it gets within a few 1e-15). Cycles as in real windows (not starting at 1) and a
    // background below zero as in baseline-subtracted plates are included.
    struct Case {
        std::vector<double> X;
        double a0, a1, a2;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8}, 2.0, 0.5, 1.9},
        {{10, 11, 12, 13, 14, 15, 16}, 100.0, 3.0, 1.75},
        {{14, 15, 16, 17, 18}, -0.004, 2e-6, 1.95},
        {{20, 21, 22, 23}, 0.3, 1e-7, 1.85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("A = (" + std::to_string(c.a0) + ", " + std::to_string(c.a1) + ", " + std::to_string(c.a2) + ")");
        fit3exp m;
        load(m, c.X, exponential(c.X, c.a0, c.a1, c.a2));
        ASSERT_EQ(m.errorCode, 40);
        zentrimo::test::ModelErrors quiet(m);  // its error lines stay out of the test log
        const int code = m.fit();
        EXPECT_EQ(code, 0);
        EXPECT_NEAR(m.A[0], c.a0, 1e-9 * std::fabs(c.a0));
        EXPECT_NEAR(m.A[1], c.a1, 1e-9 * std::fabs(c.a1));
        EXPECT_NEAR(m.A[2], c.a2, 1e-9 * c.a2);
        EXPECT_EQ(m.fd2, static_cast<double>(c.X.size()) - 3.0);
        // A model that explains the readings: tiny residual, decisive F test.
        EXPECT_LT(m.pValueF, 1e-6);
    }
}

TEST(fit3exp, fitOfNoisyReadingsGivesAPlausibleGrowthFactor) {
    // y = 1 + 0.02 * 1.9^x at x = 10..15 with a fixed +-1 % wobble: the
    // growth factor stays within its standard error of 1.9 (a loose check of
    // SigA), and the fit makes the statistics.
    const std::vector<double> X = {10, 11, 12, 13, 14, 15};
    std::vector<double> Y = exponential(X, 1.0, 0.02, 1.9);
    const double wobble[] = {1.01, 0.99, 1.0, 1.01, 0.99, 1.0};
    for (std::size_t i = 0; i < Y.size(); ++i) Y[i] *= wobble[i];
    fit3exp m;
    load(m, X, Y);
    const int code = m.fit();
    EXPECT_TRUE(code == 0 || code == 21) << code;
    EXPECT_GT(m.SigA[2], 0.0);
    EXPECT_LT(std::fabs(m.A[2] - 1.9), 3.0 * m.SigA[2]);
    EXPECT_LT(m.SigA[2], 0.1);
    EXPECT_DOUBLE_EQ(m.chisqReduced, m.chisq / 3.0);
    EXPECT_LT(m.pValueF, 0.01);
}

TEST(fit3exp, badInputEndsWithAStatus) {
    // Every load-and-fit ends with a status: the screen's -11 where no start
    // can be found, otherwise any failure code or a usable 0 / 21. (That a
    // fit stops at its step limit is pinned in the nonlinearML suite.)
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> X, Y;
        int required;  // 1: any negative, 0 or 21
    };
    const Case cases[] = {
        {"no data", {}, {}, -11},
        {"single point", {5}, {2.0}, -11},
        {"identical readings", {1, 2, 3, 4, 5}, {0.7, 0.7, 0.7, 0.7, 0.7}, -11},
        {"one NaN reading", {1, 2, 3, 4, 5}, {1, 2, nan, 8, 16}, 1},
        {"all NaN readings", {1, 2, 3, 4}, {nan, nan, nan, nan}, 1},
        {"NaN cycle", {1, nan, 3, 4, 5}, {1, 2, 4, 8, 16}, 1},
        {"infinite reading", {1, 2, 3, 4, 5}, {1, 2, inf, 8, 16}, 1},
        {"huge readings", {1, 2, 3, 4, 5}, {1e300, 2e300, 4e300, 8e300, 1.6e301}, 1},
        {"huge cycles", {1e300, 2e300, 3e300, 4e300}, {1, 2, 4, 8}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fit3exp m;
        zentrimo::test::ModelErrors quiet(m);  // its error lines stay out of the test log
        load(m, c.X, c.Y);
        const int code = m.fit();
        EXPECT_EQ(code, m.errorCode);
        if (c.required == 1) {
            EXPECT_TRUE(code < 0 || code == 0 || code == 21) << code;
        } else {
            EXPECT_EQ(code, c.required);
        }
        // A fit that ran has made its closing covariance pass.
        if (code >= 0) {
            EXPECT_EQ(m.lambda, 0.0);
        }
    }
}

}  // namespace
