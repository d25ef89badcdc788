// Standard curves on points written by hand and on the standards of two real
// runs: the fit and its errors against values worked out by hand or computed
// separately, the quantity of an unknown with its prediction interval, the
// comparison with the analysis's efficiency, and what becomes of too few,
// unusable or ill-ordered standards.
//
// The separate values come from a python3 script using only the standard
// library: the sums exactly with fractions.Fraction over the doubles given
// here, the square roots and powers with math, and the 0.975 quantile of
// Student's t with 3 degrees of freedom by bisection on its closed-form
// distribution function
//   F(t) = 1/2 + (t / (sqrt(3) (1 + t^2/3)) + atan(t / sqrt(3))) / pi,
// which gives t = 3.1824463052837073 (tables: 3.182).
#include "quant/standardCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo {
namespace {

constexpr double kTight = 1e-12;  // against values worked out exactly: only rounding differs
const double kNaN = std::nan("");

StandardCurveInput curveOf(const std::vector<std::pair<double, double>>& quantityCt) {
    StandardCurveInput input;
    input.target = "T";
    input.unit = "copies";
    for (const auto& [quantity, ct] : quantityCt) {
        input.points.push_back({"std" + std::to_string(input.points.size() + 1), quantity, ct});
    }
    return input;
}

// The curve of these points fitted beside an analysis whose efficiency is
// 0.9 with SE 0.01.
StandardCurve fitBesideAnalysisEfficiency(const std::vector<std::pair<double, double>>& quantityCt) {
    StandardCurveInput input = curveOf(quantityCt);
    input.methodEfficiency = 0.9;
    input.methodEfficiencySe = 0.01;
    return fitStandardCurve(input);
}

// Five tenfold dilutions, one replicate each. By hand, x = log10 quantity =
// 1..5: xbar = 3, Sxx = 10, ybar = 125.8 / 5 = 25.16,
// Sxy = (-2)(6.74) + (-1)(3.44) + 0 + (1)(-3.36) + (2)(-6.76) = -33.8,
// slope = -3.38, intercept = 25.16 + 3.38 * 3 = 35.3. The line gives
// 31.92, 28.54, 25.16, 21.78, 18.40: residuals -0.02, 0.06, -0.06, 0.02, 0
// whose squares sum to 0.008; Syy = 114.252.
//   s = sqrt(0.008 / 3) = 0.051639777949432225
//   SE(slope) = s / sqrt(10) = 0.01632993161855452
//   SE(intercept) = s * sqrt(1/5 + 9/10) = 0.054160256030906406
//   R^2 = 1 - 0.008 / 114.252 = 0.9999299793439065
//   E = 10^(1/3.38) - 1 = 0.9763232879260695
//   SE(E) = 10^(1/3.38) * ln(10) / 3.38^2 * SE(slope) = 0.006504660623403961
StandardCurveInput fiveDilutions() {
    return curveOf({{10, 31.9}, {100, 28.6}, {1000, 25.1}, {10000, 21.8}, {100000, 18.4}});
}

bool hasFlag(const std::vector<CurveFlag>& flags, CurveFlag flag) {
    for (CurveFlag f : flags) {
        if (f == flag) return true;
    }
    return false;
}

TEST(standardCurve, fiveDilutionsGiveTheWorkedFitAndErrors) {
    StandardCurveInput input = fiveDilutions();
    input.methodEfficiency = 0.97;
    input.methodEfficiencySe = 0.01;
    const StandardCurve c = fitStandardCurve(input);
    EXPECT_EQ(c.target, "T");
    EXPECT_EQ(c.unit, "copies");
    EXPECT_EQ(c.n, 5u);
    EXPECT_NEAR(c.slope, -3.38, kTight);
    EXPECT_NEAR(c.intercept, 35.3, kTight);
    EXPECT_NEAR(c.residualSd, 0.051639777949432225, kTight);
    EXPECT_NEAR(c.slopeSe, 0.01632993161855452, kTight);
    EXPECT_NEAR(c.interceptSe, 0.054160256030906406, kTight);
    EXPECT_NEAR(c.rSquared, 0.9999299793439065, kTight);
    EXPECT_NEAR(c.efficiency, 0.9763232879260695, kTight);
    EXPECT_NEAR(c.efficiencySe, 0.006504660623403961, kTight);
    EXPECT_EQ(c.quantityMin, 10.0);
    EXPECT_EQ(c.quantityMax, 100000.0);
    EXPECT_NEAR(c.meanLog10Quantity, 3.0, kTight);
    EXPECT_NEAR(c.meanCt, 25.16, kTight);
    EXPECT_NEAR(c.sxx, 10.0, kTight);
    EXPECT_EQ(c.methodEfficiency, 0.97);
    EXPECT_EQ(c.methodEfficiencySe, 0.01);
    EXPECT_TRUE(c.flags.empty());
    EXPECT_EQ(c.reason, "");
    EXPECT_TRUE(c.leftOut.empty());
}

// Unknowns on the five dilutions (n = 5, s, slope and Sxx as worked above):
//   x0 = (y0 - 35.3) / -3.38,
//   SE(x0) = s / 3.38 * sqrt(1/k + 1/5 + (y0 - 25.16)^2 / (3.38^2 * 10)),
//   interval 10^(x0 -+ 3.1824463052837073 * SE(x0)).
TEST(standardCurve, anUnknownGetsItsQuantityAndPredictionInterval) {
    struct Case {
        double ctMean;
        std::size_t replicates;
        double log10Quantity, log10QuantitySe, quantity, low, high;
        bool outside;
    };
    const Case cases[] = {
        // Inside the standards, near their mean CT.
        {25.0, 3, 3.0473372781065082, 0.011159847135783921, 1115.160243702463, 1027.5942461103268, 1210.1881397660338,
         false},
        // Above the highest CT: below the lowest standard, and a wider interval.
        {33.0, 2, 0.6804733727810642, 0.016999320514947184, 4.791520745052008, 4.230327085903022, 5.427162151780257,
         true},
    };
    const StandardCurve c = fitStandardCurve(fiveDilutions());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ctMean);
        const CurveQuantity q = quantityFromCurve(c, k.ctMean, k.replicates);
        EXPECT_NEAR(q.log10Quantity, k.log10Quantity, kTight);
        EXPECT_NEAR(q.log10QuantitySe, k.log10QuantitySe, kTight);
        EXPECT_NEAR(q.quantity, k.quantity, k.quantity * kTight);
        EXPECT_NEAR(q.low, k.low, k.low * 1e-11);
        EXPECT_NEAR(q.high, k.high, k.high * 1e-11);
        EXPECT_EQ(hasFlag(q.flags, CurveFlag::outsideCurveRange), k.outside);
        EXPECT_EQ(q.flags.size(), k.outside ? 1u : 0u);
        EXPECT_EQ(q.reason, "");
    }
}

// The range is the standards' own: a CT a hair inside the line's value at
// the lowest (x = 1) or highest (x = 5) standard is inside, one a little
// past it outside. A higher CT is a smaller quantity.
TEST(standardCurve, theRangeEndsAtTheOutermostStandards) {
    const StandardCurve c = fitStandardCurve(fiveDilutions());
    EXPECT_FALSE(hasFlag(quantityFromCurve(c, 35.3 - 3.38 * 1.0 - 1e-9, 1).flags, CurveFlag::outsideCurveRange));
    EXPECT_TRUE(hasFlag(quantityFromCurve(c, 35.3 - 3.38 * 1.0 + 1e-6, 1).flags, CurveFlag::outsideCurveRange));
    EXPECT_FALSE(hasFlag(quantityFromCurve(c, 35.3 - 3.38 * 5.0 + 1e-9, 1).flags, CurveFlag::outsideCurveRange));
    EXPECT_TRUE(hasFlag(quantityFromCurve(c, 35.3 - 3.38 * 5.0 - 1e-6, 1).flags, CurveFlag::outsideCurveRange));
}

// The standards of an instrument export's example run (RDML, target RNase P,
// five twofold dilutions in triplicate), CT as the tidy output of this
// program prints them. The expected figures: slope -3.548, efficiency 0.914,
// R^2 0.9995; the separate script gives slope -3.5479385517762223,
// intercept 40.07930616816465, SE(slope) 0.022371204278916836,
// SE(intercept) 0.07661030066121773, R^2 0.9994834106001265,
// E 0.9136116682732798, SE(E) 0.00783080994415157.
TEST(standardCurve, theStandardsOfARealRunGiveTheirKnownCurve) {
    const StandardCurve c = fitStandardCurve(curveOf({
        // clang-format off
        {10000, 25.86839284115772},  {10000, 25.844133239218976}, {10000, 25.884932153548085},
        {5000, 26.94014916057162},   {5000, 26.98106425852108},   {5000, 26.975883609079382},
        {2500, 28.05452900350538},   {2500, 28.096788874306373},  {2500, 28.026860954871182},
        {1250, 29.024808359500962},  {1250, 29.06871391732049},   {1250, 29.136632675108128},
        {625, 30.142388803856168},   {625, 30.169360333743565},   {625, 30.13971903730532},
    }));
    // clang-format on
    EXPECT_EQ(c.n, 15u);
    EXPECT_NEAR(c.slope, -3.548, 0.0005);
    EXPECT_NEAR(c.efficiency, 0.914, 0.0005);
    EXPECT_NEAR(c.rSquared, 0.9995, 0.00005);
    EXPECT_NEAR(c.slope, -3.5479385517762223, 1e-11);
    EXPECT_NEAR(c.intercept, 40.07930616816465, 1e-11);
    EXPECT_NEAR(c.slopeSe, 0.022371204278916836, 1e-11);
    EXPECT_NEAR(c.interceptSe, 0.07661030066121773, 1e-11);
    EXPECT_NEAR(c.rSquared, 0.9994834106001265, 1e-11);
    EXPECT_NEAR(c.efficiency, 0.9136116682732798, 1e-11);
    EXPECT_NEAR(c.efficiencySe, 0.00783080994415157, 1e-11);
    EXPECT_EQ(c.quantityMin, 625.0);
    EXPECT_EQ(c.quantityMax, 10000.0);
    EXPECT_TRUE(c.flags.empty());
}

// A plate table of four tenfold dilutions, 94 replicates each (one of the
// 1:10 reactions is missing: 375 in all). The least-squares slope and
// intercept depend on the points only through each quantity's count and mean
// CT, so these four means (over the CTs the tidy output prints, exactly)
// stand for the 375 points: the full fit gives slope -3.397104428791235 and
// E 0.9695560406730208, expected -3.397 and 0.970. The errors and R^2 need
// the spread within each dilution and are not checked here.
TEST(standardCurve, aLargeDilutionSeriesGivesItsKnownSlopeFromItsMeans) {
    const std::vector<std::pair<std::pair<double, std::size_t>, double>> dilutions = {
        {{1000, 94}, 20.959470065266622},
        {{100, 93}, 24.290752598592785},
        {{10, 94}, 27.649602228137066},
        {{1, 94}, 31.163629382520476},
    };
    std::vector<std::pair<double, double>> points;
    for (const auto& [level, ctMean] : dilutions) {
        for (std::size_t k = 0; k < level.second; ++k) points.emplace_back(level.first, ctMean);
    }
    const StandardCurve c = fitStandardCurve(curveOf(points));
    EXPECT_EQ(c.n, 375u);
    EXPECT_NEAR(c.slope, -3.397, 0.0005);
    EXPECT_NEAR(c.efficiency, 0.970, 0.0005);
    EXPECT_NEAR(c.slope, -3.397104428791235, 1e-12);
    EXPECT_NEAR(c.intercept, 31.111591035164466, 1e-12);
    EXPECT_NEAR(c.efficiency, 0.9695560406730208, 1e-12);
}

TEST(standardCurve, unusablePointsAreLeftOutWithTheirReasonAndTheRestFitted) {
    const double inf = std::numeric_limits<double>::infinity();
    StandardCurveInput input = fiveDilutions();
    // Between and around the good points, in this order.
    std::vector<CurvePoint> points = {
        {"zero", 0.0, 20.0},
        input.points[0],
        {"negative", -100.0, 20.0},
        input.points[1],
        {"no quantity", kNaN, 20.0},
        {"infinite quantity", inf, 20.0},
        input.points[2],
        {"not analysed", 1000.0, kNaN},
        {"infinite ct", 1000.0, inf},
        input.points[3],
        {"both", -1.0, kNaN},
        input.points[4],
    };
    input.points = points;
    const StandardCurve c = fitStandardCurve(input);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"zero", "quantity not positive"},        {"negative", "quantity not positive"},
        {"no quantity", "quantity not positive"}, {"infinite quantity", "quantity not positive"},
        {"not analysed", "not analysed"},         {"infinite ct", "not analysed"},
        {"both", "quantity not positive"},
    };
    ASSERT_EQ(c.leftOut.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(c.leftOut[k].name, expected[k].first);
        EXPECT_EQ(c.leftOut[k].reason, expected[k].second);
    }
    EXPECT_EQ(c.n, 5u);
    EXPECT_NEAR(c.slope, -3.38, kTight);
    EXPECT_NEAR(c.slopeSe, 0.01632993161855452, kTight);
    EXPECT_EQ(c.quantityMin, 10.0);
    EXPECT_EQ(c.quantityMax, 100000.0);
    EXPECT_TRUE(c.flags.empty());
}

void expectNoNumbers(const StandardCurve& c) {
    for (double v : {c.slope, c.slopeSe, c.intercept, c.interceptSe, c.rSquared, c.residualSd, c.quantityMin,
                     c.quantityMax, c.efficiency, c.efficiencySe, c.meanLog10Quantity, c.meanCt, c.sxx}) {
        EXPECT_TRUE(std::isnan(v));
    }
}

TEST(standardCurve, tooFewPointsOrOneQuantityGiveNoCurveAndNoQuantity) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;
        std::size_t n;
        std::size_t leftOut;
        const char* reason;
    };
    const Case cases[] = {
        {"no points", {}, 0, 0, "no standard counts"},
        {"one point", {{100, 25.0}}, 1, 0, "one standard counts"},
        {"one of two counts", {{100, 25.0}, {0, 28.0}}, 1, 1, "one standard counts"},
        {"none counts", {{100, kNaN}, {-1, 28.0}}, 0, 2, "no standard counts"},
        {"one quantity", {{100, 25.0}, {100, 25.3}, {100, 24.8}}, 3, 0, "every standard has the same quantity"},
        // 0.1 three times sums to 0.30000000000000004: its mean is not 0.1.
        // clang-format off
        {"one quantity, inexact mean", {{0.1, 25.0}, {0.1, 25.3}, {0.1, 24.8}}, 3, 0,
         "every standard has the same quantity"},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const StandardCurve c = fitBesideAnalysisEfficiency(k.points);
        EXPECT_EQ(c.n, k.n);
        EXPECT_EQ(c.leftOut.size(), k.leftOut);
        EXPECT_EQ(c.reason, k.reason);
        EXPECT_EQ(c.flags, std::vector<CurveFlag>{CurveFlag::noCurve});
        expectNoNumbers(c);
        EXPECT_EQ(c.methodEfficiency, 0.9);  // still shown beside the missing curve

        const CurveQuantity q = quantityFromCurve(c, 25.0, 3);
        EXPECT_TRUE(std::isnan(q.quantity));
        EXPECT_TRUE(std::isnan(q.log10Quantity));
        EXPECT_TRUE(std::isnan(q.low));
        EXPECT_EQ(q.flags, std::vector<CurveFlag>{CurveFlag::noCurve});
        EXPECT_EQ(q.reason, "the target has no standard curve");
    }
}

// Two points: slope (23.2 - 30) / (3 - 1) = -3.4, intercept 30 + 3.4 = 33.4,
// E = 10^(1/3.4) - 1 = 0.9684194472866121; nothing is left to estimate an
// error from. CT 26.6 reads as x0 = (26.6 - 33.4) / -3.4 = 2, quantity 100.
TEST(standardCurve, twoPointsGiveALineWithoutErrorsAndQuantitiesWithoutInterval) {
    const StandardCurve c = fitStandardCurve(curveOf({{10, 30.0}, {1000, 23.2}}));
    EXPECT_EQ(c.n, 2u);
    EXPECT_NEAR(c.slope, -3.4, kTight);
    EXPECT_NEAR(c.intercept, 33.4, kTight);
    EXPECT_EQ(c.rSquared, 1.0);
    EXPECT_NEAR(c.efficiency, 0.9684194472866121, kTight);
    EXPECT_TRUE(std::isnan(c.slopeSe));
    EXPECT_TRUE(std::isnan(c.interceptSe));
    EXPECT_TRUE(std::isnan(c.residualSd));
    EXPECT_TRUE(std::isnan(c.efficiencySe));
    EXPECT_EQ(c.flags, std::vector<CurveFlag>{CurveFlag::twoPoints});
    EXPECT_EQ(c.reason, "");

    const CurveQuantity q = quantityFromCurve(c, 26.6, 3);
    EXPECT_NEAR(q.log10Quantity, 2.0, kTight);
    EXPECT_NEAR(q.quantity, 100.0, 1e-10);
    EXPECT_TRUE(std::isnan(q.log10QuantitySe));
    EXPECT_TRUE(std::isnan(q.low));
    EXPECT_TRUE(std::isnan(q.high));
    EXPECT_EQ(q.flags, std::vector<CurveFlag>{CurveFlag::twoPoints});
    EXPECT_EQ(q.reason, "");

    // Outside the two standards: both flags, in their order.
    EXPECT_EQ(quantityFromCurve(c, 35.0, 1).flags,
              (std::vector<CurveFlag>{CurveFlag::twoPoints, CurveFlag::outsideCurveRange}));
}

TEST(standardCurve, aSlopeThatIsNotNegativeGivesNoEfficiencyAndNoQuantity) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;
        std::vector<CurveFlag> flags;
        double slope;
        bool rSquared;  // R^2 exists
    };
    const Case cases[] = {
        // clang-format off
        {"rising CT", {{10, 20.0}, {100, 23.4}, {1000, 26.7}}, {CurveFlag::slopeNotNegative}, 3.35, true},
        {"rising CT, two points", {{10, 20.0}, {100, 23.4}}, {CurveFlag::twoPoints, CurveFlag::slopeNotNegative}, 3.4,
         true},
        // Every CT the same: slope 0, and R^2 would be 0 / 0.
        {"flat", {{10, 25.0}, {100, 25.0}, {1000, 25.0}}, {CurveFlag::slopeNotNegative}, 0.0, false},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const StandardCurve c = fitBesideAnalysisEfficiency(k.points);
        EXPECT_NEAR(c.slope, k.slope, kTight);
        EXPECT_EQ(!std::isnan(c.rSquared), k.rSquared);
        EXPECT_TRUE(std::isnan(c.efficiency));
        EXPECT_TRUE(std::isnan(c.efficiencySe));
        EXPECT_EQ(c.flags, k.flags);  // no efficiency: nothing to disagree with
        const CurveQuantity q = quantityFromCurve(c, 24.0, 2);
        EXPECT_TRUE(std::isnan(q.quantity));
        EXPECT_TRUE(std::isnan(q.low));
        EXPECT_TRUE(hasFlag(q.flags, CurveFlag::slopeNotNegative));
        EXPECT_EQ(q.reason, "the standard curve's slope is not negative");
    }
}

TEST(standardCurve, aSlopeTooNearZeroGivesNoEfficiencyAndNoQuantity) {
    // Six dilutions whose CTs lie within 0.005 cycle: slope -0.001, so
    // 10^(-1/slope) = 10^1000 overflows. The line itself is given.
    const std::vector<std::pair<double, double>> six = {{1e1, 25.005}, {1e2, 25.003}, {1e3, 25.004},
                                                        {1e4, 25.001}, {1e5, 25.002}, {1e6, 25.000}};
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;
        std::vector<CurveFlag> flags;
    };
    const Case cases[] = {
        {"six standards", six, {CurveFlag::slopeNearZero}},
        {"two points", {{10, 25.001}, {100, 25.000}}, {CurveFlag::twoPoints, CurveFlag::slopeNearZero}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const StandardCurve c = fitBesideAnalysisEfficiency(k.points);
        EXPECT_LT(c.slope, 0.0);
        EXPECT_GT(c.slope, -0.002);
        EXPECT_TRUE(std::isfinite(c.intercept));
        EXPECT_TRUE(std::isnan(c.efficiency));
        EXPECT_TRUE(std::isnan(c.efficiencySe));
        EXPECT_EQ(c.flags, k.flags);  // no efficiency: nothing to disagree with
        const CurveQuantity q = quantityFromCurve(c, 25.0025, 3);
        EXPECT_TRUE(std::isnan(q.quantity));
        EXPECT_TRUE(std::isnan(q.low));
        EXPECT_TRUE(std::isnan(q.high));
        EXPECT_TRUE(hasFlag(q.flags, CurveFlag::slopeNearZero));
        EXPECT_EQ(q.reason, "the standard curve's slope is too near 0");
    }
    // Slope -0.004: an efficiency of 10^250 still exists, but a CT 10 cycles
    // from the curve reads 10^2500, which does not.
    const StandardCurve flat = fitBesideAnalysisEfficiency({{10, 25.000}, {100, 24.996}, {1000, 24.992}});
    EXPECT_TRUE(std::isfinite(flat.efficiency));
    EXPECT_TRUE(flat.flags.empty() || flat.flags == std::vector<CurveFlag>{CurveFlag::efficiencyDisagrees});
    const CurveQuantity far = quantityFromCurve(flat, 15.0, 3);
    EXPECT_TRUE(std::isnan(far.quantity));
    EXPECT_TRUE(std::isnan(far.log10Quantity));
    EXPECT_EQ(far.reason, "the quantity the standard curve gives lies beyond any number");
}

TEST(standardCurve, anUnknownWithoutACtOrReplicatesHasNoQuantity) {
    const StandardCurve c = fitStandardCurve(fiveDilutions());
    for (double ct : {kNaN, std::numeric_limits<double>::infinity()}) {
        const CurveQuantity q = quantityFromCurve(c, ct, 3);
        EXPECT_TRUE(std::isnan(q.quantity));
        EXPECT_TRUE(std::isnan(q.low));
        EXPECT_TRUE(q.flags.empty());
        EXPECT_EQ(q.reason, "no CT");
    }
    const CurveQuantity none = quantityFromCurve(c, 25.0, 0);
    EXPECT_TRUE(std::isnan(none.quantity));
    EXPECT_EQ(none.reason, "no replicate counts");
}

// Against the five dilutions' E = 0.9763232879260695, SE 0.006504660623403961.
// With the analysis's SE 0.005 the limit is 2 * sqrt(SE^2 + 0.005^2) =
// 0.016408608694909146 (a sum of the SEs would give 0.0230, a single SE
// 0.0130); with no SE of the analysis's, the curve's alone: 2 * SE =
// 0.013009321246807922. The two-point curve (E 0.9684194472866121, no SE)
// against an SE of 0.01: the limit is 0.02.
TEST(standardCurve, efficienciesDisagreeBeyondTwiceTheirCombinedError) {
    struct Case {
        const char* what;
        bool twoPoints;
        double method, methodSe;
        bool disagrees;
    };
    const Case cases[] = {
        {"0.01632 below, within", false, 0.96, 0.005, false},
        {"0.02032 below, beyond the combined error only", false, 0.956, 0.005, true},
        {"0.01368 above, within", false, 0.99, 0.005, false},
        {"0.01868 above, beyond", false, 0.995, 0.005, true},
        {"0.01132 below, the curve's error alone", false, 0.965, kNaN, false},
        {"0.01432 below, the curve's error alone", false, 0.962, kNaN, true},
        {"no efficiency of the analysis", false, kNaN, 0.005, false},
        {"0.01842 from a two-point curve, the analysis's error alone", true, 0.95, 0.01, false},
        {"0.02342 from a two-point curve, the analysis's error alone", true, 0.945, 0.01, true},
        {"no error on either side", true, 0.5, kNaN, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StandardCurveInput input = k.twoPoints ? curveOf({{10, 30.0}, {1000, 23.2}}) : fiveDilutions();
        input.methodEfficiency = k.method;
        input.methodEfficiencySe = k.methodSe;
        const StandardCurve c = fitStandardCurve(input);
        EXPECT_EQ(hasFlag(c.flags, CurveFlag::efficiencyDisagrees), k.disagrees);
        if (k.twoPoints && k.disagrees) {
            EXPECT_EQ(c.flags, (std::vector<CurveFlag>{CurveFlag::twoPoints, CurveFlag::efficiencyDisagrees}));
        }
    }
}

TEST(standardCurve, flagsHaveTheirNamesAndRules) {
    const std::pair<CurveFlag, const char*> names[] = {
        {CurveFlag::noCurve, "no-curve"},
        {CurveFlag::twoPoints, "two-points"},
        {CurveFlag::slopeNotNegative, "slope-not-negative"},
        {CurveFlag::slopeNearZero, "slope-near-zero"},
        {CurveFlag::efficiencyDisagrees, "efficiency-disagrees"},
        {CurveFlag::outsideCurveRange, "outside-curve-range"},
    };
    for (const auto& [flag, name] : names) {
        EXPECT_STREQ(curveFlagName(flag), name);
        EXPECT_STRNE(curveFlagRule(flag), "");
    }
}

}  // namespace
}  // namespace zentrimo
