// What whole runs on real plates promise beyond matching the reference: every
// sample ends in one of the recorded outcomes with the matching message, the
// replicate statistics agree with the sample rows, a dilution series shows its
// ten-fold steps, and the acceptance settings on the command line take effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/resultTable.h"
#include "support/scratch.h"
#include "support/tables.h"

namespace {

using zentrimo::test::ByRowResult;
using zentrimo::test::cellValue;
using zentrimo::test::dataPath;
using zentrimo::test::Outcome;
using zentrimo::test::readFile;
using zentrimo::test::ProcessRun;
using zentrimo::test::Table;
using zentrimo::test::Scratch;

// Value positions in a result row (after the name).
constexpr int kLowerCycle = 10;
constexpr int kUpperCycle = 11;
constexpr int kPoints = 12;
constexpr int kWindows = 13;
constexpr int kWeightedPValue = 14;
constexpr int kWeightedEfficiency = 16;
constexpr int kEfficiencyStderr = 17;
constexpr int kCT = 18;

double value(const std::vector<std::string>& row, int v) { return cellValue(row[v + 1]); }

// Replicate group of a sample name: up to the second "_".
std::string groupOf(const std::string& name) {
    const auto first = name.find('_');
    if (first == std::string::npos) return name;
    const auto second = name.find('_', first + 1);
    return second == std::string::npos ? name : name.substr(0, second);
}

// Subsets of four or more of n readings: 2^n - C(n,0) - C(n,1) - C(n,2) - C(n,3).
double windowsOfFourOrMore(int n) { return std::pow(2.0, n) - 1 - n - n * (n - 1) / 2.0 - n * (n - 1) * (n - 2) / 6.0; }

// The message that the closing text carries for a failed sample.
std::string messageFor(Outcome outcome, std::size_t sampleNumber, const std::string& name) {
    const std::string prefix = "Sample#" + std::to_string(sampleNumber) + ":" + name;
    switch (outcome) {
        case Outcome::noWindow: return prefix + ", No Exponential window found!";
        case Outcome::noPhase: return prefix + ", Exponential phase fit failed!";
        case Outcome::logisticFailed: return prefix + ", Logistic regression failed!";
        default: return "";
    }
}

int exitStatusFor(Outcome lastSample) {
    switch (lastSample) {
        case Outcome::analysed: return 0;
        case Outcome::noWindow: return 2;
        case Outcome::noPhase: return 3;
        case Outcome::logisticFailed: return 7;
        default: return -1;
    }
}

std::size_t countLines(const std::string& text, const std::string& line) {
    std::size_t count = 0;
    for (std::string::size_type at = 0; (at = text.find(line + "\n", at)) != std::string::npos; at += line.size()) {
        if (at == 0 || text[at - 1] == '\n') ++count;
    }
    return count;
}

// The writer keeps six significant digits, so statistics recomputed from the
// written sample values agree with the written statistics only to that order.
void expectClose(double actual, double expected, double relative, double absolute, const std::string& what) {
    EXPECT_LE(std::fabs(actual - expected), relative * std::fabs(expected) + absolute)
        << what << ": " << actual << " vs recomputed " << expected;
}

struct Summary {
    std::size_t n = 0;
    double mean = 0, se = 0, cv = 0;
};

// Mean, standard error of the mean and coefficient of variation (%).
Summary summarise(const std::vector<double>& values) {
    Summary s;
    s.n = values.size();
    if (s.n == 0) return s;
    for (double v : values) s.mean += v;
    s.mean /= s.n;
    if (s.n == 1) return s;
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    const double sd = std::sqrt(squares / (s.n - 1));
    s.se = sd / std::sqrt(static_cast<double>(s.n));
    s.cv = sd / s.mean * 100.0;
    return s;
}

void expectSummaryCells(const std::vector<std::string>& cells, std::size_t first, const Summary& s,
                        const std::string& what) {
    if (s.n == 0) {
        for (std::size_t k = first; k < first + 3; ++k) EXPECT_EQ(cells[k], "Error!") << what;
        return;
    }
    expectClose(cellValue(cells[first]), s.mean, 1e-5, 1e-6, what + " mean");
    expectClose(cellValue(cells[first + 1]), s.se, 5e-3, 1e-5, what + " standard error");
    expectClose(cellValue(cells[first + 2]), s.cv, 5e-3, 1e-3, what + " CV%");
}

ByRowResult runByRow(const Scratch& space, const std::vector<std::string>& values, ProcessRun& outcome) {
    outcome = space.zentrimo(values);
    ByRowResult result;
    const std::string problem = zentrimo::test::parseByRow(readFile(space.file("result.tsv")), result);
    EXPECT_EQ(problem, "") << "result file layout";
    return result;
}

// ---------------------------------------------------------------------------

struct OutcomePlate {
    const char* name;
    const char* file;
};

void PrintTo(const OutcomePlate& plate, std::ostream* os) { *os << plate.name; }

class e2eOutcome : public testing::TestWithParam<OutcomePlate> {};

TEST_P(e2eOutcome, everySampleEndsInARecordedOutcome) {
    Scratch space;
    const zentrimo::test::fs::path plate = dataPath(GetParam().file);
    const std::vector<std::string> header = zentrimo::test::splitTable(readFile(plate)).front();
    const std::vector<std::string> names(header.begin() + 1, header.end());

    ProcessRun run;
    const ByRowResult result = runByRow(space, {plate.string(), "0", "result.tsv", "1"}, run);
    ASSERT_EQ(result.totalSamples, static_cast<long>(names.size()));
    ASSERT_EQ(result.samples.size(), names.size());

    std::map<Outcome, std::size_t> counts;
    std::vector<std::string> expectedErrors;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::vector<std::string>& row = result.samples[k];
        SCOPED_TRACE("sample " + std::to_string(k + 1) + " " + names[k]);
        EXPECT_EQ(row[0], names[k]);
        const Outcome outcome = zentrimo::test::classifyRow(row);
        ++counts[outcome];
        ASSERT_NE(outcome, Outcome::malformed) << zentrimo::test::joinTable({row});
        if (outcome != Outcome::analysed) {
            expectedErrors.push_back(messageFor(outcome, k + 1, names[k]));
            continue;
        }
        // An analysed sample's exponential phase: a run of readings (these
        // plates have no empty cells) of 4 to 8 points, at least one accepted
        // window, and weighted values inside the acceptance limits.
        const double points = value(row, kPoints);
        EXPECT_EQ(points, value(row, kUpperCycle) - value(row, kLowerCycle) + 1);
        EXPECT_GE(points, 4);
        EXPECT_LE(points, 8);
        EXPECT_GE(value(row, kWindows), 1);
        EXPECT_LE(value(row, kWindows), windowsOfFourOrMore(static_cast<int>(points)));
        EXPECT_GE(value(row, kWeightedPValue), 0.0);
        EXPECT_LT(value(row, kWeightedPValue), 0.05);
        EXPECT_GE(value(row, kWeightedEfficiency), 0.5);
        EXPECT_LE(value(row, kWeightedEfficiency), 1.5);
        EXPECT_GE(value(row, kEfficiencyStderr), 0.0);
    }

    // Each failed sample is named in the closing text, in sample order, and
    // nothing else is: these plates have no empty or surplus cells.
    EXPECT_EQ(result.errors, expectedErrors);
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(result.success, expectedErrors.empty());
    EXPECT_EQ(countLines(run.err, "Error found! No Exponential window found!"), counts[Outcome::noWindow]);
    EXPECT_EQ(countLines(run.err, "Error found! No Exponential phase found!"), counts[Outcome::noPhase]);
    EXPECT_EQ(countLines(run.err, "Error found! Logistic curve fitting failed!"), counts[Outcome::logisticFailed]);
    EXPECT_EQ(run.exitStatus, exitStatusFor(zentrimo::test::classifyRow(result.samples.back())));
}

TEST_P(e2eOutcome, replicateStatisticsAgreeWithTheSampleRows) {
    Scratch space;
    ProcessRun run;
    const ByRowResult result = runByRow(space, {dataPath(GetParam().file).string(), "0", "result.tsv", "1"}, run);

    // Efficiencies come from analysed samples only; a CT also from samples
    // without an accepted window.
    std::vector<std::string> groups;
    std::map<std::string, std::vector<double>> efficiencies, cts;
    for (const std::vector<std::string>& row : result.samples) {
        const std::string group = groupOf(row[0]);
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
        const Outcome outcome = zentrimo::test::classifyRow(row);
        if (outcome == Outcome::analysed) efficiencies[group].push_back(value(row, kWeightedEfficiency));
        if (outcome == Outcome::analysed || outcome == Outcome::noWindow) cts[group].push_back(value(row, kCT));
    }
    ASSERT_EQ(result.replicates.size(), groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::vector<std::string>& line = result.replicates[g];
        SCOPED_TRACE("group " + groups[g]);
        ASSERT_EQ(line.size(), 7u);
        EXPECT_EQ(line[0], groups[g]);
        expectSummaryCells(line, 1, summarise(efficiencies[groups[g]]), "efficiency");
        expectSummaryCells(line, 4, summarise(cts[groups[g]]), "CT");
    }
}

const OutcomePlate kOutcomePlates[] = {
    {"reps3", "reps3.tsv"},
    {"boggy", "boggy.tsv"},
    {"guescini1", "guescini1.tsv"},
    {"dil4reps94_40", "golden/dil4reps94_40.tsv"},
    {"competimer_30", "golden/competimer_30.tsv"},  // 13 failed samples
    {"htPCR_60", "golden/htPCR_60.tsv"},            // 34 failed samples, the last one among them
};

INSTANTIATE_TEST_SUITE_P(e2ePlates, e2eOutcome, testing::ValuesIn(kOutcomePlates),
                         [](const testing::TestParamInfo<OutcomePlate>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// A well that never amplifies, placed last on a real plate: the run goes on
// past it, records it as failed, and its outcome decides the exit status.

TEST(e2eFlatSample, neverAmplifyingLastWellIsRecordedAsFailed) {
    Scratch space;
    Table plate = zentrimo::test::splitTable(readFile(dataPath("boggy.tsv")));
    plate[0].push_back("flat_F0_1");
    for (std::size_t r = 1; r < plate.size(); ++r) {
        plate[r].push_back(r % 2 == 1 ? "99.5" : "100.5");  // noise of +-0.5 around 100, no rise
    }
    zentrimo::test::writeFile(space.file("flat.tsv"), zentrimo::test::joinTable(plate));

    ProcessRun run;
    const ByRowResult result = runByRow(space, {"flat.tsv", "0", "result.tsv", "1"}, run);
    ASSERT_EQ(result.samples.size(), 13u);
    for (std::size_t k = 0; k < 12; ++k) {
        EXPECT_EQ(zentrimo::test::classifyRow(result.samples[k]), Outcome::analysed) << result.samples[k][0];
    }
    const Outcome last = zentrimo::test::classifyRow(result.samples.back());
    ASSERT_TRUE(last == Outcome::noPhase || last == Outcome::noWindow) << zentrimo::test::outcomeName(last);
    EXPECT_EQ(run.exitStatus, last == Outcome::noPhase ? 3 : 2);
    EXPECT_EQ(result.errors, std::vector<std::string>{messageFor(last, 13, "flat_F0_1")});
    // Its group has no efficiency; its gene "flat" none either.
    ASSERT_EQ(result.replicates.size(), 7u);
    EXPECT_EQ(result.replicates.back()[0], "flat_F0");
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(result.replicates.back()[k], "Error!");
    ASSERT_EQ(result.genes.size(), 2u);
    EXPECT_EQ(result.genes.back()[0], "flat");
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(result.genes.back()[k], "Error!");
}

// ---------------------------------------------------------------------------
// dil4reps94: four ten-fold dilutions of one template, about 94 replicates
// each. The full plate (375 reactions) runs in well under a second in a
// Release build, so it is used whole.
//
// Limits, from the data: with efficiencies between 0.78 and 0.93 (mean 0.855)
// a ten-fold step costs log(10)/log(1 + E), 3.3 cycles at E = 1 and 3.7 at
// E = 0.86; the run shows steps of 3.33, 3.36 and 3.51 cycles, so each step
// must lie in [3.0, 3.8]. The standard error of a group's mean CT is at most
// 0.043 cycles (Dil_X1000, the most dilute and most scattered group), so it
// must stay below 0.1.

TEST(e2eScience, dilutionSeriesShowsTenFoldSteps) {
    Scratch space;
    ProcessRun run;
    const ByRowResult result = runByRow(space, {dataPath("dil4reps94.tsv").string(), "0", "result.tsv", "1"}, run);
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_EQ(result.totalSamples, 375);

    std::size_t analysed = 0, plausible = 0;
    for (const std::vector<std::string>& row : result.samples) {
        if (zentrimo::test::classifyRow(row) != Outcome::analysed) continue;
        ++analysed;
        const double efficiency = value(row, kWeightedEfficiency);
        if (efficiency >= 0.7 && efficiency <= 1.0) ++plausible;
    }
    // Every reaction of this plate amplifies; allow a few to fail or stray.
    EXPECT_GE(analysed, 370u);
    EXPECT_GE(plausible, 0.95 * analysed);

    const std::vector<std::string> groups = {"Dil_X1", "Dil_X10", "Dil_X100", "Dil_X1000"};
    ASSERT_EQ(result.replicates.size(), groups.size());
    std::vector<double> meanCT;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::vector<std::string>& line = result.replicates[g];
        ASSERT_EQ(line[0], groups[g]);
        meanCT.push_back(cellValue(line[4]));  // "AverageCT_OfReplicateSamples:"
        EXPECT_LT(cellValue(line[5]), 0.1) << groups[g] << " standard error of the mean CT";
        EXPECT_GT(cellValue(line[5]), 0.0) << groups[g];
    }
    for (std::size_t g = 1; g < groups.size(); ++g) {
        const double step = meanCT[g] - meanCT[g - 1];
        EXPECT_GE(step, 3.0) << groups[g - 1] << " -> " << groups[g];
        EXPECT_LE(step, 3.8) << groups[g - 1] << " -> " << groups[g];
    }
}

// ---------------------------------------------------------------------------
// The acceptance settings (values 5 to 9) reach the analysis.

// Every window of every sample rejected: each sample is recorded without an
// exponential window, and so is the last, whose status ends the run.
struct RejectingSettings {
    const char* name;
    std::vector<std::string> settings;  // values 5 to 7
};

void PrintTo(const RejectingSettings& c, std::ostream* os) { *os << c.name; }

class e2eSettings : public testing::TestWithParam<RejectingSettings> {};

TEST_P(e2eSettings, limitsThatRejectEveryWindowLeaveNoEfficiency) {
    Scratch space;
    std::vector<std::string> values = {dataPath("reps3.tsv").string(), "0", "result.tsv", "1"};
    values.insert(values.end(), GetParam().settings.begin(), GetParam().settings.end());
    ProcessRun run;
    const ByRowResult result = runByRow(space, values, run);
    ASSERT_EQ(result.samples.size(), 21u);
    for (const std::vector<std::string>& row : result.samples) {
        EXPECT_EQ(zentrimo::test::classifyRow(row), Outcome::noWindow) << row[0];
    }
    EXPECT_EQ(result.errors.size(), 21u);
    EXPECT_EQ(run.exitStatus, 2);
}

// reps3 efficiencies lie between 0.8 and 1.0 and the accepted windows have
// p-values well below 0.05 but above 0.
const RejectingSettings kRejectingSettings[] = {
    {"maxPValueZero", {"0"}},
    {"maxEfficiencyBelowAll", {"0.05", "0.6"}},
    {"minEfficiencyAboveAll", {"0.05", "1.5", "1.2"}},
};

INSTANTIATE_TEST_SUITE_P(e2ePlates, e2eSettings, testing::ValuesIn(kRejectingSettings),
                         [](const testing::TestParamInfo<RejectingSettings>& info) { return info.param.name; });

TEST(e2eSettingsPhaseSize, eighthValueCapsTheExponentialPhase) {
    Scratch space;
    ProcessRun run;
    const ByRowResult result =
        runByRow(space, {dataPath("reps3.tsv").string(), "0", "result.tsv", "1", "0.05", "1.5", "0.5", "5"}, run);
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_EQ(result.samples.size(), 21u);
    for (const std::vector<std::string>& row : result.samples) {
        ASSERT_EQ(zentrimo::test::classifyRow(row), Outcome::analysed) << row[0];
        EXPECT_LE(value(row, kPoints), 5) << row[0];
        EXPECT_LE(value(row, kWindows), windowsOfFourOrMore(5)) << row[0];
    }
}

// Starting at data line k (ninth value, truncated toward zero) is the same as
// deleting the k - 1 lines before it from the plate.
struct FirstLineCase {
    const char* name;
    const char* ninthValue;
    std::vector<std::size_t> droppedLines;
};

void PrintTo(const FirstLineCase& c, std::ostream* os) { *os << c.name; }

class e2eSettingsFirstLine : public testing::TestWithParam<FirstLineCase> {};

TEST_P(e2eSettingsFirstLine, laterFirstDataLineEqualsPlateWithoutTheLeadingLines) {
    Scratch space;
    const std::string plate = dataPath("reps3.tsv").string();
    const ProcessRun skipped =
        space.zentrimo({plate, "0", "skipped.tsv", "1", "0.05", "1.5", "0.5", "8", GetParam().ninthValue});
    zentrimo::test::writeFile(space.file("cut.tsv"),
                              zentrimo::test::joinTable(zentrimo::test::dropLines(
                                  zentrimo::test::splitTable(readFile(plate)), GetParam().droppedLines)));
    const ProcessRun cut = space.zentrimo({"cut.tsv", "0", "cut_result.tsv", "1"});

    const std::string expected = readFile(space.file("cut_result.tsv"));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(readFile(space.file("skipped.tsv")) == expected)
        << zentrimo::test::firstDifference(readFile(space.file("skipped.tsv")), expected);
    EXPECT_EQ(skipped.out, cut.out);
    EXPECT_EQ(skipped.exitStatus, cut.exitStatus);
    // It must have made a difference at all.
    EXPECT_FALSE(expected == readFile(dataPath("golden/reps3.byrow.tsv")));
}

const FirstLineCase kFirstLineCases[] = {
    {"three", "3", {1, 2}},
    {"twoPointNineIsTwo", "2.9", {1}},
};

INSTANTIATE_TEST_SUITE_P(e2ePlates, e2eSettingsFirstLine, testing::ValuesIn(kFirstLineCases),
                         [](const testing::TestParamInfo<FirstLineCase>& info) { return info.param.name; });

}  // namespace
