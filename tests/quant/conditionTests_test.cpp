// Tests between conditions on published examples and on values computed
// apart from this code: a python3 script using only the standard library
// (the incomplete beta function by its continued fraction for the t and F
// tails, the t quantile by bisection on that tail, erfc for the normal and
// chi-square tails, Mann-Whitney's exact p by listing every choice of ranks
// with itertools.combinations). Then the inputs no test can use: empty
// groups, one value, values all equal, NaN and infinite values.
#include "quant/conditionTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace zentrimo {
namespace {

constexpr double kTight = 1e-9;  // the script's values carry at least 12 digits
const double kNaN = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();

// Every statistic of a two-group result that the test could not give.
void expectNoTest(const TwoGroupTest& r) {
    EXPECT_TRUE(std::isnan(r.statistic));
    EXPECT_TRUE(std::isnan(r.df));
    EXPECT_TRUE(std::isnan(r.p));
    EXPECT_TRUE(std::isnan(r.low));
    EXPECT_TRUE(std::isnan(r.high));
}

// The three pairs of samples of the examples in Wikipedia, "Welch's t-test":
// 15 and 15 values, 15 and 10, and 10 and 20 of unequal variance. The
// article rounds example 1 to t = -2.46 and p = 0.021, which these match;
// the digits checked are the script's.
struct WelchCase {
    std::vector<double> condition;
    std::vector<double> control;
    double difference, t, df, p, low, high;
};

const std::vector<double> kA1 = {27.5, 21.0, 19.0, 23.6, 17.0, 17.9, 16.9, 20.1,
                                 21.9, 22.6, 23.1, 19.6, 19.0, 21.7, 21.4};

const std::vector<WelchCase> kWelchCases = {
    // clang-format off
        {kA1,
         {27.1, 22.0, 20.8, 23.4, 23.4, 23.5, 25.8, 22.0, 24.8, 20.2, 21.9, 22.1, 22.9, 20.5, 24.4},
         -2.166666666666668, -2.455356398286006, 24.98852929023142, 0.02137800146286684, -3.984096267140928,
         -0.3492370661924078},
        {kA1,
         {17.2, 20.9, 22.6, 18.1, 21.7, 21.4, 23.5, 24.2, 14.7, 21.8},
         0.21000000000000085, 0.17569714143541182, 18.474301712420978, 0.8624433688651076, -2.296489909366333,
         2.716489909366335},
        {{19.8, 20.4, 19.6, 17.8, 18.5, 18.9, 18.3, 18.9, 19.5, 22.0},
         {28.2, 26.6, 20.1, 23.3, 25.2, 22.1, 17.7, 27.6, 20.6, 13.7,
          23.2, 17.5, 20.6, 18.0, 23.9, 21.6, 24.3, 20.4, 23.9, 13.3},
         -2.2200000000000024, -2.225512039969856, 24.524634944257347, 0.03548453083001, -4.276458650120558,
         -0.16354134987944668},
};
// clang-format on

TEST(conditionTests, welchTTestGivesThePublishedExamples) {
    for (std::size_t k = 0; k < kWelchCases.size(); ++k) {
        SCOPED_TRACE("example " + std::to_string(k + 1));
        const WelchCase& c = kWelchCases[k];
        const TwoGroupTest r = welchTTest(c.condition, c.control);
        EXPECT_EQ(r.method, "Welch t-test");
        EXPECT_EQ(r.reason, "");
        EXPECT_EQ(r.nCondition, c.condition.size());
        EXPECT_EQ(r.nControl, c.control.size());
        EXPECT_NEAR(r.difference, c.difference, kTight);
        EXPECT_NEAR(r.meanCondition - r.meanControl, r.difference, 1e-12);
        EXPECT_NEAR(r.statistic, c.t, kTight);
        EXPECT_NEAR(r.df, c.df, kTight);
        EXPECT_NEAR(r.p, c.p, kTight);
        EXPECT_NEAR(r.low, c.low, kTight);
        EXPECT_NEAR(r.high, c.high, kTight);
    }
}

TEST(conditionTests, welchTTestIsTheConditionMinusTheControl) {
    const WelchCase& c = kWelchCases[2];
    const TwoGroupTest r = welchTTest(c.control, c.condition);
    EXPECT_NEAR(r.difference, -c.difference, kTight);
    EXPECT_NEAR(r.statistic, -c.t, kTight);
    EXPECT_NEAR(r.p, c.p, kTight);
    EXPECT_NEAR(r.low, -c.high, kTight);
    EXPECT_NEAR(r.high, -c.low, kTight);
}

TEST(conditionTests, welchTTestDropsNaNValuesAndCountsTheRest) {
    const WelchCase& c = kWelchCases[1];
    std::vector<double> condition = c.condition;
    condition.insert(condition.begin() + 3, kNaN);
    std::vector<double> control = c.control;
    control.push_back(kNaN);
    control.insert(control.begin(), kNaN);
    const TwoGroupTest r = welchTTest(condition, control);
    EXPECT_EQ(r.nCondition, 15u);
    EXPECT_EQ(r.nControl, 10u);
    EXPECT_NEAR(r.statistic, c.t, kTight);
    EXPECT_NEAR(r.p, c.p, kTight);
}

// A control without spread: its variance is 0 and the degrees of freedom
// are the condition's n - 1 alone. 0.7 three times has a mean of 0.7 only
// if equal values are recognised as such (their sum over 3 is not 0.7).
// Condition {0.1, 0.2, 0.3, 0.4}: mean 0.25, variance 1/60, a = 1/240;
// t = (0.25 - 0.7) / sqrt(1/240) = -6.97137..., df = 3; p and the interval
// (t_{0.975,3} = 3.18245) from the script.
TEST(conditionTests, welchTTestWithOneGroupWithoutSpreadTakesTheOthersDegreesOfFreedom) {
    const TwoGroupTest r = welchTTest({0.1, 0.2, 0.3, 0.4}, {0.7, 0.7, 0.7});
    EXPECT_EQ(r.reason, "");
    EXPECT_EQ(r.meanControl, 0.7);
    EXPECT_NEAR(r.statistic, -6.971370023173351, kTight);
    EXPECT_NEAR(r.df, 3.0, 1e-12);
    EXPECT_NEAR(r.p, 0.0060568487959083905, kTight);
    EXPECT_NEAR(r.low, -0.6554260256760521, kTight);
    EXPECT_NEAR(r.high, -0.24457397432394776, kTight);
}

// Inputs the t-test cannot use: the means that exist are still given.
TEST(conditionTests, welchTTestWithoutATestSaysWhy) {
    struct Case {
        const char* name;
        std::vector<double> condition, control;
        std::size_t nCondition, nControl;
        double difference;  // NaN: none
        std::string reason;
    };
    const std::vector<Case> cases = {
        // clang-format off
            {"both empty", {}, {}, 0, 0, kNaN, "a group has fewer than 2 values"},
            {"control empty", {1.0, 2.0}, {}, 2, 0, kNaN, "a group has fewer than 2 values"},
            {"only NaN", {kNaN, kNaN}, {1.0, 2.0}, 0, 2, kNaN, "a group has fewer than 2 values"},
            {"one value", {3.0}, {1.0, 2.0}, 1, 2, 1.5, "a group has fewer than 2 values"},
            {"one value after NaN", {3.0, kNaN}, {1.0, 2.0}, 1, 2, 1.5, "a group has fewer than 2 values"},
            {"all equal", {0.1, 0.1, 0.1}, {0.1, 0.1}, 3, 2, 0.0, "every value is the same: no spread, so no t"},
            {"each group equal, means differ", {0.1, 0.1, 0.1}, {0.3, 0.3}, 3, 2, -0.2,
             "the values of each group are all equal but the means differ: no spread to measure the difference "
             "against, so no t"},
            {"infinite", {1.0, kInf}, {1.0, 2.0}, 2, 2, kNaN, "a value is infinite"},
            {"minus infinite", {1.0, 2.0}, {-kInf, 2.0}, 2, 2, kNaN, "a value is infinite"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TwoGroupTest r = welchTTest(c.condition, c.control);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.nCondition, c.nCondition);
        EXPECT_EQ(r.nControl, c.nControl);
        if (std::isnan(c.difference)) {
            EXPECT_TRUE(std::isnan(r.difference));
        } else {
            EXPECT_NEAR(r.difference, c.difference, 1e-15);
        }
        expectNoTest(r);
    }
}

// Wikipedia, "Mann-Whitney U test", the tortoise and hare example: six of
// each finish in the order T H H H H H T T T T T H, and U = 11, the pairs in
// which a tortoise finished ahead of a hare. With the places as values (1 =
// first) that is the hares' U: the pairs in which the hare's place is the
// larger. Exact p by the script: 143 of the 924 arrangements have U <= 11,
// p = 2 * 143/924 = 13/42.
TEST(conditionTests, mannWhitneyGivesTheTortoiseAndHareExample) {
    const std::vector<double> hares = {2, 3, 4, 5, 6, 12};
    const std::vector<double> tortoises = {1, 7, 8, 9, 10, 11};
    const TwoGroupTest r = mannWhitneyTest(hares, tortoises);
    EXPECT_EQ(r.method, "Mann-Whitney U exact");
    EXPECT_EQ(r.reason, "");
    EXPECT_EQ(r.statistic, 11.0);
    EXPECT_NEAR(r.p, 13.0 / 42.0, 1e-15);
    // The difference stays that of the means: 32/6 - 46/6.
    EXPECT_NEAR(r.difference, -14.0 / 6.0, 1e-14);
    EXPECT_TRUE(std::isnan(r.df));
    EXPECT_TRUE(std::isnan(r.low));
    EXPECT_TRUE(std::isnan(r.high));

    const TwoGroupTest swapped = mannWhitneyTest(tortoises, hares);
    EXPECT_EQ(swapped.statistic, 25.0);
    EXPECT_NEAR(swapped.p, 13.0 / 42.0, 1e-15);
}

// Exact p-values against published critical values and counted ones. The
// usual tables of critical values of U (as in Siegel and Castellan,
// Nonparametric Statistics for the Behavioral Sciences) give U = 5 as the
// largest significant at 0.05 two-sided for n = 6 and 6: counted by the
// script, P(U <= 5) = 19/924 and P(U <= 6) = 30/924.
TEST(conditionTests, mannWhitneyExactPMatchesCountedDistributions) {
    struct Case {
        const char* name;
        std::vector<double> condition, control;
        double u, p;
    };
    const std::vector<double> tens = {10, 20, 30, 40, 50, 60};
    const std::vector<Case> cases = {
        {"6 and 6, U = 5", {1, 2, 3, 4, 11, 41}, tens, 5, 38.0 / 924.0},
        {"6 and 6, U = 6", {1, 2, 3, 4, 21, 41}, tens, 6, 60.0 / 924.0},
        {"6 and 6, U = 36 (all above)", {61, 62, 63, 64, 65, 66}, tens, 36, 2.0 / 924.0},
        {"6 and 6, U = 18 (centre)", {1, 2, 3, 64, 65, 66}, tens, 18, 1.0},
        // Script, listing all C(16, 8) = 6435 choices: 67/6435.
        {"8 and 8",
         {0.31, 1.42, 0.77, 2.05, 1.18, 0.96, 1.63, 0.12},
         {0.05, -0.42, 0.58, 0.27, -0.11, 0.83, 0.44, -0.67},
         56,
         67.0 / 6435.0},
        // Three against three: U = 0 is 1 of the C(6, 3) = 20 arrangements.
        {"3 and 3, U = 0", {1, 2, 3}, {4, 5, 6}, 0, 0.1},
        {"1 and 1", {2}, {1}, 1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TwoGroupTest r = mannWhitneyTest(c.condition, c.control);
        EXPECT_EQ(r.method, "Mann-Whitney U exact");
        EXPECT_EQ(r.reason, "");
        EXPECT_EQ(r.statistic, c.u);
        EXPECT_NEAR(r.p, c.p, 1e-15);
    }
}

// The largest exact case, 20 and 20 with every condition value above the
// controls: one of the C(40, 20) = 137846528820 arrangements at each end,
// p = 2 / C(40, 20). One more value in the condition takes the normal
// approximation: mean 210, variance 21 * 20 / 12 * 42 = 1470, z = (210 -
// 0.5) / sqrt(1470) = 5.464184561777729, p = 2 (1 - Phi(z)) by the script.
TEST(conditionTests, mannWhitneyIsExactUpTo20InEachGroup) {
    std::vector<double> condition;
    std::vector<double> control;
    for (int k = 0; k < 20; ++k) {
        condition.push_back(100 + k);
        control.push_back(k);
    }
    const TwoGroupTest exact = mannWhitneyTest(condition, control);
    EXPECT_EQ(exact.method, "Mann-Whitney U exact");
    EXPECT_EQ(exact.statistic, 400.0);
    EXPECT_NEAR(exact.p, 2.0 / 137846528820.0, 1e-25);

    condition.push_back(120);
    const TwoGroupTest approximate = mannWhitneyTest(condition, control);
    EXPECT_EQ(approximate.method, "Mann-Whitney U normal approximation");
    EXPECT_EQ(approximate.statistic, 420.0);
    EXPECT_NEAR(approximate.p / 4.650395086620366e-08, 1.0, 1e-9);
}

// Ties take the normal approximation with the tie correction, even in small
// groups. Condition {1.2, 1.5, 1.5, 2.0, 2.2, 2.2, 2.2, 3.1}, control
// {0.9, 1.2, 1.2, 1.5, 1.7, 2.0}: U = 38.5 (pairs above, ties one half),
// tie groups of 3 (1.2), 3 (1.5), 2 (2.0), 3 (2.2): sum t^3 - t = 78,
// variance 48/12 * (15 - 78/182), z = 1.8337789119845433, p by the script.
TEST(conditionTests, mannWhitneyWithTiesUsesTheCorrectedNormalApproximation) {
    const TwoGroupTest r =
        mannWhitneyTest({1.2, 1.5, 1.5, 2.0, 2.2, 2.2, 2.2, 3.1}, {0.9, 1.2, kNaN, 1.2, 1.5, 1.7, 2.0});
    EXPECT_EQ(r.method, "Mann-Whitney U normal approximation");
    EXPECT_EQ(r.reason, "");
    EXPECT_EQ(r.nControl, 6u);
    EXPECT_EQ(r.statistic, 38.5);
    EXPECT_NEAR(r.p, 0.06668681927696979, kTight);
}

// The Hodges-Lehmann shift (median of the pair differences condition -
// control) and its interval [d_(k), d_(mn+1-k)], by the script: k from the
// listed arrangements where p is exact (6 and 6: P(U <= 5) = 19/924 <=
// 2.5 % < P(U <= 6) = 30/924, so k = 6), from a search over U of the
// continuity-corrected normal tail with ties. Three and three reach no
// 95 % (P(U = 0) = 1/20), so they have a shift and no interval.
TEST(conditionTests, mannWhitneyGivesTheHodgesLehmannShiftAndItsInterval) {
    struct Case {
        const char* name;
        std::vector<double> condition, control;
        double shift, low, high;
    };
    const std::vector<Case> cases = {
        // clang-format off
            {"tortoise and hare", {2, 3, 4, 5, 6, 12}, {1, 7, 8, 9, 10, 11}, -4, -7, 3},
            {"8 and 8",
             {0.31, 1.42, 0.77, 2.05, 1.18, 0.96, 1.63, 0.12},
             {0.05, -0.42, 0.58, 0.27, -0.11, 0.83, 0.44, -0.67},
             0.9099999999999999, 0.26, 1.5999999999999999},
            {"4 and 4, k = 1", {1, 2, 3, 4}, {5, 6, 7, 8}, -4, -7, -1},
            {"ties", {1.2, 1.5, 1.5, 2.0, 2.2, 2.2, 2.2, 3.1}, {0.9, 1.2, 1.2, 1.5, 1.7, 2.0}, 0.5000000000000002, 0.0,
             1.1},
            {"3 and 3", {1, 2, 3}, {4, 5, 6}, -3, kNaN, kNaN},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TwoGroupTest r = mannWhitneyTest(c.condition, c.control);
        EXPECT_NEAR(r.shift, c.shift, 1e-12);
        if (std::isnan(c.low)) {
            EXPECT_TRUE(std::isnan(r.shiftLow));
            EXPECT_TRUE(std::isnan(r.shiftHigh));
        } else {
            EXPECT_NEAR(r.shiftLow, c.low, 1e-12);
            EXPECT_NEAR(r.shiftHigh, c.high, 1e-12);
        }
        // The interval of the difference of means stays the t-test's.
        EXPECT_TRUE(std::isnan(r.low));
    }
    const TwoGroupTest welch = welchTTest({1, 2, 3}, {4, 5, 6});
    EXPECT_TRUE(std::isnan(welch.shift));
}

TEST(conditionTests, mannWhitneyWithoutATestSaysWhy) {
    struct Case {
        const char* name;
        std::vector<double> condition, control;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"both empty", {}, {}, "a group has no values"},
        {"condition empty", {}, {1.0}, "a group has no values"},
        {"only NaN", {1.0}, {kNaN}, "a group has no values"},
        {"all equal", {0.1, 0.1, 0.1}, {0.1, 0.1}, "every value is the same: no ranks to compare"},
        {"infinite", {1.0, 2.0}, {kInf, 2.0}, "a value is infinite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TwoGroupTest r = mannWhitneyTest(c.condition, c.control);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_TRUE(std::isnan(r.p));
        EXPECT_TRUE(std::isnan(r.low));
    }
}

// With two groups Welch's ANOVA is Welch's t-test: F = t^2, df2 the
// Welch-Satterthwaite df, the same p.
TEST(conditionTests, welchAnovaOfTwoGroupsIsTheWelchTTest) {
    for (const WelchCase& c : kWelchCases) {
        const OverallTest r = welchAnova({c.condition, c.control});
        EXPECT_NEAR(r.statistic, c.t * c.t, kTight);
        EXPECT_EQ(r.df1, 1.0);
        EXPECT_NEAR(r.df2, c.df, kTight);
        EXPECT_NEAR(r.p, c.p, kTight);
    }
}

}  // namespace
}  // namespace zentrimo
