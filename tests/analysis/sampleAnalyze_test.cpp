// The per-sample analysis of a fitted logistic curve. Each case sets the
// logistic parameters by hand instead of fitting, so that CP(SPE) and CP(SDM)
// fall exactly where the case needs them among the readings.
//
// The curve of every case is y = 0.2 + 1 / (1 + (x / 25)^-8) unless a case
// says otherwise. For the slope -8 the second-derivative maximum lies at
// 25 * ((sqrt(3 * 64 * 63) + 126) / 42)^(-1/8) = 25 * 0.80593 = 20.148 cycles and
// the first-derivative maximum at 25 * (9 / 7)^(-1/8) = 25 * 0.96907 = 24.23 cycles.
// The noise SigA[0] is chosen so that the curve reaches A[0] + SigA[0] at the
// wanted CP(SPE): SigA[0] = A[1] / (1 + (CP(SPE) / A[2])^A[3]).
#include "analysis/Zentrimo.h"
#include "analyzerTestSupport.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zentrimo::test;

const std::vector<double> kCurve = {0.2, 1.0, 25.0, -8.0};
const char* const kName = "Actin_Skin_1";
const char* const kNoPhaseLine = "Error found! No Exponential phase found!\n";
const char* const kNoWindowLine = "Error found! No Exponential window found!\n";
const char* const kNoPhaseMessage = "Sample#3:Actin_Skin_1, Exponential phase fit failed!\n";
const char* const kNoWindowMessage = "Sample#3:Actin_Skin_1, No Exponential window found!\n";

double logistic(const std::vector<double>& a, double x) { return a[0] + a[1] / (1.0 + std::pow(x / a[2], a[3])); }

double noiseForSpe(const std::vector<double>& a, double cpSpe) { return a[1] / (1.0 + std::pow(cpSpe / a[2], a[3])); }

// Readings on the curve itself, optionally with a small wobble.
std::vector<double> readingsOn(const std::vector<double>& a, const std::vector<double>& x, double wobble = 0.0) {
    std::vector<double> y;
    for (std::size_t i = 0; i < x.size(); ++i) {
        y.push_back(logistic(a, x[i]) * (1.0 + wobble * std::sin(7.0 * static_cast<double>(i) + 1.0)));
    }
    return y;
}

// An analyzer holding the given logistic "fit" of sample 3, Actin_Skin_1.
void prepare(Zentrimo& z, const std::vector<double>& a, double sigA0, const std::vector<double>& x,
             const std::vector<double>& y) {
    z.setNPT(static_cast<int>(x.size()));
    z.setData(x, y);
    z.A = a;
    z.SigA = {sigA0, 0.01, 0.01, 0.01};
    z.errorCode = 0;
    z.sampleNames = {"Cycle", "Gapdh_Skin_1", "Gapdh_Skin_2", kName};
    z.sampleIndex = 3;
    z.maxExpPhaseSize = 8.0;
}

void prepareOnCurve(Zentrimo& z, double cpSpe, const std::vector<double>& x) {
    prepare(z, kCurve, noiseForSpe(kCurve, cpSpe), x, readingsOn(kCurve, x));
}

struct Outcome {
    int result;
    std::string out;
    std::string err;
};

Outcome analyze(Zentrimo& z) {
    const zentrimo::test::AnalyzerStreams streams(z);
    Outcome run;
    run.result = z.sampleAnalyze();
    run.err = streams.errors();
    run.out = streams.diagnostics();
    return run;
}

// Subsets of 4 to maxSize readings drawn from range readings.
int windowsOf(int range, int maxSize) {
    int total = 0;
    for (int n = 4; n <= maxSize; ++n) {
        double c = 1.0;
        for (int k = 0; k < n; ++k) c = c * (range - k) / (k + 1);
        total += static_cast<int>(std::lround(c));
    }
    return total;
}

TEST(sampleAnalyze, CurveConstantsAsDerivedInTheHeader) {
    Zentrimo z;
    prepareOnCurve(z, 13.2, cycles(1, 40));
    double ySdm = 0.0;
    double yFdm = 0.0;
    EXPECT_NEAR(z.getX_SDM(&ySdm), 20.148, 1e-3);
    EXPECT_NEAR(z.getX_FDM(&yFdm), 24.23, 1e-2);
    EXPECT_NEAR(z.solveFuncs(kCurve[0] + z.SigA[0]), 13.2, 1e-9);
}

// --- Phase location and cap -------------------------------------------------

struct PhaseCase {
    const char* name;
    double cpSpe;  // CP(SDM) is 20.148, so the upper end is cycle 20 (index 19)
    double cap;    // maxExpPhaseSize
    int start;     // expected expPhaseStart
    int end;       // expected expPhaseEnd
    int points;    // expected expPhasePoints
    int possible;  // expected possibleWindows
    int result;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

class sampleAnalyzePhase : public testing::TestWithParam<PhaseCase> {};

TEST_P(sampleAnalyzePhase, LocatesAndCapsTheExponentialPhase) {
    const PhaseCase& c = GetParam();
    Zentrimo z;
    prepareOnCurve(z, c.cpSpe, cycles(1, 40));
    acceptEverything(z);
    z.maxExpPhaseSize = c.cap;
    const Outcome run = analyze(z);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(z.errorCode, c.result);
    EXPECT_EQ(z.expPhaseStart, c.start);
    EXPECT_EQ(z.expPhaseEnd, c.end);
    EXPECT_EQ(z.expPhasePoints, c.points);
    EXPECT_EQ(z.possibleWindows, c.possible);
    // Every window of 4 to expPhasePoints readings drawn from the index range
    // is fitted and, with limits that accept everything, counted.
    EXPECT_EQ(z.windowCount, c.points >= 4 ? windowsOf(c.end - c.start + 1, c.points) : 0);
}

INSTANTIATE_TEST_SUITE_P(sampleAnalyze, sampleAnalyzePhase,
                         testing::Values(
                             // CP(SPE) 13.2: readings 13 to 20, indices 12 to 19.
                             PhaseCase{"eightPointsUncut", 13.2, 8.0, 12, 19, 8, 163, 0},
                             // 9 readings: one surplus reading, dropped at the lower end.
                             PhaseCase{"nineCutAtLowerEnd", 12.2, 8.0, 12, 19, 8, 163, 0},
                             // 10 readings: excess 2, lower end up by 2, upper end stays.
                             PhaseCase{"tenCutAtLowerEndByTwo", 11.2, 8.0, 12, 19, 8, 163, 0},
                             // 11 readings: excess 3, upper end down by 1, lower end up by 2.
                             PhaseCase{"elevenCutAtBothEnds", 10.2, 8.0, 11, 18, 8, 163, 0},
                             // 12 readings: excess 4, upper end down by 1, lower end up by 3.
                             PhaseCase{"twelveCutAtBothEnds", 9.2, 8.0, 11, 18, 8, 163, 0},
                             // Cap 8.5 on 12 readings: excess 3, so the range keeps 9 readings
                             // (indices 10 to 18) while windows go up to 8 readings: 381 of them.
                             PhaseCase{"fractionalCapKeepsNineReadings", 9.2, 8.5, 10, 18, 8, 163, 0},
                             // Cap 10 on 12 readings: excess 2; 2^10 - 1 - 10 - 45 - 120 = 848.
                             PhaseCase{"capTen", 9.2, 10.0, 10, 19, 10, 848, 0},
                             // Cap 3 on 8 readings: excess 5, upper end down by 1, lower end up by
                             // 4; three readings leave nothing to fit.
                             PhaseCase{"capThreeFitsNothing", 13.2, 3.0, 16, 18, 3, 0, 10002},
                             // Exactly four readings (17 to 20): one window.
                             PhaseCase{"fourPointsOneWindow", 17.2, 8.0, 16, 19, 4, 1, 0}),
                         [](const testing::TestParamInfo<PhaseCase>& info) { return info.param.name; });

TEST(sampleAnalyze, LowerEndIsFirstReadingWhenNoEarlierReadingLiesBelowCpSpe) {
    // Readings start at cycle 16, after CP(SPE) 13.2: the phase runs from the
    // first reading (index 0) to cycle 20 (index 4).
    Zentrimo z;
    prepareOnCurve(z, 13.2, cycles(16, 25));
    acceptEverything(z);
    z.expPhaseStart = 3;  // left over from an earlier sample
    const Outcome run = analyze(z);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(z.expPhaseStart, 0);
    EXPECT_EQ(z.expPhaseEnd, 4);
    EXPECT_EQ(z.expPhasePoints, 5);
}

TEST(sampleAnalyze, SdmEqualToLastReadingMakesTheLastReadingTheUpperEnd) {
    Zentrimo z;
    std::vector<double> x = cycles(1, 19);
    prepareOnCurve(z, 13.2, x);
    double ySdm = 0.0;
    const double cpSdm = z.getX_SDM(&ySdm);
    x.push_back(cpSdm);
    prepareOnCurve(z, 13.2, x);
    acceptEverything(z);
    const Outcome run = analyze(z);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(z.CP_SDM, x.back());
    EXPECT_EQ(z.expPhaseEnd, 19);
    EXPECT_EQ(z.expPhaseStart, 12);
}

// --- Nearest reading and ties --------------------------------------------------

struct NearestCase {
    const char* name;
    double below;  // distance of the reading below the crossing
    double above;  // distance of the reading above it
    bool laterWins;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const NearestCase& c, std::ostream* os) { *os << c.name; }

const NearestCase kNearestCases[] = {
    {"equalDistancesTakeTheLaterReading", 0.5, 0.5, true},
    {"nearerLowerReading", 0.4, 0.6, false},
    {"nearerUpperReading", 0.6, 0.4, true},
    {"readingExactlyAtTheCrossing", 1.0, 0.0, true},
};

// Cycles 1 to `lastBefore`, the case's two readings around `crossing`, then
// `firstAfter` to 40.
std::vector<double> readingsAround(double crossing, const NearestCase& c, int lastBefore, double firstAfter) {
    std::vector<double> x = cycles(1, lastBefore);
    x.push_back(crossing - c.below);
    x.push_back(crossing + c.above);
    for (double cycle = firstAfter; cycle <= 40; ++cycle) x.push_back(cycle);
    return x;
}

class sampleAnalyzeNearest : public testing::TestWithParam<NearestCase> {};

TEST_P(sampleAnalyzeNearest, UpperEndIsTheReadingNearestCpSdm) {
    const NearestCase& c = GetParam();
    Zentrimo z;
    prepareOnCurve(z, 13.2, cycles(1, 40));
    double ySdm = 0.0;
    const double cpSdm = z.getX_SDM(&ySdm);
    // Cycles 1 to 18 (indices 0 to 17), the two readings around CP(SDM)
    // (indices 18 and 19), then 22 to 40.
    const std::vector<double> x = readingsAround(cpSdm, c, 18, 22);
    ASSERT_EQ(cpSdm - x[18] == x[19] - cpSdm, c.below == c.above);
    prepareOnCurve(z, 13.2, x);
    acceptEverything(z);
    const Outcome run = analyze(z);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(z.expPhaseEnd, c.laterWins ? 19 : 18);
    EXPECT_EQ(z.expPhaseStart, 12);
}

TEST_P(sampleAnalyzeNearest, LowerEndIsTheReadingNearestCpSpe) {
    const NearestCase& c = GetParam();
    Zentrimo z;
    prepareOnCurve(z, 13.0, cycles(1, 40));
    const double cpSpe = z.solveFuncs(kCurve[0] + z.SigA[0]);
    // Cycles 1 to 11 (indices 0 to 10), the two readings around CP(SPE)
    // (indices 11 and 12), then 15 to 40; cycle 20 (index 18) is the upper end.
    const std::vector<double> x = readingsAround(cpSpe, c, 11, 15);
    ASSERT_EQ(cpSpe - x[11] == x[12] - cpSpe, c.below == c.above);
    prepareOnCurve(z, 13.0, x);
    ASSERT_EQ(z.solveFuncs(kCurve[0] + z.SigA[0]), cpSpe);
    acceptEverything(z);
    const Outcome run = analyze(z);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(z.CP_SPE, cpSpe);
    EXPECT_EQ(z.expPhaseStart, c.laterWins ? 12 : 11);
    EXPECT_EQ(z.expPhaseEnd, 18);
}

INSTANTIATE_TEST_SUITE_P(sampleAnalyze, sampleAnalyzeNearest, testing::ValuesIn(kNearestCases),
                         [](const testing::TestParamInfo<NearestCase>& info) { return info.param.name; });

// --- Failure exits -----------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::vector<double> a;
    double sigA0;
    std::vector<double> x;
    int entryCode;  // errorCode when the analysis starts
    double maxPValue;
    int result;
    std::string modelLines;  // lines of the logistic evaluations before the analyzer's own
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class sampleAnalyzeFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(sampleAnalyzeFailure, RecordsOneMessageAndOneLineAndPrintsNoDiagnostics) {
    const FailureCase& c = GetParam();
    Zentrimo z;
    prepare(z, c.a, c.sigA0, c.x, readingsOn(c.a, c.x));
    z.errorCode = c.entryCode;
    z.maxPValue = c.maxPValue;
    z.errorMessages = {"Sample#1:Gapdh_Skin_1, No Exponential window found!\n"};
    const Outcome run = analyze(z);

    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(z.errorCode, c.result);
    const bool noPhase = c.result == 10003;
    ASSERT_EQ(z.errorMessages.size(), 2u);
    EXPECT_EQ(z.errorMessages[1], noPhase ? kNoPhaseMessage : kNoWindowMessage);
    EXPECT_EQ(run.err, c.modelLines + (noPhase ? kNoPhaseLine : kNoWindowLine));
    EXPECT_EQ(run.out, "");
}

const double kSpe13 = noiseForSpe(kCurve, 13.2);

INSTANTIATE_TEST_SUITE_P(
    sampleAnalyze, sampleAnalyzeFailure,
    testing::Values(
        // The last reading, cycle 20, lies before CP(SDM) 20.148.
        FailureCase{"sdmBeyondLastReading", kCurve, kSpe13, cycles(1, 20), 0, 0.05, 10003, ""},
        // A negative inflection cycle mirrors the curve: CP(SDM) is -20.148.
        // The noise 1e-320 makes A[1] / noise overflow, so CP(SPE) is
        // -25 * 0 = -0, which passes the CP(SPE) test.
        FailureCase{"sdmBelowZero", {0.0, 1.0, -25.0, -8.0}, 1e-320, cycles(1, 40), 0, 0.05, 10003, ""},
        // Slope -2: (b + 1)(b + 2) = 0, the second-derivative maximum fails with -44.
        // clang-format off
        FailureCase{"sdmDividesByZero", {0.2, 1.0, 25.0, -2.0}, noiseForSpe({0.2, 1.0, 25.0, -2.0}, 5.0),
                    cycles(1, 40), 0, 0.05, 10003,
                    "Error found! Divided by Zero during solving X_SDM for Logistic, 4 parameters euqation!\n"},
        // Slope -1.5: the base of the power is negative, -45.
        FailureCase{"sdmUnsolvable", {0.2, 1.0, 25.0, -1.5}, noiseForSpe({0.2, 1.0, 25.0, -1.5}, 5.0),
                    cycles(1, 40), 0, 0.05, 10003,
                    "Error found! Unsolvable X_SDM for Logistic, 4 parameters euqation!\n"},
        // CP(SPE) 18.2: readings 18 to 20, three points.
        FailureCase{"phaseOfThreePoints", kCurve, noiseForSpe(kCurve, 18.2), cycles(1, 40), 0, 0.05, 10003, ""},
        // Only the first reading (cycle 20) lies below CP(SDM).
        FailureCase{"onlyFirstReadingBelowSdm", kCurve, kSpe13,
                    {20.0, 20.5, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}, 0, 0.05, 10003, ""},
        // A failure code left by the plate driver's own evaluations.
        FailureCase{"negativeCodeOnEntry", kCurve, kSpe13, cycles(1, 40), -45, 0.05, 10003, ""},
        // No p-value lies below 0.
        FailureCase{"noWindowAccepted", kCurve, kSpe13, cycles(1, 40), 0, 0.0, 10002, ""}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });
// clang-format on

TEST(sampleAnalyze, NegativeCodeOnEntryBecomesCpSpe) {
    Zentrimo z;
    prepareOnCurve(z, 13.2, cycles(1, 40));
    z.errorCode = -47;
    const Outcome run = analyze(z);
    EXPECT_EQ(run.result, 10003);
    EXPECT_EQ(z.CP_SPE, -47.0);
}

TEST(sampleAnalyze, SampleWithoutAcceptedWindowKeepsItsThresholdAndCt) {
    Zentrimo z;
    prepareOnCurve(z, 13.2, cycles(1, 40));
    z.maxPValue = 0.0;
    const Outcome run = analyze(z);
    ASSERT_EQ(run.result, 10002);
    EXPECT_EQ(z.windowCount, 0);
    EXPECT_NEAR(z.CP_SPE, 13.2, 1e-9);
    EXPECT_NEAR(z.CP_SDM, 20.148, 1e-3);
    // Midway between the noise level and the curve at CP(SDM).
    const double noiseLevel = kCurve[0] + z.SigA[0];
    EXPECT_DOUBLE_EQ(z.Y_SDM, logistic(kCurve, z.CP_SDM));
    EXPECT_DOUBLE_EQ(z.dynamicThreshold, (noiseLevel + z.Y_SDM) * 0.5);
    EXPECT_NEAR(logistic(kCurve, z.CT), z.dynamicThreshold, 1e-12);
    EXPECT_GT(z.CT, z.CP_SPE);
    EXPECT_LT(z.CT, z.CP_SDM);
}

// --- Success -------------------------------------------------------------------------

TEST(sampleAnalyze, SuccessPrintsTheSixteenDiagnosticLines) {
    Zentrimo z;
    const std::vector<double> x = cycles(1, 40);
    prepare(z, kCurve, kSpe13, x, readingsOn(kCurve, x, 0.01));
    const Outcome run = analyze(z);
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(z.errorCode, 0);
    EXPECT_TRUE(z.errorMessages.empty());
    EXPECT_EQ(run.err, "");
    ASSERT_GT(z.windowCount, 1);

    // The default format of an output stream: 6 significant digits.
    std::ostringstream expected;
    expected << "Noise (SPE): " << z.SigA[0] << "\n"
             << "SDM: " << z.Y_SDM << "\n"
             << "CP_SPE: " << z.CP_SPE << "\n"
             << "CP_SDM: " << z.CP_SDM << "\n"
             << "Start cycle number: " << z.expPhaseStart + 1 << "\n"
             << "End cycle number: " << z.expPhaseEnd + 1 << "\n"
             << "Points for regression: " << z.expPhasePoints << "\n"
             << "Number of regression windows: " << z.windowCount << "\n"
             << "Weighted averaged efficiency: " << z.weightedEfficiency << "\n"
             << "Stderr of efficiency: " << z.weightedEfficiencyStderr << "\n"
             << "Weighted averaged P-value: " << z.weightedPValue << "\n"
             << "Stderr of P-value: " << z.weightedPValueStderr << "\n"
             << "Dynamic threshold: " << z.dynamicThreshold << "\n"
             << "Min Eff found: " << z.minEffFound << "\n"
             << "Max Eff found: " << z.maxEffFound << "\n"
             << "CT:" << z.CT << "\n";
    EXPECT_EQ(run.out, expected.str());

    // Start and end are 1-based reading numbers: cycles 13 to 20 here.
    EXPECT_NE(run.out.find("Start cycle number: 13\nEnd cycle number: 20\nPoints for regression: 8\n"),
              std::string::npos)
        << run.out;
    // CP(SPE) 13.2 printed with 6 significant digits.
    EXPECT_NE(run.out.find("\nCP_SPE: 13.2\nCP_SDM: 20.148"), std::string::npos) << run.out;
}

TEST(sampleAnalyze, AveragesFollowFromTheWindowSums) {
    Zentrimo z;
    const std::vector<double> x = cycles(1, 40);
    const std::vector<double> y = readingsOn(kCurve, x, 0.01);
    prepare(z, kCurve, kSpe13, x, y);
    // Left over from an earlier sample: the analysis starts its sums afresh.
    z.windowCount = 50;
    z.weightedEfficiency = z.efficiencySum = z.efficiencySumSq = 7.0;
    z.weightedPValue = z.pValueSum = z.pValueSumSq = 7.0;
    z.weightSum = z.weightSumSq = 7.0;
    z.minEffFound = -7.0;
    z.maxEffFound = 7.0;
    const Outcome run = analyze(z);
    ASSERT_EQ(run.result, 0);

    // The same windows, fitted afresh in the analysis order.
    const WindowTally t = tallyPhase(x, y, z.expPhaseStart, z.expPhaseEnd, z.expPhasePoints, Limits{});
    ASSERT_GT(t.accepted, 1);
    expectUnweightedSumsEqual(z, t);

    // Weighted means, and standard errors computed in the documented form.
    const double k = t.accepted;
    const double W = t.weightSum;
    const double f = (t.weightSumSq / k) / (k - 1);
    EXPECT_EQ(z.weightedEfficiency, t.weightedEfficiency / W);
    EXPECT_EQ(z.weightedPValue, t.weightedPValue / W);
    EXPECT_EQ(z.weightedEfficiencyStderr,
              std::sqrt((t.efficiencySumSq * k - t.efficiencySum * t.efficiencySum) * f) / W);
    EXPECT_EQ(z.weightedPValueStderr, std::sqrt((t.pValueSumSq * k - t.pValueSum * t.pValueSum) * f) / W);

    // The same quantity read another way: sample standard deviation of the
    // accepted efficiencies times sqrt(sum w^2) / sum w.
    const double mean = t.efficiencySum / k;
    const double sampleVariance = (t.efficiencySumSq - k * mean * mean) / (k - 1);
    EXPECT_NEAR(z.weightedEfficiencyStderr, std::sqrt(sampleVariance) * std::sqrt(t.weightSumSq) / W,
                1e-6 * z.weightedEfficiencyStderr);
    EXPECT_GE(z.weightedEfficiency, z.minEffFound);
    EXPECT_LE(z.weightedEfficiency, z.maxEffFound);
}

TEST(sampleAnalyze, MaxEffFoundStartsAtZeroForEverySample) {
    // A steeper, earlier logistic, y = 0.2 + 1 / (1 + (x / 5)^-8): CP(SDM) is
    // 5 * 0.80593 = 4.03 and, with CP(SPE) 1.2 and readings every half cycle,
    // the phase holds the readings at 1.0 to 4.0. The readings themselves
    // decay, y = 1 + 100 * 0.5^x, and only negative efficiencies are accepted.
    const std::vector<double> a = {0.2, 1.0, 5.0, -8.0};
    std::vector<double> x;
    std::vector<double> y;
    for (int i = 1; i <= 40; ++i) {
        x.push_back(0.5 * i);
        y.push_back(1.0 + 100.0 * std::pow(0.5, x.back()));
    }
    Zentrimo z;
    prepare(z, a, noiseForSpe(a, 1.2), x, y);
    z.minEfficiency = -1.0;
    z.maxEfficiency = -0.1;
    z.maxEffFound = 0.9;  // left over from an earlier sample
    z.minEffFound = -0.9;
    const Outcome run = analyze(z);
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(z.expPhaseStart, 1);
    EXPECT_EQ(z.expPhaseEnd, 7);
    ASSERT_GT(z.windowCount, 0);
    EXPECT_EQ(z.maxEffFound, 0.0);
    EXPECT_NEAR(z.minEffFound, -0.5, 1e-6);
    EXPECT_LT(z.weightedEfficiency, 0.0);
    EXPECT_NE(run.out.find("\nMax Eff found: 0\n"), std::string::npos) << run.out;
}

TEST(sampleAnalyze, SingleAcceptedWindowHasZeroStandardErrors) {
    // Four readings (cycles 17 to 20): one window.
    Zentrimo z;
    prepareOnCurve(z, 17.2, cycles(1, 40));
    acceptEverything(z);
    const Outcome run = analyze(z);
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(z.windowCount, 1);
    EXPECT_EQ(z.weightedEfficiencyStderr, 0.0);
    EXPECT_EQ(z.weightedPValueStderr, 0.0);
    // The one window is the model's last fit.
    EXPECT_DOUBLE_EQ(z.weightedEfficiency, z.expModel.A[2] - 1.0);
    EXPECT_DOUBLE_EQ(z.weightedPValue, z.expModel.pValueF);
    EXPECT_EQ(z.minEffFound, z.maxEffFound);
    EXPECT_NE(run.out.find("Stderr of efficiency: 0\n"), std::string::npos) << run.out;
}

}  // namespace
