// A plate analysed on several threads must give the same result text, the
// same diagnostic lines and the same error lines, byte for byte, as on one;
// and what a worker thread throws must reach the run's own thread.
#include "analysis/Zentrimo.h"
#include "support/files.h"
#include "workerMemory.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct RunOutput {
    int status = 0;
    std::string result;
    std::string diagnostics;
    std::string errors;
    std::size_t progressCalls = 0;
    std::vector<std::vector<double>> curves;  // cycles then readings of each sample
};

RunOutput analyse(const std::string& plate, int iDirection, int jobs,
                  const zentrimo::AnalysisSettings& settings = zentrimo::AnalysisSettings()) {
    Zentrimo analyzer;
    analyzer.settings() = settings;
    analyzer.hooks.jobs = jobs;
    analyzer.hooks.keepCurves = true;
    std::ostringstream diagnostics, errors;
    analyzer.setStreams(diagnostics, errors);
    RunOutput out;
    analyzer.hooks.onSampleDone = [&out](std::size_t, std::size_t) { ++out.progressCalls; };
    analyzer.plateAnalyze(plate, iDirection);
    out.status = analyzer.saveResults(out.result, 1);
    out.diagnostics = diagnostics.str();
    out.errors = errors.str();
    for (const Zentrimo::SampleCurve& curve : analyzer.sampleCurves) {
        out.curves.push_back(curve.cycles);
        out.curves.push_back(curve.readings);
    }
    return out;
}

struct PlateCase {
    const char* file;
    int iDirection;
};

class parallelSamples : public ::testing::TestWithParam<PlateCase> {};

TEST_P(parallelSamples, sameOutputForEveryThreadCount) {
    const std::string plate = zentrimo::test::readFile(zentrimo::test::dataPath(GetParam().file));
    const RunOutput single = analyse(plate, GetParam().iDirection, 1);
    for (int jobs : {2, 3, 4, 7}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const RunOutput parallel = analyse(plate, GetParam().iDirection, jobs);
        EXPECT_EQ(parallel.status, single.status);
        EXPECT_EQ(parallel.result, single.result);
        EXPECT_EQ(parallel.diagnostics, single.diagnostics);
        EXPECT_EQ(parallel.errors, single.errors);
        EXPECT_EQ(parallel.progressCalls, single.progressCalls);
        EXPECT_EQ(parallel.curves, single.curves);
    }
}

// fourReadings holds samples with exactly four readings: their logistic fit
// has no residual degree of freedom and keeps the reduced chi-square of the
// fit before it, which on several threads belongs to another sample.
// laterEqualCycle stops the run at its fifth sample with equal cycle numbers.
INSTANTIATE_TEST_SUITE_P(plates, parallelSamples,
                         ::testing::Values(PlateCase{"boggy.tsv", 0}, PlateCase{"reps3.tsv", 0},
                                           PlateCase{"golden/competimer_30.tsv", 0},
                                           PlateCase{"golden/htPCR_60.tsv", 0}, PlateCase{"fourReadings.tsv", 0},
                                           PlateCase{"laterEqualCycle.tsv", 0}));

TEST(parallelSamplesStop, equalCycleStopsAtTheSameSample) {
    const RunOutput parallel = analyse(zentrimo::test::readFile(zentrimo::test::dataPath("laterEqualCycle.tsv")), 0, 3);
    EXPECT_EQ(parallel.status, -10006);
    EXPECT_NE(parallel.result.find("Error#1: Equal Cycle number found!\n"), std::string::npos);
    // Four samples were recorded before the fifth stopped the run.
    EXPECT_EQ(parallel.progressCalls, 4u);
    EXPECT_EQ(parallel.errors, "Error found! Equal Cycle number found!\n");
}

// A worker thread whose sample throws (memory runs out) must not end the
// process: the exception is thrown again on the run's thread, from the call
// that runs the plate, and every thread is ended. Afterwards a run on several
// threads gives the same output as on one.
TEST(parallelSamplesFailure, workerExceptionReachesTheRunsThread) {
    const std::string plate = zentrimo::test::readFile(zentrimo::test::dataPath("reps3.tsv"));
    Zentrimo analyzer;
    analyzer.hooks.jobs = 3;
    std::ostringstream diagnostics, errors;
    analyzer.setStreams(diagnostics, errors);
    bool thrown = false;
    int refused = 0;
    {
        const zentrimo::test::WorkersOutOfMemory outOfMemory;
        try {
            analyzer.plateAnalyze(plate, 0);
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        refused = outOfMemory.refused();
    }
    EXPECT_TRUE(thrown);
    EXPECT_GT(refused, 0) << "no worker thread ran out of memory";

    const RunOutput single = analyse(plate, 0, 1);
    const RunOutput parallel = analyse(plate, 0, 3);
    EXPECT_EQ(parallel.status, single.status);
    EXPECT_EQ(parallel.result, single.result);
    EXPECT_EQ(parallel.diagnostics, single.diagnostics);
    EXPECT_EQ(parallel.errors, single.errors);
}

// Each worker analyzer works with the run's settings. One setting at a time
// away from its default (which a worker that missed it would keep): the run
// changes, and every thread count gives the same run.
struct SettingCase {
    const char* name;
    void (*change)(zentrimo::AnalysisSettings&);
};

std::ostream& operator<<(std::ostream& out, const SettingCase& c) { return out << c.name; }

class parallelSettings : public ::testing::TestWithParam<SettingCase> {};

TEST_P(parallelSettings, workersTakeTheRunsSettings) {
    const std::string plate = zentrimo::test::readFile(zentrimo::test::dataPath("boggy.tsv"));
    zentrimo::AnalysisSettings settings;
    GetParam().change(settings);
    const RunOutput single = analyse(plate, 0, 1, settings);
    ASSERT_NE(single.result, analyse(plate, 0, 1).result) << "the setting must matter on this plate";
    const RunOutput parallel = analyse(plate, 0, 3, settings);
    EXPECT_EQ(parallel.status, single.status);
    EXPECT_EQ(parallel.result, single.result);
    EXPECT_EQ(parallel.diagnostics, single.diagnostics);
    EXPECT_EQ(parallel.errors, single.errors);
}

INSTANTIATE_TEST_SUITE_P(
    settings, parallelSettings,
    ::testing::Values(SettingCase{"maxPValue", [](zentrimo::AnalysisSettings& s) { s.maxPValue = 1e-4; }},
                      SettingCase{"maxEfficiency", [](zentrimo::AnalysisSettings& s) { s.maxEfficiency = 0.8; }},
                      SettingCase{"minEfficiency", [](zentrimo::AnalysisSettings& s) { s.minEfficiency = 0.85; }},
                      SettingCase{"maxExpPhaseSize", [](zentrimo::AnalysisSettings& s) { s.maxExpPhaseSize = 5; }},
                      SettingCase{"firstDataIndex", [](zentrimo::AnalysisSettings& s) { s.firstDataIndex = 4; }}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The kept curve of a sample is what its last fit took: the phase's lower and
// upper cycle numbers are positions in it.
TEST(sampleCurves, holdTheReadingsOfTheLastFit) {
    const std::string text = zentrimo::test::readFile(zentrimo::test::dataPath("boggy.tsv"));
    Zentrimo analyzer;
    analyzer.maxExpPhaseSize = 8;
    analyzer.hooks.keepCurves = true;
    std::ostringstream sink;
    analyzer.setStreams(sink, sink);
    analyzer.plateAnalyze(text, 0);
    ASSERT_EQ(analyzer.sampleCurves.size(), analyzer.sampleResults.size());
    // boggy_F1_1: 40 cycles, plateau after cycle 21; its phase runs from the
    // 5th to the 10th of the kept readings, cycles 5 to 10.
    const Zentrimo::SampleCurve& first = analyzer.sampleCurves[0];
    ASSERT_EQ(first.cycles.size(), 21u);
    EXPECT_EQ(first.cycles.front(), 1.0);
    EXPECT_EQ(analyzer.sampleResults[0][10], 5.0);
    EXPECT_EQ(analyzer.sampleResults[0][11], 10.0);
    EXPECT_EQ(first.cycles[4], 5.0);
    EXPECT_EQ(first.cycles[9], 10.0);
    EXPECT_EQ(first.readings.size(), first.cycles.size());
}

}  // namespace
