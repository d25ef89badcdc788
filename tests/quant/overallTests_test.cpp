// Tests over several conditions at once and the correction of many
// p-values, on values computed apart from this code by the same python3
// script as the two-group tests (chi-square and F tails): Kruskal-Wallis,
// Welch's ANOVA, the inputs they cannot use, and Benjamini-Hochberg on the
// paper's example and on hand-worked ties.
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

// Three and four groups of log2 quantities with ties (0.30 twice, 0.10
// twice, 0.05 twice across groups). H, F, the degrees of freedom and the
// p-values by the script; with 3 groups the chi-square tail of 2 degrees
// of freedom is exp(-H/2), with 4 it is erfc(sqrt(H/2)) + sqrt(2H/pi)
// exp(-H/2).
const std::vector<double> kG1 = {0.10, 0.35, -0.20, 0.05, 0.22};
const std::vector<double> kG2 = {0.90, 1.40, 0.65, 1.10};
const std::vector<double> kG3 = {0.30, 0.30, 0.55, 0.10, 0.75, 0.42};
const std::vector<double> kG4 = {-0.50, 0.20, 0.05, -0.31};

TEST(conditionTests, kruskalWallisMatchesTheScript) {
    const OverallTest three = kruskalWallis({kG1, kG2, kG3});
    EXPECT_EQ(three.method, "Kruskal-Wallis");
    EXPECT_EQ(three.reason, "");
    EXPECT_EQ(three.counts, (std::vector<std::size_t>{5, 4, 6}));
    EXPECT_NEAR(three.statistic, 9.751911589008365, kTight);
    EXPECT_EQ(three.df1, 2.0);
    EXPECT_TRUE(std::isnan(three.df2));
    EXPECT_NEAR(three.p, std::exp(-9.751911589008365 / 2), kTight);

    const OverallTest four = kruskalWallis({kG1, kG2, kG3, kG4});
    EXPECT_NEAR(four.statistic, 13.414907651715044, kTight);
    EXPECT_EQ(four.df1, 3.0);
    EXPECT_NEAR(four.p, 0.0038200887441087543, kTight);
}

// Ranks 1 4 against 2 3: equal rank sums, H = 0 and p = 1.
TEST(conditionTests, kruskalWallisOfEqualRankMeansIsZero) {
    const OverallTest r = kruskalWallis({{1.0, 4.0}, {2.0, 3.0}});
    EXPECT_EQ(r.statistic, 0.0);
    EXPECT_EQ(r.p, 1.0);
}

TEST(conditionTests, welchAnovaMatchesTheScript) {
    const OverallTest three = welchAnova({kG1, kG2, kG3});
    EXPECT_EQ(three.method, "Welch ANOVA");
    EXPECT_EQ(three.reason, "");
    EXPECT_NEAR(three.statistic, 11.333274647010917, kTight);
    EXPECT_EQ(three.df1, 2.0);
    EXPECT_NEAR(three.df2, 6.814872468044157, kTight);
    EXPECT_NEAR(three.p, 0.006800823936755511, kTight);

    const OverallTest four = welchAnova({kG1, kG2, kG3, kG4});
    EXPECT_NEAR(four.statistic, 9.428503242781177, kTight);
    EXPECT_EQ(four.df1, 3.0);
    EXPECT_NEAR(four.df2, 7.286386800282247, kTight);
    EXPECT_NEAR(four.p, 0.006719986344361845, kTight);
}

TEST(conditionTests, overallTestsWithoutATestSayWhy) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> groups;
        std::string anovaReason;
        std::string kruskalReason;
    };
    const std::vector<Case> cases = {
        // clang-format off
            {"no groups", {}, "fewer than 2 groups", "fewer than 2 groups"},
            {"one group", {kG1}, "fewer than 2 groups", "fewer than 2 groups"},
            {"an empty group", {kG1, {}, kG3}, "a group has fewer than 2 values", "a group has no values"},
            {"a group of NaN", {kG1, {kNaN, kNaN}, kG3}, "a group has fewer than 2 values", "a group has no values"},
            {"a group of one value", {kG1, {0.4, kNaN}, kG3}, "a group has fewer than 2 values", ""},
            {"a group without spread", {kG1, {0.1, 0.1, 0.1}, kG3},
             "the values of a group are all equal: no spread to weigh its mean by", ""},
            {"all equal", {{0.1, 0.1}, {0.1, 0.1}, {0.1, 0.1}},
             "the values of a group are all equal: no spread to weigh its mean by",
             "every value is the same: no ranks to compare"},
            {"infinite", {kG1, {0.4, kInf}, kG3}, "a value is infinite", "a value is infinite"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OverallTest anova = welchAnova(c.groups);
        EXPECT_EQ(anova.reason, c.anovaReason);
        EXPECT_EQ(anova.counts.size(), c.groups.size());
        EXPECT_TRUE(std::isnan(anova.p));
        EXPECT_TRUE(std::isnan(anova.statistic));
        const OverallTest kruskal = kruskalWallis(c.groups);
        EXPECT_EQ(kruskal.reason, c.kruskalReason);
        EXPECT_EQ(std::isnan(kruskal.p), !c.kruskalReason.empty());
    }
    const OverallTest counted = kruskalWallis({kG1, {0.4, kNaN}, kG3});
    EXPECT_EQ(counted.counts, (std::vector<std::size_t>{5, 1, 6}));
}

// Benjamini and Hochberg (1995), J. R. Statist. Soc. B 57, 289-300, section
// 4: the 15 p-values of a trial, of which the procedure at q = 0.05 rejects
// the four smallest. Adjusted, p_(i) * 15 / i: 0.0015, 0.003, 0.0095,
// 0.035625, 0.0603, 0.0695, 0.063857..., 0.0645, 0.0765, 0.486, 0.581181...,
// 0.714875, 0.753230..., 0.813214..., 1; monotone from the top, the 6th
// takes the 7th's 0.0298 * 15 / 7.
TEST(conditionTests, benjaminiHochbergGivesThePapersExampleInInputOrder) {
    const std::vector<double> sorted = {0.0001, 0.0004, 0.0019, 0.0095, 0.0201, 0.0278, 0.0298, 0.0344,
                                        0.0459, 0.3240, 0.4262, 0.5719, 0.6528, 0.7590, 1.000};
    const std::vector<double> expected = {0.0015,           0.003,           0.0095,           0.035625,         0.0603,
                                          0.0298 * 15 / 7,  0.0298 * 15 / 7, 0.0645,           0.0765,           0.486,
                                          0.4262 * 15 / 11, 0.714875,        0.6528 * 15 / 13, 0.7590 * 15 / 14, 1.0};
    // Shuffled, with NaN in between: NaN stays NaN and does not count in m.
    const std::vector<std::size_t> order = {9, 3, 14, 0, 7, 12, 5, 1, 10, 6, 13, 2, 8, 11, 4};
    std::vector<double> input;
    std::vector<double> want;
    for (std::size_t k = 0; k < order.size(); ++k) {
        input.push_back(sorted[order[k]]);
        want.push_back(expected[order[k]]);
        if (k % 4 == 1) {
            input.push_back(kNaN);
            want.push_back(kNaN);
        }
    }
    const std::vector<double> adjusted = benjaminiHochberg(input);
    ASSERT_EQ(adjusted.size(), input.size());
    std::size_t rejected = 0;
    for (std::size_t k = 0; k < adjusted.size(); ++k) {
        SCOPED_TRACE(k);
        if (std::isnan(want[k])) {
            EXPECT_TRUE(std::isnan(adjusted[k]));
            continue;
        }
        EXPECT_NEAR(adjusted[k], want[k], 1e-15);
        if (adjusted[k] <= 0.05) ++rejected;
    }
    EXPECT_EQ(rejected, 4u);
}

// Hand-worked: {0.04, 0.01, 0.5, 0.04}, m = 4: sorted 0.01 * 4 = 0.04,
// 0.04 * 4/2 = 0.08, 0.04 * 4/3 = 0.0533..., 0.5 * 4/4 = 0.5; monotone:
// the tied 0.04s both 0.0533.... Numbers that are no p-value are NaN and do
// not count.
TEST(conditionTests, benjaminiHochbergKeepsTiesTogetherAndSkipsWhatIsNoPValue) {
    struct Case {
        const char* name;
        std::vector<double> p, expected;
    };
    const std::vector<Case> cases = {
        {"ties", {0.04, 0.01, 0.5, 0.04}, {0.04 * 4 / 3, 0.04, 0.5, 0.04 * 4 / 3}},
        {"not p-values",
         {0.04, -0.1, 0.01, 1.5, kInf, 0.5, 0.04},
         {0.04 * 4 / 3, kNaN, 0.04, kNaN, kNaN, 0.5, 0.04 * 4 / 3}},
        {"all NaN", {kNaN, kNaN}, {kNaN, kNaN}},
        {"empty", {}, {}},
        {"one", {0.3}, {0.3}},
        // 0.9 * 3/1 = 2.7 and 0.95 * 3/2 = 1.425 take the 1 above them.
        {"at most 1", {1.0, 0.9, 0.95}, {1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> adjusted = benjaminiHochberg(c.p);
        ASSERT_EQ(adjusted.size(), c.expected.size());
        for (std::size_t k = 0; k < adjusted.size(); ++k) {
            if (std::isnan(c.expected[k])) {
                EXPECT_TRUE(std::isnan(adjusted[k])) << k;
            } else {
                EXPECT_NEAR(adjusted[k], c.expected[k], 1e-15) << k;
            }
        }
    }
}

}  // namespace
}  // namespace zentrimo
