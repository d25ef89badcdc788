// Whole curves through the logistic fit and the per-sample analysis: curves
// that cannot be analysed must end in a recorded failure, and a real curve
// must give a plausible efficiency and CT.
#include "analysis/Zentrimo.h"
#include "base/numberText.h"
#include "support/files.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCycles = 40;

// The name serves as the sample name, the expected message prefix and the instance name in the
// test listing.
struct BadCurve {
    const char* name;
    std::function<double(int cycle)> reading;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadCurve& c, std::ostream* os) { *os << c.name; }

// A fixed linear congruential sequence in [0, 1): the same noise on every machine.
double noiseAt(int cycle) {
    // The state restarts from the same seed on every call and is stepped cycle + 1 times, so a
    // reading depends only on its cycle. The shift keeps 53 bits, and the divisor scales them into
    // [0, 1).
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int i = 0; i <= cycle; ++i) state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
}

class analyzerBadCurves : public testing::TestWithParam<BadCurve> {};

// The fit may fail on its own with a negative code, and then no message may be recorded. Otherwise
// the analysis must end in 10002 or 10003, with exactly one message for sample 1, the matching
// last line on the error stream, and empty diagnostics.
TEST_P(analyzerBadCurves, EndsInARecordedFailure) {
    const BadCurve& c = GetParam();
    Zentrimo z;
    z.maxExpPhaseSize = 8.0;
    // Column 0 is the cycle column, so sampleIndex 1 selects this curve, and every message starts
    // with Sample#1.
    z.sampleNames = {"Cycle", c.name};
    z.sampleIndex = 1;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        z.sampleX.push_back(cycle);
        z.sampleY.push_back(c.reading(cycle));
    }

    const zentrimo::test::AnalyzerStreams streams(z);
    z.sampleFit();
    const int fitCode = z.errorCode;
    int result = fitCode;
    // sampleAnalyze runs only after a fit with a non-negative code; otherwise the fit code stands
    // as the result.
    if (fitCode >= 0) result = z.sampleAnalyze();
    const std::string err = streams.errors();
    const std::string out = streams.diagnostics();

    SCOPED_TRACE("fit " + std::to_string(fitCode) + ", analysis " + std::to_string(result));
    if (fitCode < 0) {
        EXPECT_TRUE(z.errorMessages.empty());
        return;
    }
    // 10003 goes with the phase-fit failure texts and 10002 with the missing-window texts, and the
    // same code must be left in errorCode.
    ASSERT_TRUE(result == 10002 || result == 10003);
    EXPECT_EQ(z.errorCode, result);
    ASSERT_EQ(z.errorMessages.size(), 1u);
    const std::string prefix = std::string("Sample#1:") + c.name;
    EXPECT_EQ(z.errorMessages[0],
              prefix + (result == 10003 ? ", Exponential phase fit failed!\n" : ", No Exponential window found!\n"));
    const std::string line =
        result == 10003 ? "Error found! No Exponential phase found!\n" : "Error found! No Exponential window found!\n";
    // This guard keeps the substr below in range; the expected line must be the very last text on
    // the error stream.
    ASSERT_GE(err.size(), line.size());
    EXPECT_EQ(err.substr(err.size() - line.size()), line);
    EXPECT_EQ(out, "");
}

// Falling example: at cycle 1 the power is huge, so the reading is about 1.2. At cycle 20 it is
// 1.2 - 0.5 = 0.7, and at cycle 40 it is 1.2 - 1/(1 + 1/256), about 0.204. The last argument names
// each instance after its curve.
INSTANTIATE_TEST_SUITE_P(
    analyzerBadCurves, analyzerBadCurves,
    testing::Values(BadCurve{"flat", [](int) { return 0.5; }},
                    BadCurve{"falling", [](int cycle) { return 1.2 - 1.0 / (1.0 + std::pow(cycle / 20.0, -8.0)); }},
                    BadCurve{"noise", [](int cycle) { return 0.2 + 0.01 * noiseAt(cycle); }},
                    BadCurve{"spike", [](int cycle) { return cycle == 17 ? 5.0 : 0.2; }},
                    BadCurve{"allNaN", [](int) { return std::numeric_limits<double>::quiet_NaN(); }}),
    [](const testing::TestParamInfo<BadCurve>& info) { return info.param.name; });

// --- A real curve ---------------------------------------------------------------

// Cycle numbers and the readings of one sample column of a plate file.
bool readColumn(const std::string& path, int column, std::vector<double>& x, std::vector<double>& y) {
    // Returns false only when the file cannot be opened. The first line is skipped, cells are
    // split on tabs, and cell 0 of each row gives the cycle.
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, '\t')) cells.push_back(cell);
        // A row with no more than `column` cells is skipped whole, so x and y always grow
        // together.
        if (static_cast<int>(cells.size()) <= column) continue;
        x.push_back(zentrimo::readNumber(cells[0]));
        y.push_back(zentrimo::readNumber(cells[column]));
    }
    return true;
}

// The first data column of the plate file must pass both the fit and the analysis with one or more
// accepted windows, an efficiency within the default limits and a CT strictly between the first
// and last cycle.
TEST(analyzerRealCurve, FirstSampleOfBoggyPlateIsAnalysed) {
    Zentrimo z;
    z.maxExpPhaseSize = 8.0;
    ASSERT_TRUE(readColumn(zentrimo::test::dataPath("boggy.tsv").string(), 1, z.sampleX, z.sampleY));
    ASSERT_EQ(z.sampleX.size(), 40u);
    z.sampleNames = {"Cycle", "boggy_F1_1"};
    z.sampleIndex = 1;
    const double firstCycle = z.sampleX.front();
    const double lastCycle = z.sampleX.back();

    const zentrimo::test::AnalyzerStreams streams(z);
    z.sampleFit();
    const int fitCode = z.errorCode;
    const int result = fitCode >= 0 ? z.sampleAnalyze() : fitCode;
    const std::string out = streams.diagnostics();

    // Both accepted fit codes are non-negative, so the analysis has run when the next assertion is
    // checked.
    ASSERT_TRUE(fitCode == 0 || fitCode == 21) << fitCode;
    ASSERT_EQ(result, 0) << out;
    EXPECT_TRUE(z.errorMessages.empty());
    EXPECT_GT(z.windowCount, 0);
    EXPECT_GE(z.weightedEfficiency, 0.5);
    EXPECT_LE(z.weightedEfficiency, 1.5);
    EXPECT_GT(z.CT, firstCycle);
    EXPECT_LT(z.CT, lastCycle);
    // Along the cycle axis the points must lie in the order CP_SPE < CT < CP_SDM < X_FDM.
    EXPECT_LT(z.CP_SPE, z.CP_SDM);
    EXPECT_LT(z.CP_SDM, z.X_FDM);
    EXPECT_GT(z.CT, z.CP_SPE);
    EXPECT_LT(z.CT, z.CP_SDM);
    EXPECT_LE(z.expPhasePoints, 8);
    EXPECT_NE(out.find("CT:"), std::string::npos);
}

}  // namespace
