// The Levenberg-Marquardt fitter, driven through polynomial models whose
// least-squares answers are known in closed form.
#include "fit/nonlinearML.h"
#include "fitTestModels.h"
#include "support/modelErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using zentrimo::test::load;
using zentrimo::test::polyModel;
using Matrix = nonlinearML::Matrix;

const std::string kSingular = "Error found! Singular Matrix found when nonlinearML fitting curve!";

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix c(a.size(), std::vector<double>(b[0].size(), 0.0));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t k = 0; k < b.size(); ++k)
            for (std::size_t j = 0; j < b[0].size(); ++j) c[i][j] += a[i][k] * b[k][j];
    return c;
}

void expectMatrixNear(const Matrix& actual, const Matrix& expected, double tol) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size());
        for (std::size_t j = 0; j < expected[i].size(); ++j) {
            EXPECT_NEAR(actual[i][j], expected[i][j], tol) << "at [" << i << "][" << j << "]";
        }
    }
}

// --- gaussj ---------------------------------------------------------------------

TEST(nonlinearML, gaussjInvertsAndSolvesQuietly) {
    struct Case {
        const char* what;
        Matrix a, b, inverse, solution;
    };
    const Case cases[] = {
        // ((2,1),(1,3)): det 5, inverse ((3,-1),(-1,2))/5; x = inverse * (3,5).
        {"2x2", {{2, 1}, {1, 3}}, {{3}, {5}}, {{0.6, -0.2}, {-0.2, 0.4}}, {{0.8}, {1.4}}},
        // Zeros on the diagonal force row swaps and the final column unscramble.
        {"swap", {{0, 1}, {1, 0}}, {{2}, {3}}, {{0, 1}, {1, 0}}, {{3}, {2}}},
        {"anti-diagonal 3x3",
         {{0, 0, 2}, {0, 3, 0}, {4, 0, 0}},
         {{2, 4}, {3, 6}, {4, 8}},
         {{0, 0, 0.25}, {0, 1.0 / 3.0, 0}, {0.5, 0, 0}},
         {{1, 2}, {1, 2}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        polyModel m({0.0, 0.0});
        m.errorCode = 40;
        Matrix a = c.a;
        Matrix b = c.b;
        zentrimo::test::ModelErrors errors(m);
        m.gaussj(a, b);
        EXPECT_EQ(errors.take(), "");
        expectMatrixNear(a, c.inverse, 1e-15);
        expectMatrixNear(b, c.solution, 1e-14);
        EXPECT_EQ(m.errorCode, 40);
    }
}

TEST(nonlinearML, gaussjOnADenseMatrixGivesTheInverse) {
    // Checked through the product: a * inverse = I and a * x = b.
    const Matrix original = {{4, -2, 1, 0.5}, {-2, 4, -2, 1}, {1, -2, 4, -3}, {0.5, 1, -3, 6}};
    const Matrix rhs = {{1, 0.5}, {2, -1}, {3, 7}, {-4, 2}};
    Matrix a = original;
    Matrix b = rhs;
    polyModel m({0.0, 0.0});
    m.gaussj(a, b);
    expectMatrixNear(multiply(original, a), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1e-14);
    expectMatrixNear(multiply(original, b), rhs, 1e-13);
}

TEST(nonlinearML, gaussjReportsASingularMatrixAndCarriesOn) {
    // ((1,2),(2,4)): the second pivot is exactly zero.
    polyModel m({0.0, 0.0});
    m.errorCode = 40;
    Matrix a = {{1, 2}, {2, 4}};
    Matrix b = {{1}, {2}};
    zentrimo::test::ModelErrors errors(m);
    m.gaussj(a, b);
    EXPECT_EQ(errors.take(), kSingular + "\n");
    EXPECT_EQ(m.errorCode, -21);
    // The elimination went on: the result is not finite.
    EXPECT_FALSE(std::isfinite(b[0][0]) && std::isfinite(b[1][0]));
}

// --- fit: protocol ----------------------------------------------------------------

TEST(nonlinearML, fitRefusesUntilStartingParametersAreSet) {
    struct Case {
        const char* what;
        std::vector<double> X, Y;
        bool loadData;
        int expected;
    };
    const Case cases[] = {
        {"fresh object", {}, {}, false, -8},
        {"after setData", {1, 2, 3, 4}, {2, 3, 5, 4}, true, -3},
        {"after setData with |X| != |Y|", {1, 2, 3, 4, 5}, {2, 3, 5, 4}, true, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        polyModel m({1.0, 1.0});
        if (c.loadData) {
            m.setNPT(4);
            m.setData(c.X, c.Y);
        }
        zentrimo::test::ModelErrors errors(m);
        EXPECT_EQ(m.fit(), c.expected);
        EXPECT_EQ(errors.take(), "");
        EXPECT_EQ(m.errorCode, c.expected);
        EXPECT_TRUE(m.A.empty());
        EXPECT_EQ(m.funcsCalls, 0);
        EXPECT_TRUE(m.lambdaAtDfuncs.empty());
    }
}

TEST(nonlinearML, fitAfterReloadWithoutStartKeepsThePreviousFit) {
    // A reused object: once new data are loaded, the old parameters stay as
    // they were until initialParameters has run.
    polyModel m({0.0, 0.0});
    load(m, {1, 2, 3, 4, 5}, {2.1, 3.9, 6.2, 7.8, 10.1});
    ASSERT_EQ(m.fit(), 0);
    const std::vector<double> fittedA = m.A;
    const std::vector<double> fittedSigA = m.SigA;
    const int calls = m.funcsCalls;
    m.setNPT(4);
    m.setData({1, 2, 3, 4}, {9, 7, 5, 3});
    EXPECT_EQ(m.fit(), -3);
    EXPECT_EQ(m.A, fittedA);
    EXPECT_EQ(m.SigA, fittedSigA);
    EXPECT_EQ(m.funcsCalls, calls);
}

// --- fit: results -------------------------------------------------------------------

TEST(nonlinearML, fitFindsTheWeightedLeastSquaresLine) {
    // Weighted straight line, closed form: with w = 1/Sig^2, W = sum w,
    // Sx = sum wx, Sy = sum wy, Sxx = sum wx^2, Sxy = sum wxy, D = W Sxx - Sx^2:
    // a = (Sxx Sy - Sx Sxy) / D, b = (W Sxy - Sx Sy) / D,
    // var a = Sxx / D, var b = W / D, each scaled by chisq / (n - 2).
    struct Case {
        const char* what;
        std::vector<double> X, Y, Sig;
    };
    const Case cases[] = {
        {"unit Sig", {1, 2, 3, 4, 5, 6}, {2.4, 3.1, 3.4, 4.2, 4.4, 5.3}, {1, 1, 1, 1, 1, 1}},
        {"mixed Sig", {1, 2, 3, 4, 5, 6}, {2.4, 3.1, 3.4, 4.2, 4.4, 5.3}, {0.5, 1, 2, 1, 0.25, 3}},
        {"cycles 20-27", {20, 21, 22, 23, 24, 25, 26, 27}, {105, 98, 91, 80, 77, 66, 60, 51}, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t n = c.X.size();
        double W = 0, Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double w = 1.0 / (c.Sig[i] * c.Sig[i]);
            W += w;
            Sx += w * c.X[i];
            Sy += w * c.Y[i];
            Sxx += w * c.X[i] * c.X[i];
            Sxy += w * c.X[i] * c.Y[i];
        }
        const double D = W * Sxx - Sx * Sx;
        const double a = (Sxx * Sy - Sx * Sxy) / D;
        const double b = (W * Sxy - Sx * Sy) / D;
        double chisq = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double r = (c.Y[i] - a - b * c.X[i]) / c.Sig[i];
            chisq += r * r;
        }
        const double reduced = chisq / static_cast<double>(n - 2);

        polyModel m({0.0, 0.0});
        m.setNPT(static_cast<int>(n));
        m.setData(c.X, c.Y, c.Sig);
        m.initialParameters();
        zentrimo::test::ModelErrors errors(m);
        EXPECT_EQ(m.fit(), 0);
        EXPECT_EQ(errors.take(), "");
        EXPECT_EQ(m.errorCode, 0);
        EXPECT_NEAR(m.A[0], a, 1e-9 * std::fabs(a) + 1e-12);
        EXPECT_NEAR(m.A[1], b, 1e-9 * std::fabs(b) + 1e-12);
        EXPECT_NEAR(m.chisq, chisq, 1e-10 * chisq);
        EXPECT_NEAR(m.chisqReduced, reduced, 1e-10 * reduced);
        EXPECT_NEAR(m.covar[0][0], Sxx / D, 1e-9 * Sxx / D);
        EXPECT_NEAR(m.covar[1][1], W / D, 1e-9 * W / D);
        EXPECT_NEAR(m.covar[0][1], -Sx / D, 1e-9 * std::fabs(Sx / D));
        EXPECT_NEAR(m.SigA[0], std::sqrt(Sxx / D * reduced), 1e-8 * std::sqrt(Sxx / D * reduced));
        EXPECT_NEAR(m.SigA[1], std::sqrt(W / D * reduced), 1e-8 * std::sqrt(W / D * reduced));
        EXPECT_EQ(m.lambda, 0.0);
    }
}

TEST(nonlinearML, exactStartIsRejectedFourTimesAndConverges) {
    // The start already fits y = 1 + 2x exactly: chisq = 0 can not be lowered,
    // so every step is rejected and the damping grows by 1000 each time. The
    // fit makes the initial pass and the first step (lambda 2), then four
    // rejected steps, then the covariance pass, which evaluates no curvature.
    polyModel m({1.0, 2.0});
    load(m, {1, 2, 3, 4, 5}, {3, 5, 7, 9, 11});
    zentrimo::test::ModelErrors errors(m);
    EXPECT_EQ(m.fit(), 0);
    EXPECT_EQ(errors.take(), "");

    const double expectedLambda[] = {2.0, 2.0, 2e3, 2e6, 2e9, 2e12};
    ASSERT_EQ(m.lambdaAtDfuncs.size(), 6u * 5u);
    for (std::size_t pass = 0; pass < 6; ++pass) {
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_DOUBLE_EQ(m.lambdaAtDfuncs[pass * 5 + i], expectedLambda[pass]) << "pass " << pass;
        }
    }
    EXPECT_EQ(m.A, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(m.chisq, 0.0);
    EXPECT_EQ(m.chisqReduced, 0.0);
    EXPECT_EQ(m.SigA, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(m.lambda, 0.0);
    EXPECT_EQ(m.errorCode, 0);
}

TEST(nonlinearML, dampingGrowsByLambdaFactorOnEachRejection) {
    // Driving the steps by hand on the same exact start: after the
    // initialisation with its first step and four more rejected steps the
    // damping is 2 * 1000^5.
    polyModel m({1.0, 2.0});
    load(m, {1, 2, 3, 4, 5}, {3, 5, 7, 9, 11});
    m.lambda = -1;
    const double expected[] = {2e3, 2e6, 2e9, 2e12, 2e15};
    for (double lambdaAfter : expected) {
        m.mrqmin();
        EXPECT_DOUBLE_EQ(m.lambda, lambdaAfter);
        EXPECT_EQ(m.chisq, 0.0);
    }
    EXPECT_EQ(m.fitCount, 2);
}

TEST(nonlinearML, acceptedStepShrinksTheDamping) {
    // From a start off the data the first (damped) step lowers chisq: the
    // damping drops from 2 to 2 * 0.001 and A moves.
    polyModel m({0.0, 0.0});
    load(m, {1, 2, 3, 4}, {3, 5, 7, 9});
    m.lambda = -1;
    m.mrqmin();
    EXPECT_DOUBLE_EQ(m.lambda, 0.002);
    EXPECT_LT(m.chisq, 4 + 25 + 49 + 81);
    EXPECT_EQ(m.chisq, m.chisqOld);
    EXPECT_EQ(m.A, m.trialA);
    EXPECT_NE(m.A, (std::vector<double>{0.0, 0.0}));
}

TEST(nonlinearML, parameterWithoutInfluenceLeavesEveryStepSingular) {
    // A[2] does not enter the model, so its curvature row and column are zero:
    // each of the 1 + 4 + 1 solves reports the singular matrix once, its NaN
    // step is rejected, and no standard error is finite. The zero pivot is
    // the last one and its inverse 1/0 stays on its own diagonal, so SigA[2]
    // is +inf; the other entries meet inf * 0 and are NaN.
    polyModel m({0.5, 1.5, 7.0}, /*deadParam=*/2);
    load(m, {1, 2, 3, 4, 5, 6}, {3.1, 4.9, 7.2, 8.8, 11.1, 13.0});
    zentrimo::test::ModelErrors errors(m);
    EXPECT_EQ(m.fit(), 0);
    const std::string err = errors.take();
    std::string expected;
    for (int i = 0; i < 6; ++i) expected += kSingular + "\n";
    EXPECT_EQ(err, expected);
    EXPECT_EQ(m.errorCode, 0);
    EXPECT_EQ(m.A, (std::vector<double>{0.5, 1.5, 7.0}));
    ASSERT_EQ(m.SigA.size(), 3u);
    EXPECT_TRUE(std::isnan(m.SigA[0]));
    EXPECT_TRUE(std::isnan(m.SigA[1]));
    EXPECT_TRUE(std::isinf(m.SigA[2]));
}

TEST(nonlinearML, maskedParameterIsHeldAndLeftOutOfTheCovariance) {
    // y = A0 + A1 x + A2 x^2 with A1 held at 3; the data are exactly
    // 1 + 3x + 0.5x^2 at x = 1..5.
    const std::vector<double> X = {1, 2, 3, 4, 5};
    const std::vector<double> Y = {4.5, 9.0, 14.5, 21.0, 28.5};
    polyModel m({0.0, 3.0, 0.0});
    load(m, X, Y);
    m.fitMask = {true, false, true};

    // The curvature of the fitted parameters 0 and 2 alone, by hand:
    // sum 1 = 5, sum x^2 = 55, sum x^4 = 979; residuals at the start are
    // 1 + 0.5x^2, so beta = (5 + 27.5, 55 + 489.5) and
    // chisq = sum (1 + x^2 + 0.25x^4) = 5 + 55 + 244.75.
    m.mrqcof(m.A, m.alpha, m.beta);
    EXPECT_DOUBLE_EQ(m.alpha[0][0], 5.0);
    EXPECT_DOUBLE_EQ(m.alpha[0][1], 55.0);
    EXPECT_DOUBLE_EQ(m.alpha[1][0], 55.0);
    EXPECT_DOUBLE_EQ(m.alpha[1][1], 979.0);
    EXPECT_EQ(m.alpha[0][2], 0.0);
    EXPECT_EQ(m.alpha[2][2], 0.0);
    EXPECT_DOUBLE_EQ(m.beta[0], 32.5);
    EXPECT_DOUBLE_EQ(m.beta[1], 544.5);
    EXPECT_EQ(m.beta[2], 0.0);
    EXPECT_DOUBLE_EQ(m.chisq, 304.75);

    m.initialParameters();
    m.fitMask = {true, false, true};
    EXPECT_EQ(m.fit(), 0);
    EXPECT_EQ(m.fitCount, 2);
    EXPECT_EQ(m.A[1], 3.0);
    EXPECT_NEAR(m.A[0], 1.0, 1e-9);
    EXPECT_NEAR(m.A[2], 0.5, 1e-10);
    // Covariance of (A0, A2): the inverse of ((5, 55), (55, 979)), det 1870,
    // spread back to rows and columns 0 and 2; row and column 1 are zero.
    EXPECT_NEAR(m.covar[0][0], 979.0 / 1870.0, 1e-12);
    EXPECT_NEAR(m.covar[0][2], -55.0 / 1870.0, 1e-12);
    EXPECT_NEAR(m.covar[2][0], -55.0 / 1870.0, 1e-12);
    EXPECT_NEAR(m.covar[2][2], 5.0 / 1870.0, 1e-12);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.covar[1][i], 0.0) << "covar[1][" << i << "]";
        EXPECT_EQ(m.covar[i][1], 0.0) << "covar[" << i << "][1]";
    }
    EXPECT_EQ(m.SigA[1], 0.0);
}

TEST(nonlinearML, iterationLimitStillDeliversStatistics) {
    // Noisy line from a far start: with a step limit of 0, 1 or 2 the fit can
    // not see four unchanged steps, so it stops at the limit with 21, having
    // evaluated the curvature at the start, for the first step, and once per
    // further step; the covariance pass, statistics and SigA are still made.
    const std::vector<double> X = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<double> Y = {2.6, 2.9, 3.6, 3.9, 4.6, 4.9, 5.6, 5.9};
    for (double limit : {0.0, 1.0, 2.0}) {
        SCOPED_TRACE("maxIteration " + std::to_string(limit));
        polyModel m({100.0, -50.0});
        load(m, X, Y);
        m.maxIteration = limit;
        EXPECT_EQ(m.fit(), 21);
        EXPECT_EQ(m.errorCode, 21);
        EXPECT_EQ(m.curvaturePasses(), 2u + static_cast<std::size_t>(limit));
        EXPECT_DOUBLE_EQ(m.chisqReduced, m.chisq / 6.0);
        for (double s : m.SigA) {
            EXPECT_TRUE(std::isfinite(s));
            EXPECT_GT(s, 0.0);
        }
        EXPECT_TRUE(std::isfinite(m.F));
        EXPECT_GE(m.pValueF, 0.0);
        EXPECT_LE(m.pValueF, 1.0);
        EXPECT_GE(m.pValueChisq, 0.0);
        EXPECT_LE(m.pValueChisq, 1.0);
        EXPECT_EQ(m.lambda, 0.0);
    }
}

TEST(nonlinearML, nonFiniteReadingsRunToTheStepLimitAndStop) {
    // A chi-square that is not a number is never lower and never "unchanged",
    // so such a fit neither accepts a step nor converges: it must stop after
    // exactly maxIteration steps with 21, the parameters where they started.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> Y;
    };
    const Case cases[] = {
        {"NaN reading", {1, 2, nan, 4, 5}},
        {"infinite reading", {1, 2, inf, 4, 5}},
        {"readings whose squares overflow", {1e300, 2e300, 3e300, 4e300, 5e300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        polyModel m({0.5, 1.0});
        load(m, {1, 2, 3, 4, 5}, c.Y);
        m.maxIteration = 50;
        zentrimo::test::ModelErrors quiet(m);  // its error lines stay out of the test log
        EXPECT_EQ(m.fit(), 21);
        EXPECT_EQ(m.curvaturePasses(), 52u);
        EXPECT_EQ(m.A, (std::vector<double>{0.5, 1.0}));
        EXPECT_EQ(m.lambda, 0.0);
    }
}

}  // namespace
