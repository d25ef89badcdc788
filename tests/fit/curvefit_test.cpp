// The curve-fit base: loading data and its summary, the goodness-of-fit
// statistics and the two p-value routines every fit reports.
#include "fit/curvefit.h"
#include "fit/fit3exp.h"
#include "fit/fit4logistic.h"
#include "fitTestModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

// The base alone with a straight line y = A[0] + A[1] x, so that statistic has
// a model to evaluate; fitting is not its concern here.
class lineCurve : public curvefit {
public:
    int fit() override { return errorCode; }
    double solveFuncs(double Y) override { return (Y - A[0]) / A[1]; }
    double funcs(double x, const std::vector<double>& a) override { return a[0] + a[1] * x; }
    std::vector<double> dfuncs(double x, const std::vector<double>&) override { return {1.0, x}; }
};

double fTail(double nu1, double nu2, double f) {
    lineCurve c;
    c.fd1 = nu1;
    c.fd2 = nu2;
    c.F = f;
    return c.FPvalue();
}

// Upper tail of chi-square with an even number 2m of degrees of freedom: the
// Poisson sum exp(-x/2) * sum_{j<m} (x/2)^j / j!, summed in logs so that large
// m does not overflow.
double chisqTailEven(double x, int dof) {
    const double h = x / 2.0;
    double sum = 0.0;
    for (int j = 0; j < dof / 2; ++j) sum += std::exp(j * std::log(h) - std::lgamma(j + 1.0) - h);
    return sum;
}

// --- constructor and data loading -------------------------------------------

TEST(curvefit, constructedObjectsWaitForData) {
    struct Case {
        const char* what;
        const curvefit* object;
        const char* description;
    };
    lineCurve base;
    zentrimo::test::polyModel fitter({0.0, 0.0});
    fit3exp exponential;
    fit4logistic logistic;
    const Case cases[] = {
        {"curvefit", &base, "Curve fit base classs"},
        {"nonlinearML", &fitter, "Marquardt-Levenberg base classs"},
        {"fit3exp", &exponential, "Exponent, 3 parameters classs: y=a[0]+a[1]*a[2]^x"},
        {"fit4logistic", &logistic, "Logistic, 4 Parameters classs: y=a[0]+a[1]*/[1+(x/a[2])^a[3]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(c.object->description, c.description);
        EXPECT_EQ(c.object->errorCode, -8);
        EXPECT_TRUE(c.object->X.empty());
        EXPECT_TRUE(c.object->Y.empty());
        EXPECT_TRUE(c.object->Sig.empty());
        EXPECT_TRUE(c.object->A.empty());
        EXPECT_TRUE(c.object->SigA.empty());
    }
}

TEST(curvefit, setNPTStoresTheCount) {
    lineCurve c;
    c.setNPT(17);
    EXPECT_EQ(c.NPT, 17);
}

TEST(curvefit, setDataPadsOrCopiesSig) {
    // NPT = 10 points; the Sig argument may be shorter (padded with 1.0 up to
    // NPT) or longer (kept whole). Any length mismatch leaves -4.
    struct Case {
        std::size_t sigLength;
        std::vector<double> expectedSig;
        int expectedCode;
    };
    const std::vector<double> X = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<double> Y = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const Case cases[] = {
        {7, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 1.0, 1.0, 1.0}, -4},
        {12, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.1, 1.2, 1.3}, -4},
        {10, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.1}, -3},
    };
    const std::vector<double> allSig = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.1, 1.2, 1.3};
    for (const Case& c : cases) {
        SCOPED_TRACE("Sig entries: " + std::to_string(c.sigLength));
        lineCurve fitObject;
        fitObject.setNPT(10);
        const std::vector<double> sig(allSig.begin(), allSig.begin() + c.sigLength);
        fitObject.setData(X, Y, sig);
        EXPECT_EQ(fitObject.Sig, c.expectedSig);
        EXPECT_EQ(fitObject.errorCode, c.expectedCode);
        EXPECT_EQ(fitObject.NPT, 10);
    }
}

TEST(curvefit, twoArgumentSetDataUsesUnitSigAndFlagsUnequalLengths) {
    struct Case {
        std::size_t xLength;
        std::size_t yLength;
        int npt;
        int expectedCode;
        std::size_t expectedSigLength;
    };
    const Case cases[] = {
        {12, 12, 12, -3, 12},
        {12, 11, 11, -4, 11},  // Sig is built from the shorter of X and Y
        {12, 12, 5, -3, 12},   // NPT below the data length: Sig is not cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("|X| " + std::to_string(c.xLength) + ", |Y| " + std::to_string(c.yLength) + ", NPT " +
                     std::to_string(c.npt));
        std::vector<double> X(c.xLength), Y(c.yLength);
        for (std::size_t i = 0; i < X.size(); ++i) X[i] = static_cast<double>(i + 1);
        for (std::size_t i = 0; i < Y.size(); ++i) Y[i] = 3.0 * static_cast<double>(i);
        lineCurve fitObject;
        fitObject.setNPT(c.npt);
        fitObject.setData(X, Y);
        EXPECT_EQ(fitObject.errorCode, c.expectedCode);
        EXPECT_EQ(fitObject.Sig, std::vector<double>(c.expectedSigLength, 1.0));
        // The data are copied whole, not cut to NPT.
        EXPECT_EQ(fitObject.X, X);
        EXPECT_EQ(fitObject.Y, Y);
    }
}

TEST(curvefit, setDataSummarisesTheData) {
    // X deliberately unsorted so that minX and maxX come from the middle.
    // Hand sums: sumX 30+10+50+20+40 = 150, sumX2 900+100+2500+400+1600 = 5500,
    // sumXY 150+10+50+180+360 = 750, sumY 25, sumY2 25+1+1+81+81 = 189.
    lineCurve c;
    c.setNPT(5);
    c.setData({30, 10, 50, 20, 40}, {5, 1, 1, 9, 9});
    EXPECT_DOUBLE_EQ(c.sumX, 150.0);
    EXPECT_DOUBLE_EQ(c.sumX2, 5500.0);
    EXPECT_DOUBLE_EQ(c.sumXY, 750.0);
    EXPECT_DOUBLE_EQ(c.sumY, 25.0);
    EXPECT_DOUBLE_EQ(c.sumY2, 189.0);
    EXPECT_DOUBLE_EQ(c.meanX, 30.0);
    EXPECT_DOUBLE_EQ(c.meanY, 5.0);
    EXPECT_DOUBLE_EQ(c.minX, 10.0);
    EXPECT_DOUBLE_EQ(c.maxX, 50.0);
    EXPECT_DOUBLE_EQ(c.minY, 1.0);
    EXPECT_DOUBLE_EQ(c.maxY, 9.0);
    EXPECT_DOUBLE_EQ(c.yQuarter, 2.5);
    EXPECT_DOUBLE_EQ(c.yHalf, 5.0);
    EXPECT_DOUBLE_EQ(c.yThreeQuarter, 7.5);
    // Y = 1 at X = 10 and X = 50 lie equally near 2.5: the first wins. The same
    // for Y = 9 at X = 20 and X = 40 and the level 7.5.
    EXPECT_DOUBLE_EQ(c.xQuarter, 10.0);
    // Point 0 lies exactly on the half level; no later point is strictly nearer.
    EXPECT_DOUBLE_EQ(c.xHalf, 30.0);
    EXPECT_DOUBLE_EQ(c.xThreeQuarter, 20.0);
    EXPECT_EQ(c.errorCode, -3);
}

TEST(curvefit, setDataSummarisesOnlyTheFirstNPTPoints) {
    // The readings beyond NPT (here the 100 and the -7) must not enter the summary.
    lineCurve c;
    c.setNPT(3);
    c.setData({1, 2, 3, 4, 5}, {2, 4, 6, 100, -7});
    EXPECT_DOUBLE_EQ(c.sumX, 6.0);
    EXPECT_DOUBLE_EQ(c.sumY, 12.0);
    EXPECT_DOUBLE_EQ(c.sumY2, 56.0);
    EXPECT_DOUBLE_EQ(c.meanY, 4.0);
    EXPECT_DOUBLE_EQ(c.minY, 2.0);
    EXPECT_DOUBLE_EQ(c.maxY, 6.0);
    EXPECT_DOUBLE_EQ(c.maxX, 3.0);
    EXPECT_DOUBLE_EQ(c.xHalf, 2.0);
    EXPECT_EQ(c.X.size(), 5u);
}

TEST(curvefit, reloadingReplacesTheSummary) {
    // One object serves many windows: the sums of a second data set must not
    // carry anything over from the first.
    lineCurve c;
    c.setNPT(4);
    c.setData({1, 2, 3, 4}, {10, 20, 30, 40});
    c.setNPT(3);
    c.setData({5, 6, 7}, {1, 2, 3}, {0.5, 0.5, 0.5});
    EXPECT_DOUBLE_EQ(c.sumX, 18.0);
    EXPECT_DOUBLE_EQ(c.sumX2, 110.0);
    EXPECT_DOUBLE_EQ(c.sumXY, 38.0);
    EXPECT_DOUBLE_EQ(c.sumY, 6.0);
    EXPECT_DOUBLE_EQ(c.sumY2, 14.0);
    EXPECT_DOUBLE_EQ(c.maxY, 3.0);
    EXPECT_DOUBLE_EQ(c.minX, 5.0);
    EXPECT_EQ(c.Sig, std::vector<double>(3, 0.5));
    EXPECT_EQ(c.errorCode, -3);
}

// --- statistic -----------------------------------------------------------------

// A line fitted to (X, Y) with parameters A, its degrees of freedom and
// chi-square set as a fit leaves them, ready for statistic().
lineCurve fittedLine(const std::vector<double>& X, const std::vector<double>& Y, const std::vector<double>& A,
                     double fd1, double fd2, double chisq) {
    lineCurve c;
    c.setNPT(static_cast<int>(X.size()));
    c.setData(X, Y);
    c.A = A;
    c.fd1 = fd1;
    c.fd2 = fd2;
    c.chisq = chisq;
    return c;
}

TEST(curvefit, statisticOnAHandWorkedLine) {
    // X = (1, 2, 3, 4), Y = (2, 4, 5, 9), the line y = 2x: meanY = 5,
    // model values 2, 4, 6, 8; SSR = 9 + 1 + 1 + 9 = 20 and the residual
    // chi-square 0 + 0 + 1 + 1 = 2. With fd1 = 1 and fd2 = 2:
    // chisqReduced = 1, F = (20 * 2 / 1) / 2 = 20.
    // F(1, 2) tail: 1 - sqrt(F / (2 + F)) = 1 - sqrt(10/11).
    // Chi-square tail with 2 dof: exp(-chisq / 2) = exp(-1).
    lineCurve c = fittedLine({1, 2, 3, 4}, {2, 4, 5, 9}, {0.0, 2.0}, 1.0, 2.0, 2.0);
    c.statistic();
    EXPECT_DOUBLE_EQ(c.chisqReduced, 1.0);
    EXPECT_DOUBLE_EQ(c.F, 20.0);
    EXPECT_NEAR(c.pValueF, 1.0 - std::sqrt(10.0 / 11.0), 1e-14);
    EXPECT_NEAR(c.pValueChisq, std::exp(-1.0), 1e-9);
}

TEST(curvefit, statisticWithoutResidualDegreesOfFreedomKeepsChisqReduced) {
    // fd2 = 0: chisqReduced keeps what it had and F becomes 0.
    lineCurve c = fittedLine({1, 2}, {3, 7}, {-1.0, 4.0}, 1.0, 0.0, 0.5);
    c.chisqReduced = 123.0;
    c.statistic();
    EXPECT_DOUBLE_EQ(c.chisqReduced, 123.0);
    EXPECT_DOUBLE_EQ(c.F, 0.0);
    EXPECT_FALSE(std::isnan(c.pValueF));
}

// --- FPvalue -------------------------------------------------------------------

TEST(curvefit, FPvalueAtPublishedFivePercentPoints) {
    // Upper 5 % points of the F distribution from standard tables. The tables
    // give four significant digits; that rounding moves the tail by less than
    // 2e-5 at each of these points, so 1e-4 is safe and still tight.
    struct Case {
        double nu1, nu2, F;
    };
    const Case cases[] = {
        {3, 10, 3.708},  // nu1 odd, nu2 even
        {3, 1, 215.7},   // both odd, nu2 = 1
        {2, 9, 4.256},   // nu1 even
        {1, 1, 161.4},   // both odd, nu1 = 1
        {2, 2, 19.00},   // nu1 even
        {4, 4, 6.388},   // nu1 even
        {5, 5, 5.050},   // both odd, nu2 > 1, with the product loop
        {3, 3, 9.277},   // both odd, nu2 > 1
        {1, 3, 10.128},  // both odd, nu1 = 1, nu2 > 1
        {10, 3, 8.786},  // nu1 even, nu2 odd
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("F(" + std::to_string(c.nu1) + ", " + std::to_string(c.nu2) + ") = " + std::to_string(c.F));
        EXPECT_NEAR(fTail(c.nu1, c.nu2, c.F), 0.05, 1e-4);
    }
}

TEST(curvefit, FPvalueMatchesClosedForms) {
    struct Case {
        const char* source;
        double nu1, nu2, F, expected;
    };
    const Case cases[] = {
        // (2, n): (1 + 2F/n)^(-n/2)
        {"(2,2): 1/(1+F)", 2, 2, 1.0, 0.5},
        {"(2,2): 1/(1+F)", 2, 2, 19.0, 0.05},
        {"(2,9)", 2, 9, 4.256, std::pow(1.0 + 2.0 * 4.256 / 9.0, -4.5)},
        {"(2,4)", 2, 4, 1.3, std::pow(1.0 + 2.0 * 1.3 / 4.0, -2.0)},
        // (n, 2): 1 - (nF / (nF + 2))^(n/2)
        {"(3,2)", 3, 2, 2.5, 1.0 - std::pow(7.5 / 9.5, 1.5)},
        {"(1,2)", 1, 2, 20.0, 1.0 - std::sqrt(20.0 / 22.0)},
        // (1, 1): the Cauchy case, 1 - (2/pi) atan(sqrt(F))
        {"(1,1)", 1, 1, 1.0, 0.5},
        {"(1,1)", 1, 1, 7.0, 1.0 - 2.0 / kPi * std::atan(std::sqrt(7.0))},
        // F = 0 gives 1 in every branch.
        {"F=0", 2, 5, 0.0, 1.0},
        {"F=0", 3, 4, 0.0, 1.0},
        {"F=0", 1, 1, 0.0, 1.0},
        {"F=0", 3, 3, 0.0, 1.0},
        {"F=0", 3, 1, 0.0, 1.0},
        {"F=0", 1, 5, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " at F = " + std::to_string(c.F));
        EXPECT_NEAR(fTail(c.nu1, c.nu2, c.F), c.expected, 1e-12);
    }
}

TEST(curvefit, FPvalueHonoursReciprocity) {
    // P(F(a, b) > f) = 1 - P(F(b, a) > 1/f): ties the branches to each other
    // (odd/even against even/odd, both odd against both odd).
    struct Case {
        double nu1, nu2, F;
    };
    const Case cases[] = {
        {3, 10, 2.1}, {3, 4, 0.7}, {3, 1, 12.0}, {5, 5, 1.9}, {1, 3, 4.0}, {7, 9, 2.5}, {2, 9, 3.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("F(" + std::to_string(c.nu1) + ", " + std::to_string(c.nu2) + ") at " + std::to_string(c.F));
        EXPECT_NEAR(fTail(c.nu1, c.nu2, c.F), 1.0 - fTail(c.nu2, c.nu1, 1.0 / c.F), 1e-12);
    }
}

TEST(curvefit, FPvalueIsNeverNegativeOrNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double nu1, nu2, F;
    };
    const Case cases[] = {
        {3, 3, 1e300}, {3, 10, 1e300}, {2, 9, inf}, {3, 1, inf},  {1, 1, inf}, {4, 4, -0.5},
        {3, 3, -1.0},  {5, 5, nan},    {2, 2, nan}, {3, 10, nan}, {2, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("F(" + std::to_string(c.nu1) + ", " + std::to_string(c.nu2) + ") at " + std::to_string(c.F));
        const double p = fTail(c.nu1, c.nu2, c.F);
        EXPECT_FALSE(std::isnan(p));
        EXPECT_GE(p, 0.0);
        if (std::isnan(c.F)) {
            EXPECT_EQ(p, 0.0);
        }
        if (c.F > 1e299) {
            EXPECT_LT(p, 1e-12);
        }
    }
}

// --- ChisqPvalue -----------------------------------------------------------------

TEST(curvefit, ChisqPvalueAtPublishedFivePercentPoints) {
    // Upper 5 % points of chi-square from standard tables (four significant
    // digits; the rounding moves the tail by less than 5e-5).
    EXPECT_NEAR(curvefit::ChisqPvalue(3.841, 1), 0.05, 1e-4);
    EXPECT_NEAR(curvefit::ChisqPvalue(9.488, 4), 0.05, 1e-4);
    EXPECT_NEAR(curvefit::ChisqPvalue(5.991, 2), 0.05, 1e-4);
    EXPECT_NEAR(curvefit::ChisqPvalue(18.31, 10), 0.05, 1e-4);
}

TEST(curvefit, ChisqPvalueMatchesClosedForms) {
    // 1 dof: erfc(sqrt(x/2)); 3 dof: erfc(sqrt(x/2)) + sqrt(2x/pi) exp(-x/2);
    // even dof: the Poisson sum. The series stops once a term is below 1e-10 of
    // the sum, so 1e-8 bounds what it leaves out.
    struct Case {
        double chisq, dof, expected;
    };
    const auto dof1 = [](double x) { return std::erfc(std::sqrt(x / 2.0)); };
    const auto dof3 = [](double x) {
        return std::erfc(std::sqrt(x / 2.0)) + std::sqrt(2.0 * x / kPi) * std::exp(-x / 2.0);
    };
    const Case cases[] = {
        {0.5, 1, dof1(0.5)},
        {5.0, 1, dof1(5.0)},
        {30.0, 1, dof1(30.0)},
        {2.0, 2, chisqTailEven(2.0, 2)},
        {7.0, 3, dof3(7.0)},
        {0.2, 3, dof3(0.2)},
        {9.488, 4, chisqTailEven(9.488, 4)},
        {20.0, 10, chisqTailEven(20.0, 10)},
        {300.0, 250, chisqTailEven(300.0, 250)},
        {999.0, 1000, chisqTailEven(999.0, 1000)},
        // Both limits of the normal approximation are strict: 1000 degrees of
        // freedom at a chi-square of 900 are still summed exactly.
        {900.0, 1000, chisqTailEven(900.0, 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("chisq " + std::to_string(c.chisq) + ", dof " + std::to_string(c.dof));
        EXPECT_NEAR(curvefit::ChisqPvalue(c.chisq, c.dof), c.expected, 1e-8);
    }
}

TEST(curvefit, ChisqPvalueLimitsAndNormalApproximation) {
    // Beyond chi-square 1000 or 1000 degrees of freedom the tail is half the
    // 1-dof tail of (chisq - dof)^2 / (2 dof), taken on the side chisq lies on.
    // (1100, 1000): (100^2) / 2000 = 5, q = erfc(sqrt(5/2)) / 2.
    const double q5 = std::erfc(std::sqrt(2.5)) / 2.0;
    // (1000, 1040): 40^2 / 2080, below the mean so 1 - q.
    const double q1040 = std::erfc(std::sqrt(1600.0 / 2080.0 / 2.0)) / 2.0;
    struct Case {
        double chisq, dof, expected;
    };
    const Case cases[] = {
        {0.0, 3, 1.0},    {0.0, 4, 1.0},      {2000.0, 1, 0.0},
        {1000.5, 1, 0.0}, {1100.0, 1000, q5}, {1000.0, 1040, 1.0 - q1040},
        {5000.0, 2, 0.0},  // (4998^2)/4 > 1000 with 1 dof: nothing left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("chisq " + std::to_string(c.chisq) + ", dof " + std::to_string(c.dof));
        EXPECT_NEAR(curvefit::ChisqPvalue(c.chisq, c.dof), c.expected, 1e-9);
    }
    EXPECT_DOUBLE_EQ(curvefit::ChisqPvalue(0.0, 3), 1.0);
    EXPECT_EQ(curvefit::ChisqPvalue(2000.0, 1), 0.0);
}

TEST(curvefit, errReportWritesOneLineOnStderr) {
    lineCurve c;
    testing::internal::CaptureStderr();
    c.errReport("Sample#3:gene_a_1: something went wrong");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sample#3:gene_a_1: something went wrong\n");
}

TEST(curvefit, errorLinesFollowTheErrorStream) {
    // A caller that collects the error lines gets them all, and standard
    // error gets none: the line of errReport and a model's own message.
    std::ostringstream collected;
    fit3exp m;
    m.errorStream = &collected;
    testing::internal::CaptureStderr();
    m.errReport("first line");
    zentrimo::test::load(m, {1, 2, 3, 4}, {5, 5, 5, 5});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(collected.str(), "first line\nError found when initial parameters for Exponent, 3 parameters fitting!\n");
    EXPECT_EQ(m.errorCode, -11);
}

}  // namespace
