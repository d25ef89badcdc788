// Reference-target stability on quantities written by hand: a worked example
// with every figure derived in its comment, a larger one against values
// computed independently, the choice of the number of references, the
// properties M must have (a scaled target, another sample order), ties, and
// candidates or samples too few to judge.
#include "quant/referenceStability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zentrimo {
namespace {

constexpr double kTolerance = 1e-12;
const double kNaN = std::nan("");

using Matrix = std::vector<std::vector<double>>;

struct ExpectedStep {
    std::vector<double> m;  // of the candidates still in the set, in input order
    std::string excluded;
};

void expectSteps(const ReferenceStability& r, const std::vector<std::string>& targets,
                 const std::vector<ExpectedStep>& expected) {
    ASSERT_EQ(r.steps.size(), expected.size());
    std::vector<std::string> set = targets;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const StabilityStep& step = r.steps[i];
        ASSERT_EQ(step.values.size(), expected[i].m.size());
        for (std::size_t j = 0; j < set.size(); ++j) {
            EXPECT_EQ(step.values[j].target, set[j]);
            EXPECT_NEAR(step.values[j].m, expected[i].m[j], kTolerance) << set[j];
        }
        EXPECT_EQ(step.excluded, expected[i].excluded);
        set.erase(std::remove(set.begin(), set.end(), expected[i].excluded), set.end());
    }
}

// Every figure of two results alike: names exactly, numbers within `tolerance`
// (0: the same numbers).
void expectSameFigures(const ReferenceStability& a, const ReferenceStability& b, double tolerance) {
    ASSERT_EQ(a.steps.size(), b.steps.size());
    for (std::size_t i = 0; i < a.steps.size(); ++i) {
        ASSERT_EQ(a.steps[i].values.size(), b.steps[i].values.size());
        for (std::size_t j = 0; j < a.steps[i].values.size(); ++j) {
            EXPECT_EQ(a.steps[i].values[j].target, b.steps[i].values[j].target);
            EXPECT_NEAR(a.steps[i].values[j].m, b.steps[i].values[j].m, tolerance);
        }
        EXPECT_EQ(a.steps[i].excluded, b.steps[i].excluded);
    }
    ASSERT_EQ(a.variations.size(), b.variations.size());
    for (std::size_t i = 0; i < a.variations.size(); ++i) {
        EXPECT_EQ(a.variations[i].label, b.variations[i].label);
        EXPECT_NEAR(a.variations[i].value, b.variations[i].value, tolerance);
    }
    EXPECT_EQ(a.ranking, b.ranking);
    EXPECT_EQ(a.recommended, b.recommended);
    EXPECT_EQ(a.reason, b.reason);
}

// ------------------------------------------------------------ worked example

// Three candidates in four samples that differ only in the last sample, where
// R1 is 0.4 and R3 0.1 above R2:
//   A_12 = R1 - R2 = (0, 0, 0, 0.4)   A_13 = (0, 0, 0, 0.3)   A_23 = (0, 0, 0, -0.1)
// The SD of (0, 0, 0, x): mean x/4, squared deviations 3 (x/4)^2 + (3x/4)^2
// = 3x^2/4, over n - 1 = 3 gives x^2/4, so SD = |x|/2:
//   V_12 = 0.2   V_13 = 0.15   V_23 = 0.05
// Step 1: M_1 = (0.2 + 0.15)/2 = 0.175, M_2 = (0.2 + 0.05)/2 = 0.125,
//         M_3 = (0.15 + 0.05)/2 = 0.1; R1 is the highest and leaves.
// Step 2: M_2 = M_3 = V_23 = 0.05. Ranking R2, R3, R1.
// NF_2 - NF_3 = (R2 + R3)/2 - (R1 + R2 + R3)/3 = ((R3 - R2) - 2 (R1 - R2))/6
//             = (0, 0, 0, (0.1 - 0.8)/6), so V2/3 = 0.7/12 = 0.058333...,
// below 0.15: two references.
TEST(referenceStability, handWorkedExampleGivesEveryFigure) {
    const std::vector<std::string> targets = {"R1", "R2", "R3"};
    const Matrix q = {{0.5, -0.25, 1.0, 0.4}, {0.5, -0.25, 1.0, 0.0}, {0.5, -0.25, 1.0, 0.1}};
    const ReferenceStability r = referenceStability(targets, q);
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.samples, 4u);
    EXPECT_TRUE(r.leftOutSamples.empty());
    expectSteps(r, targets, {{{0.175, 0.125, 0.1}, "R1"}, {{0.05, 0.05}, ""}});
    EXPECT_EQ(r.ranking, (std::vector<std::string>{"R2", "R3", "R1"}));
    ASSERT_EQ(r.variations.size(), 1u);
    EXPECT_EQ(r.variations[0].label, "V2/3");
    EXPECT_EQ(r.variations[0].n, 2u);
    EXPECT_NEAR(r.variations[0].value, 0.7 / 12, kTolerance);
    EXPECT_EQ(r.recommended, 2u);
    EXPECT_FALSE(r.noVariationBelowLimit);
    EXPECT_EQ(r.reason, "V2/3 is below 0.15: the 2 most stable candidates are enough");
}

// ------------------------------------------------------------ independent values

// Five candidates in eight samples. The expected figures were computed with
// python3 and its standard library only (statistics.stdev), pairwise ratios
// and their SDs, M by stepwise exclusion, then NF_n and V_n/n+1 over the
// ranking, and printed with repr:
//
//   from statistics import stdev
//   def run(genes, q):
//       S, G = len(q[0]), len(q)
//       V = {(j, k): stdev([q[j][s] - q[k][s] for s in range(S)])
//            for j in range(G) for k in range(G) if j != k}
//       rest, out = list(range(G)), []
//       while True:
//           m = {j: sum(V[j, k] for k in rest if k != j) / (len(rest) - 1) for j in rest}
//           print([(genes[j], repr(m[j])) for j in rest])
//           if len(rest) == 2: break
//           top = max(m.values()); worst = [j for j in rest if m[j] == top][-1]
//           out.append(worst); rest.remove(worst)
//       rank = rest + out[::-1]
//       nf = lambda n, s: sum(q[j][s] for j in rank[:n]) / n
//       for n in range(2, G):
//           print(n, repr(stdev([nf(n, s) - nf(n + 1, s) for s in range(S)])))
const std::vector<std::string> kFive = {"Actb", "Gapdh", "Hprt1", "Tbp", "Ywhaz"};
const Matrix kFiveQuantities = {
    {0.12, -0.35, 0.48, 0.05, -0.22, 0.31, -0.10, 0.27}, {0.40, -0.90, 1.10, -0.25, -0.60, 0.95, 0.20, 0.70},
    {0.05, -0.28, 0.52, 0.11, -0.30, 0.25, -0.02, 0.33}, {-0.20, -0.05, 0.60, 0.30, 0.10, 0.15, -0.40, 0.45},
    {0.15, -0.40, 0.41, 0.00, -0.15, 0.38, -0.12, 0.20},
};

TEST(referenceStability, fiveCandidatesMatchIndependentlyComputedValues) {
    const ReferenceStability r = referenceStability(kFive, kFiveQuantities);
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.samples, 8u);
    expectSteps(
        r, kFive,
        {
            {{0.2167295998495233, 0.5238999850994934, 0.23451319178114066, 0.37247014235212567, 0.23785364632764344},
             "Gapdh"},
            {{0.13216941467231563, 0.15194439883596814, 0.273564209564098, 0.15921077054220453}, "Tbp"},
            {{0.06453166155933487, 0.09750687304692854, 0.09260202712332205}, "Hprt1"},
            {{0.05962681563572839, 0.05962681563572839}, ""},
        });
    EXPECT_EQ(r.ranking, (std::vector<std::string>{"Actb", "Ywhaz", "Hprt1", "Tbp", "Gapdh"}));
    const struct {
        const char* label;
        double value;
    } variations[] = {{"V2/3", 0.03232937506453677}, {"V3/4", 0.06724009338728017}, {"V4/5", 0.10314068062602652}};
    ASSERT_EQ(r.variations.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.variations[i].label, variations[i].label);
        EXPECT_EQ(r.variations[i].n, i + 2);
        EXPECT_NEAR(r.variations[i].value, variations[i].value, kTolerance) << variations[i].label;
    }
    EXPECT_EQ(r.recommended, 2u);
    EXPECT_FALSE(r.noVariationBelowLimit);
}

// ------------------------------------------------------------ how many references

// Two pairs that move against each other: A with B, C with D. Computed with
// the python3 script above: ranking C, D, A, B; V2/3 = 0.34697735810429625,
// V3/4 = 0.1739084675701347. Every log2 quantity times c multiplies every V
// by c, which moves the V values across 0.15.
TEST(referenceStability, recommendationIsTheFirstVariationBelowTheLimitElseTheSmallest) {
    const std::vector<std::string> targets = {"A", "B", "C", "D"};
    const Matrix base = {
        {0.5, -0.5, 0.4, -0.4}, {0.45, -0.55, 0.42, -0.38}, {-0.5, 0.5, -0.4, 0.4}, {-0.45, 0.52, -0.41, 0.39}};
    const double v23 = 0.34697735810429625;
    const double v34 = 0.1739084675701347;
    const struct {
        double scale;
        std::size_t recommended;
        bool noneBelow;
        const char* reason;
    } cases[] = {
        // V2/3 0.347, V3/4 0.174: none below, V3/4 the smallest, not the first
        {1.0, 3, true, "no pairwise variation below 0.15: V3/4 is the smallest"},
        // V2/3 0.278, V3/4 0.139: the first below is V3/4
        {0.8, 3, false, "V3/4 is below 0.15: the 3 most stable candidates are enough"},
        // V2/3 0.139 (V3/4 0.070 is also below, but V2/3 comes first)
        {0.4, 2, false, "V2/3 is below 0.15: the 2 most stable candidates are enough"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        Matrix q = base;
        for (auto& row : q) {
            for (double& value : row) value *= c.scale;
        }
        const ReferenceStability r = referenceStability(targets, q);
        EXPECT_EQ(r.ranking, (std::vector<std::string>{"C", "D", "A", "B"}));
        ASSERT_EQ(r.variations.size(), 2u);
        EXPECT_NEAR(r.variations[0].value, c.scale * v23, kTolerance);
        EXPECT_NEAR(r.variations[1].value, c.scale * v34, kTolerance);
        EXPECT_EQ(r.recommended, c.recommended);
        EXPECT_EQ(r.noVariationBelowLimit, c.noneBelow);
        EXPECT_EQ(r.reason, c.reason);
    }
}

// ------------------------------------------------------------ properties

// Scaling one target's quantities by 2^shift adds shift to its log2 values:
// no ratio's SD, so no M and no V, may change.
TEST(referenceStability, scalingACandidatesQuantitiesChangesNoFigure) {
    const ReferenceStability plain = referenceStability(kFive, kFiveQuantities);
    for (std::size_t j = 0; j < kFive.size(); ++j) {
        for (double shift : {3.7, -12.25}) {
            SCOPED_TRACE(kFive[j] + " shifted by " + std::to_string(shift));
            Matrix q = kFiveQuantities;
            for (double& value : q[j]) value += shift;
            expectSameFigures(referenceStability(kFive, q), plain, kTolerance);
        }
    }
}

TEST(referenceStability, sampleOrderChangesNoFigure) {
    const ReferenceStability plain = referenceStability(kFive, kFiveQuantities);
    const std::vector<std::vector<std::size_t>> orders = {
        {7, 6, 5, 4, 3, 2, 1, 0}, {3, 4, 5, 6, 7, 0, 1, 2}, {1, 0, 3, 2, 5, 4, 7, 6}};
    for (const auto& order : orders) {
        Matrix q(kFiveQuantities.size());
        for (std::size_t j = 0; j < q.size(); ++j) {
            for (std::size_t s : order) q[j].push_back(kFiveQuantities[j][s]);
        }
        expectSameFigures(referenceStability(kFive, q), plain, kTolerance);
    }
}

// ------------------------------------------------------------ ties

// X = R + a and Y = R - a (1 + e), listed R, Y, X, with a = (0.5, -0.5,
// 0.25, -0.25) and s = SD(a): V_RX = s, V_RY = (1 + e) s, V_XY = (2 + e) s,
// so M_R = (1 + e/2) s, M_X = (3 + e) s/2 and M_Y = M_X + e s/2. With e = 0
// X and Y tie exactly and X, the later, leaves; e s/2 within 1e-10 is still
// a tie; above it Y leaves.
TEST(referenceStability, ofTiedCandidatesTheLaterInInputOrderLeaves) {
    const std::vector<double> r = {1, 2, 3, 4};
    const std::vector<double> a = {0.5, -0.5, 0.25, -0.25};
    const double s = std::sqrt(0.625 / 3);
    const struct {
        double e;
        const char* excluded;
    } cases[] = {{0, "X"}, {1e-13, "X"}, {1e-9, "Y"}, {1e-6, "Y"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("e = " + std::to_string(c.e));
        Matrix q = {r, r, r};
        for (std::size_t k = 0; k < r.size(); ++k) {
            q[1][k] = r[k] - a[k] * (1 + c.e);
            q[2][k] = r[k] + a[k];
        }
        const ReferenceStability result = referenceStability({"R", "Y", "X"}, q);
        ASSERT_EQ(result.steps.size(), 2u);
        EXPECT_NEAR(result.steps[0].values[1].m - result.steps[0].values[2].m, c.e * s / 2, 1e-15);
        EXPECT_EQ(result.steps[0].excluded, c.excluded);
        const std::string kept = std::string(c.excluded) == "X" ? "Y" : "X";
        EXPECT_EQ(result.ranking, (std::vector<std::string>{"R", kept, c.excluded}));
    }
}

// Candidates that never differ from each other, or only by a constant: every
// ratio is constant, so every M and V is 0 (up to the rounding of a shifted
// value, and of a mean of equal values for V), each step a tie that the
// latest candidate loses, and 2 references are enough.
TEST(referenceStability, candidatesThatMoveTogetherHaveMZero) {
    const std::vector<double> g = {0.3, -1.1, 0.8, 2.05, -0.4};
    const struct {
        const char* what;
        std::vector<double> shifts;
        double mTolerance;
        double vTolerance;
    } cases[] = {{"equal", {0, 0, 0, 0}, 0.0, 1e-15}, {"shifted", {0, 0.1, 0.7, -1.3}, 1e-14, 1e-14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix q;
        for (double shift : c.shifts) {
            q.push_back(g);
            for (double& value : q.back()) value += shift;
        }
        const ReferenceStability r = referenceStability({"A", "B", "C", "D"}, q);
        ASSERT_EQ(r.steps.size(), 3u);
        EXPECT_EQ(r.steps[0].excluded, "D");
        EXPECT_EQ(r.steps[1].excluded, "C");
        for (const StabilityStep& step : r.steps) {
            for (const StabilityValue& value : step.values) EXPECT_NEAR(value.m, 0.0, c.mTolerance) << value.target;
        }
        EXPECT_EQ(r.ranking, (std::vector<std::string>{"A", "B", "C", "D"}));
        ASSERT_EQ(r.variations.size(), 2u);
        for (const PairwiseVariation& v : r.variations) EXPECT_NEAR(v.value, 0.0, c.vTolerance) << v.label;
        EXPECT_EQ(r.recommended, 2u);
    }
}

// ------------------------------------------------------------ too few to judge

// Two candidates: their one ratio gives both the same M, V_12 (here the SD of
// (0, 0, 0, 0.6) = 0.3, as in the worked example), nothing leaves, and there
// is no NF_3 to compare with.
TEST(referenceStability, twoCandidatesGiveTheirMButNoVariation) {
    const ReferenceStability r = referenceStability({"B", "A"}, {{1, 2, 3, 4.6}, {1, 2, 3, 4}});
    EXPECT_EQ(r.problem, "fewer than 3 candidates");
    expectSteps(r, {"B", "A"}, {{{0.3, 0.3}, ""}});
    EXPECT_EQ(r.steps[0].values[0].m, r.steps[0].values[1].m);
    EXPECT_EQ(r.ranking, (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(r.variations.empty());
    EXPECT_EQ(r.recommended, 2u);
    EXPECT_FALSE(r.noVariationBelowLimit);
    EXPECT_EQ(r.reason, "2 candidates: no pairwise variation, both are used");
}

TEST(referenceStability, fewerThanTwoSamplesGiveNoM) {
    const struct {
        const char* what;
        Matrix q;
        std::size_t samples;
        std::vector<std::size_t> leftOut;
    } cases[] = {
        {"no sample", {{}, {}, {}}, 0, {}},
        {"one sample", {{0.1}, {0.2}, {0.4}}, 1, {}},
        {"one sample with every value", {{kNaN, 0.1, 0.3}, {0.2, kNaN, 0.1}, {0.4, 0.5, 0.2}}, 1, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReferenceStability r = referenceStability({"A", "B", "C"}, c.q);
        EXPECT_EQ(r.problem, "");
        EXPECT_EQ(r.samples, c.samples);
        EXPECT_EQ(r.leftOutSamples, c.leftOut);
        ASSERT_EQ(r.steps.size(), 1u);
        ASSERT_EQ(r.steps[0].values.size(), 3u);
        for (const StabilityValue& value : r.steps[0].values) EXPECT_TRUE(std::isnan(value.m)) << value.target;
        EXPECT_EQ(r.steps[0].excluded, "");
        EXPECT_TRUE(r.ranking.empty());
        EXPECT_TRUE(r.variations.empty());
        EXPECT_EQ(r.recommended, 0u);
        EXPECT_EQ(r.reason, "fewer than 2 samples with a finite value of every candidate: no M");
    }
}

// A sample where any candidate has no finite value counts for none: the
// figures are those of the samples without it, to the last digit.
TEST(referenceStability, aSampleWithoutAFiniteValueIsLeftOut) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::size_t candidate;
        std::size_t sample;
        double value;
    } cases[] = {{0, 0, kNaN}, {2, 4, -inf}, {4, 7, inf}};
    for (const auto& c : cases) {
        SCOPED_TRACE("sample " + std::to_string(c.sample));
        Matrix with = kFiveQuantities;
        with[c.candidate][c.sample] = c.value;
        Matrix without = kFiveQuantities;
        for (auto& row : without) row.erase(row.begin() + static_cast<std::ptrdiff_t>(c.sample));
        const ReferenceStability r = referenceStability(kFive, with);
        EXPECT_EQ(r.samples, 7u);
        EXPECT_EQ(r.leftOutSamples, (std::vector<std::size_t>{c.sample}));
        expectSameFigures(r, referenceStability(kFive, without), 0.0);
    }
}

TEST(referenceStability, candidatesThatCannotBeJudgedAreAProblem) {
    const struct {
        const char* what;
        std::vector<std::string> targets;
        Matrix q;
        const char* problem;
        std::size_t steps;
    } cases[] = {
        // clang-format off
        {"no candidate", {}, {}, "fewer than 3 candidates", 0},
        {"one candidate", {"A"}, {{0.1, 0.2}}, "fewer than 3 candidates", 1},
        {"rows missing", {"A", "B", "C"}, {{0.1, 0.2}, {0.3, 0.4}}, "3 candidates but 2 rows of quantities", 0},
        {"named twice", {"A", "B", "A"}, {{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}}, "candidate 'A' is listed twice", 0},
        {"uneven rows", {"A", "B", "C"}, {{0.1, 0.2}, {0.3, 0.4}, {0.5}},
         "the rows of 'A' and 'C' differ in length: 2 and 1 samples", 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReferenceStability r = referenceStability(c.targets, c.q);
        EXPECT_EQ(r.problem, c.problem);
        ASSERT_EQ(r.steps.size(), c.steps);
        if (c.steps == 1) {
            EXPECT_TRUE(std::isnan(r.steps[0].values[0].m));
        }
        EXPECT_TRUE(r.ranking.empty());
        EXPECT_TRUE(r.variations.empty());
        EXPECT_EQ(r.recommended, 0u);
    }
}

}  // namespace
}  // namespace zentrimo
