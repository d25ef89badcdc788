// Curves handed to the analyzer as they are: where they share their cycles,
// the run is the run of their plate table by column, byte for byte, on one
// thread and on several; where they do not, each curve keeps its own cycles
// and the first data index counts its own readings.
#include "analysis/Zentrimo.h"
#include "base/numberText.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Curves = std::vector<Zentrimo::NamedCurve>;

struct RunOutput {
    int status = 0;
    std::string result;
    std::string diagnostics;
    std::string errors;
    std::vector<Zentrimo::SampleCurve> readings;
};

// One run with every line collected: of the table (by column) when `curves`
// is null, of the curves otherwise.
RunOutput analyse(const std::string& table, const Curves* curves, int jobs, int firstDataIndex) {
    Zentrimo analyzer;
    analyzer.firstDataIndex = firstDataIndex;
    analyzer.hooks.jobs = jobs;
    analyzer.hooks.keepReadings = true;
    std::ostringstream diagnostics, errors;
    analyzer.setStreams(diagnostics, errors);
    RunOutput out;
    out.status = curves ? analyzer.curvesAnalyze(*curves) : analyzer.plateAnalyze(table, 0);
    analyzer.saveResults(out.result, 1);
    out.diagnostics = diagnostics.str();
    out.errors = errors.str();
    out.readings = analyzer.sampleReadings;
    return out;
}

// The columns of a full plate table by column as curves.
Curves curvesOf(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        rows.emplace_back();
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) rows.back().push_back(cell);
    }
    Curves curves(rows[0].size() - 1);
    for (std::size_t s = 0; s < curves.size(); ++s) {
        curves[s].name = rows[0][s + 1];
        for (std::size_t line = 1; line < rows.size(); ++line) {
            curves[s].cycles.push_back(zentrimo::readNumber(rows[line][0]));
            curves[s].readings.push_back(zentrimo::readNumber(rows[line][s + 1]));
        }
    }
    return curves;
}

TEST(curvesAnalyze, curvesSharingTheirCyclesGiveTheRunOfTheirTable) {
    // A real plate: amplifying samples, failing ones, replicate groups, genes.
    const std::string table = zentrimo::test::readFile(zentrimo::test::dataPath("reps3.tsv"));
    const Curves curves = curvesOf(table);
    ASSERT_EQ(curves.size(), 21u);
    for (int firstDataIndex : {1, 3}) {
        for (int jobs : {1, 2}) {
            SCOPED_TRACE("first data index " + std::to_string(firstDataIndex) + ", jobs " + std::to_string(jobs));
            const RunOutput fromTable = analyse(table, nullptr, jobs, firstDataIndex);
            const RunOutput fromCurves = analyse("", &curves, jobs, firstDataIndex);
            EXPECT_EQ(fromCurves.status, fromTable.status);
            EXPECT_EQ(fromCurves.result, fromTable.result);
            EXPECT_EQ(fromCurves.diagnostics, fromTable.diagnostics);
            EXPECT_EQ(fromCurves.errors, fromTable.errors);
            ASSERT_EQ(fromCurves.readings.size(), fromTable.readings.size());
            for (std::size_t s = 0; s < fromTable.readings.size(); ++s) {
                EXPECT_EQ(fromCurves.readings[s].cycles, fromTable.readings[s].cycles);
                EXPECT_EQ(fromCurves.readings[s].readings, fromTable.readings[s].readings);
            }
        }
    }
}

TEST(curvesAnalyze, eachCurveKeepsItsOwnCyclesAndItsOwnFirstDataIndex) {
    // Curve k reads at cycles shifted by k / 100: no cycle is shared, and the
    // table of all of them would be mostly empty cells.
    Curves curves = curvesOf(zentrimo::test::readFile(zentrimo::test::dataPath("reps3.tsv")));
    for (std::size_t k = 0; k < curves.size(); ++k) {
        for (double& cycle : curves[k].cycles) cycle += static_cast<double>(k) / 100;
    }
    for (int jobs : {1, 2}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        const RunOutput run = analyse("", &curves, jobs, 3);
        EXPECT_EQ(run.errors.find("Data might missing"), std::string::npos);
        EXPECT_EQ(run.result.find("Data might missing"), std::string::npos);
        ASSERT_EQ(run.readings.size(), curves.size());
        for (std::size_t k = 0; k < curves.size(); ++k) {
            // From its third reading on, whatever the other curves' cycles.
            const std::vector<double> cycles(curves[k].cycles.begin() + 2, curves[k].cycles.end());
            EXPECT_EQ(run.readings[k].cycles, cycles) << curves[k].name;
        }
    }
}

TEST(curvesAnalyze, noCurvesOrAFirstDataIndexBelowOneStopTheRunAsATableDoes) {
    struct Case {
        const char* what;
        std::string table;
        Curves curves;
        int firstDataIndex;
    };
    const Case cases[] = {
        {"no curves", "Cycle\n", {}, 1},
        {"first data index 0", "Cycle\tG_a_1\n1\t0.5\n2\t0.7\n", {{"G_a_1", {1, 2}, {0.5, 0.7}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunOutput fromTable = analyse(c.table, nullptr, 1, c.firstDataIndex);
        const RunOutput fromCurves = analyse("", &c.curves, 1, c.firstDataIndex);
        EXPECT_NE(fromTable.status, 0);
        EXPECT_EQ(fromCurves.status, fromTable.status);
        EXPECT_EQ(fromCurves.result, fromTable.result);
        EXPECT_EQ(fromCurves.errors, fromTable.errors);
    }
}

}  // namespace
