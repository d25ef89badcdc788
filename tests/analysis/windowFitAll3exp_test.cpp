// The exponential-window scan: which windows it visits and in what order, how
// it weighs and accepts them, and how it sums them into the accumulators that
// the per-sample analysis turns into the sample's efficiency.
#include "analysis/Zentrimo.h"
#include "analyzerTestSupport.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace zentrimo::test;

const char* const kNoStartLine = "Error found when initial parameters for Exponent, 3 parameters fitting!";

// Ten readings of a rise with efficiency about 0.9 and a 1% wobble; the phase
// under test is always drawn from them.
struct ScanFixture {
    std::vector<double> x = cycles(1, 10);
    std::vector<double> y = wobblyExponential(x, 2.0, 0.05, 0.9, 0.01);

    // z holds these readings, accepts every window, and has the phase from
    // reading `start` to reading `end` with its accumulators reset.
    void phaseAcceptingEverything(Zentrimo& z, int start, int end) const {
        loadReadings(z, x, y);
        acceptEverything(z);
        z.expPhaseStart = start;
        z.expPhaseEnd = end;
        resetWindowAccumulators(z);
    }
};

// Every accumulator of the scan is the tally's; the weighted sums too, as the
// scan leaves them (the per-sample analysis divides them afterwards).
void expectAccumulatorsEqual(const Zentrimo& z, const WindowTally& t) {
    expectUnweightedSumsEqual(z, t);
    // Bit for bit: the sums are running sums in the order of the windows.
    EXPECT_EQ(z.weightedEfficiency, t.weightedEfficiency);
    EXPECT_EQ(z.weightedPValue, t.weightedPValue);
}

// --- Window counts ---------------------------------------------------------

struct CountCase {
    const char* name;
    int start;
    int end;
    int n;
    int windows;  // M! / (n! (M - n)!) with M = end - start + 1
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class windowFitAll3expCount : public testing::TestWithParam<CountCase> {};

TEST_P(windowFitAll3expCount, VisitsEveryNSubsetOnce) {
    const CountCase& c = GetParam();
    const ScanFixture f;
    Zentrimo z;
    f.phaseAcceptingEverything(z, c.start, c.end);

    EXPECT_EQ(z.windowFitAll3exp(c.n), c.windows);
    EXPECT_EQ(z.windowCount, c.windows);

    // The model is left with the last window, the top n readings of the range.
    std::vector<double> lastWindow(f.x.begin() + (c.end - c.n + 1), f.x.begin() + c.end + 1);
    EXPECT_EQ(z.expModel.X, lastWindow);
    EXPECT_EQ(z.expModel.NPT, c.n);
}

INSTANTIATE_TEST_SUITE_P(
    windowFitAll3exp, windowFitAll3expCount,
    testing::Values(CountCase{"eightChooseFour", 2, 9, 4, 70}, CountCase{"eightChooseFive", 2, 9, 5, 56},
                    CountCase{"eightChooseSix", 2, 9, 6, 28}, CountCase{"eightChooseSeven", 2, 9, 7, 8},
                    CountCase{"eightChooseEight", 2, 9, 8, 1}, CountCase{"fourPointsOneWindow", 3, 6, 4, 1},
                    CountCase{"phaseAtFirstReading", 0, 4, 4, 5}),
    [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

TEST(windowFitAll3exp, AllSizesOfEightPointsGive163Windows) {
    const ScanFixture f;
    Zentrimo z;
    f.phaseAcceptingEverything(z, 2, 9);
    int total = 0;
    for (int n = 4; n <= 8; ++n) total = z.windowFitAll3exp(n);
    // 70 + 56 + 28 + 8 + 1 = 2^8 - 1 - 8 - 28 - 56.
    EXPECT_EQ(total, 163);
    EXPECT_EQ(z.windowCount, 163);
}

TEST(windowFitAll3exp, ReturnsTheRunningTotalSinceTheReset) {
    // Five readings: n = 4 gives five windows, n = 5 one more.
    const ScanFixture f;
    Zentrimo z;
    f.phaseAcceptingEverything(z, 3, 7);
    EXPECT_EQ(z.windowFitAll3exp(4), 5);
    EXPECT_EQ(z.windowFitAll3exp(5), 6);
    EXPECT_EQ(z.windowCount, 6);
}

// --- Order and sums ----------------------------------------------------------

TEST(windowFitAll3exp, AddsWindowsInLexicographicOrder) {
    // Limits that reject about half of the windows of the wobbly curve (the
    // four-reading windows on p, the others on efficiency), so that both
    // the selection and the order show. A fresh model per window, visited in
    // lexicographic order, must give the very same bits.
    ScanFixture f;
    const Limits limits{0.001, 0.915, 1.5};
    Zentrimo z;
    loadReadings(z, f.x, f.y);
    z.maxPValue = limits.maxPValue;
    z.minEfficiency = limits.minEfficiency;
    z.maxEfficiency = limits.maxEfficiency;
    z.expPhaseStart = 2;
    z.expPhaseEnd = 9;
    resetWindowAccumulators(z);

    WindowTally expected;
    for (int n = 4; n <= 8; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const std::vector<std::vector<int>> windows = lexicographicSubsets(2, 9, n);
        tallyWindows(expected, f.x, f.y, windows, limits);
        z.windowFitAll3exp(n);
        expectAccumulatorsEqual(z, expected);
    }
    ASSERT_GT(expected.accepted, 40);
    ASSERT_LT(expected.accepted, 120);

    // The first and last windows of size 4 as they were visited.
    EXPECT_EQ(expected.windows.front(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(expected.windows[1], (std::vector<int>{2, 3, 4, 6}));
    EXPECT_EQ(expected.windows[69], (std::vector<int>{6, 7, 8, 9}));

    // The fixture shows the order: summing the same windows in reverse order
    // changes the last bits of some sum.
    WindowTally reversed;
    for (int n = 8; n >= 4; --n) {
        std::vector<std::vector<int>> windows = lexicographicSubsets(2, 9, n);
        tallyWindows(reversed, f.x, f.y, std::vector<std::vector<int>>(windows.rbegin(), windows.rend()), limits);
    }
    ASSERT_EQ(reversed.accepted, expected.accepted);
    const bool sumsDiffer = reversed.efficiencySumSq != expected.efficiencySumSq ||
                            reversed.efficiencySum != expected.efficiencySum ||
                            reversed.weightedEfficiency != expected.weightedEfficiency ||
                            reversed.pValueSum != expected.pValueSum || reversed.weightSum != expected.weightSum;
    EXPECT_TRUE(sumsDiffer);
}

// --- Weights ---------------------------------------------------------------------

struct WeightCase {
    const char* name;
    int n;
    std::vector<double> y;
    bool fullSignificance;  // p below 0.001
    double sizeFactor;      // |0.5 / (n - 6.5)|
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

std::vector<double> alternatingExponential(int n, double d) {
    std::vector<double> y;
    for (int i = 0; i < n; ++i) y.push_back(10.0 + std::pow(2.0, i + 1.0) + (i % 2 ? d : -d));
    return y;
}

class windowFitAll3expWeight : public testing::TestWithParam<WeightCase> {};

TEST_P(windowFitAll3expWeight, SingleAcceptedWindowCarriesSizeTimesSignificance) {
    const WeightCase& c = GetParam();
    const std::vector<double> x = cycles(1, c.n);
    Zentrimo z;
    loadReadings(z, x, c.y);
    z.expPhaseStart = 0;
    z.expPhaseEnd = c.n - 1;
    resetWindowAccumulators(z);
    ASSERT_EQ(z.windowFitAll3exp(c.n), 1);

    const double p = z.expModel.pValueF;
    const double E = z.expModel.A[2] - 1.0;
    if (c.fullSignificance) {
        ASSERT_LT(p, 0.001);
    } else {
        ASSERT_GT(p, 0.001);
        ASSERT_LT(p, 0.05);
    }
    // Full significance below p = 0.001, then 0.001 / p.
    const double w = c.sizeFactor * (c.fullSignificance ? 1.0 : 0.001 / p);
    EXPECT_DOUBLE_EQ(z.weightSum, w);
    EXPECT_DOUBLE_EQ(z.weightSumSq, w * w);
    EXPECT_DOUBLE_EQ(z.weightedPValue, w * p);
    EXPECT_DOUBLE_EQ(z.weightedEfficiency, w * E);
    EXPECT_EQ(z.pValueSum, p);
    EXPECT_EQ(z.pValueSumSq, p * p);
    EXPECT_EQ(z.efficiencySum, E);
    EXPECT_EQ(z.efficiencySumSq, E * E);
    EXPECT_EQ(z.minEffFound, E);
    EXPECT_EQ(z.maxEffFound, E);
}

INSTANTIATE_TEST_SUITE_P(
    windowFitAll3exp, windowFitAll3expWeight,
    testing::Values(
        // Six clean readings: p far below 0.001, size factor 1, weight 1.0.
        WeightCase{"sixPointsFullWeight", 6, wobblyExponential(cycles(1, 6), 2.0, 0.05, 0.9, 0.001), true, 1.0},
        // Four readings with a 0.3% wobble: p about 0.0017, weight 0.2 * 0.001 / p (0.1 at p = 0.002).
        WeightCase{"fourPointsReducedWeight", 4, wobblyExponential(cycles(1, 4), 2.0, 0.05, 0.9, 0.003), false, 0.2},
        // Eight readings with an alternating error of 43: p about 0.0101,
        // weight (1/3) * 0.001 / p (1/30 at p = 0.01).
        WeightCase{"eightPointsReducedWeight", 8, alternatingExponential(8, 43.0), false, 1.0 / 3.0},
        // Five readings: size factor 1/3.
        WeightCase{"fivePointsFullSignificance", 5, wobblyExponential(cycles(1, 5), 2.0, 0.05, 0.9, 0.0), true,
                   1.0 / 3.0},
        // Seven readings: size factor 1, like six.
        WeightCase{"sevenPointsFullSignificance", 7, wobblyExponential(cycles(1, 7), 2.0, 0.05, 0.9, 0.01), true, 1.0}),
    [](const testing::TestParamInfo<WeightCase>& info) { return info.param.name; });

// --- Acceptance limits -------------------------------------------------------------

enum class Bound { pAtMax, pJustBelowMax, eAtMin, eJustBelowMin, eAtMax, eJustAboveMax };

struct LimitCase {
    const char* name;
    Bound bound;
    bool accepted;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class windowFitAll3expLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(windowFitAll3expLimit, PIsStrictEfficiencyBoundsAreInclusive) {
    const LimitCase& c = GetParam();
    const std::vector<double> x = cycles(1, 4);
    const std::vector<double> y = wobblyExponential(x, 2.0, 0.05, 0.9, 0.003);

    // The window's own p and E, from a fit of the same four readings.
    fit3exp probe;
    probe.setNPT(4);
    probe.setData(x, y);
    probe.initialParameters();
    probe.fit();
    const double p = probe.pValueF;
    const double E = probe.A[2] - 1.0;
    ASSERT_GT(p, 0.0);
    ASSERT_GT(E, 0.0);

    Zentrimo z;
    loadReadings(z, x, y);
    z.maxPValue = 1.0;
    z.minEfficiency = -10.0;
    z.maxEfficiency = 10.0;
    const double inf = std::numeric_limits<double>::infinity();
    switch (c.bound) {
        case Bound::pAtMax: z.maxPValue = p; break;
        case Bound::pJustBelowMax: z.maxPValue = std::nextafter(p, inf); break;
        case Bound::eAtMin: z.minEfficiency = E; break;
        case Bound::eJustBelowMin: z.minEfficiency = std::nextafter(E, inf); break;
        case Bound::eAtMax: z.maxEfficiency = E; break;
        case Bound::eJustAboveMax: z.maxEfficiency = std::nextafter(E, -inf); break;
    }
    z.expPhaseStart = 0;
    z.expPhaseEnd = 3;
    resetWindowAccumulators(z);
    EXPECT_EQ(z.windowFitAll3exp(4), c.accepted ? 1 : 0);
    // A rejected window leaves every accumulator at its reset value.
    if (!c.accepted) {
        EXPECT_EQ(z.weightSum, 0.0);
        EXPECT_EQ(z.efficiencySum, 0.0);
        EXPECT_EQ(z.maxEffFound, 0.0);
        EXPECT_EQ(z.minEffFound, inf);
    }
}

INSTANTIATE_TEST_SUITE_P(windowFitAll3exp, windowFitAll3expLimit,
                         testing::Values(LimitCase{"pEqualToMaxPValueRejected", Bound::pAtMax, false},
                                         LimitCase{"pJustBelowMaxPValueAccepted", Bound::pJustBelowMax, true},
                                         LimitCase{"efficiencyEqualToMinAccepted", Bound::eAtMin, true},
                                         LimitCase{"efficiencyJustBelowMinRejected", Bound::eJustBelowMin, false},
                                         LimitCase{"efficiencyEqualToMaxAccepted", Bound::eAtMax, true},
                                         LimitCase{"efficiencyJustAboveMaxRejected", Bound::eJustAboveMax, false}),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST(windowFitAll3exp, WindowStoppedAtIterationLimitIsJudgedLikeAConvergedOne) {
    const std::vector<double> x = cycles(1, 4);
    const std::vector<double> y = wobblyExponential(x, 2.0, 0.05, 0.9, 0.003);
    Zentrimo z;
    loadReadings(z, x, y);
    acceptEverything(z);
    // Four unchanged steps are needed to converge; two steps cannot give them.
    z.expModel.maxIteration = 2.0;
    z.expPhaseStart = 0;
    z.expPhaseEnd = 3;
    resetWindowAccumulators(z);
    EXPECT_EQ(z.windowFitAll3exp(4), 1);
    EXPECT_EQ(z.errorCode, 21);
    EXPECT_EQ(z.expModel.errorCode, 21);

    WindowTally expected;
    tallyWindows(expected, x, y, lexicographicSubsets(0, 3, 4), Limits{1.0, -1e300, 1e300}, 2.0);
    expectAccumulatorsEqual(z, expected);
}

TEST(windowFitAll3exp, FourIdenticalReadingsAreSkippedAndTheScanGoesOn) {
    // Readings 0 to 3 all read 9: the first window has no reading above its
    // minimum and cannot start. Every later window holds the 1 at index 4 and
    // starts, so exactly one refusal is reported.
    const std::vector<double> x = cycles(1, 5);
    const std::vector<double> y = {9.0, 9.0, 9.0, 9.0, 1.0};
    Zentrimo z;
    loadReadings(z, x, y);
    acceptEverything(z);
    z.expPhaseStart = 0;
    z.expPhaseEnd = 4;
    resetWindowAccumulators(z);

    const zentrimo::test::AnalyzerStreams streams(z);
    z.windowFitAll3exp(4);
    const std::string err = streams.errors();
    EXPECT_EQ(zentrimo::test::countLines(err, kNoStartLine), 1);
    EXPECT_EQ(err.rfind(std::string(kNoStartLine) + "\n", 0), 0u) << "the refusal comes first: " << err;

    WindowTally expected;
    tallyWindows(expected, x, y, lexicographicSubsets(0, 4, 4), Limits{1.0, -1e300, 1e300});
    EXPECT_EQ(expected.noStart, 1);
    EXPECT_EQ(expected.fitted, 4);
    expectAccumulatorsEqual(z, expected);
    // The model holds the last window (1, 2, 3, 4), so the scan went past the refusal.
    EXPECT_EQ(z.expModel.X, (std::vector<double>{2, 3, 4, 5}));
    EXPECT_EQ(z.expModel.Y, (std::vector<double>{9, 9, 9, 1}));
}

TEST(windowFitAll3exp, OnlyNegativeEfficienciesLeaveMaxEffFoundAtZero) {
    // A decay y = 1 + 100 * 0.5^x: every window has E close to -0.5.
    const std::vector<double> x = cycles(1, 6);
    std::vector<double> y;
    for (double c : x) y.push_back(1.0 + 100.0 * std::pow(0.5, c));
    Zentrimo z;
    loadReadings(z, x, y);
    z.minEfficiency = -1.0;
    z.expPhaseStart = 0;
    z.expPhaseEnd = 5;
    resetWindowAccumulators(z);
    for (int n = 4; n <= 6; ++n) z.windowFitAll3exp(n);

    ASSERT_GT(z.windowCount, 0);
    EXPECT_EQ(z.maxEffFound, 0.0);
    EXPECT_NEAR(z.minEffFound, -0.5, 1e-6);
    EXPECT_LT(z.efficiencySum, 0.0);
}

}  // namespace
