// The plate driver: reading a plate from a file, a stream or a text, the input
// errors that stop a run, how each sample's points are taken, and the
// replicate and gene statistics.
#include "analysis/Zentrimo.h"
#include "syntheticPlate.h"
#include "support/files.h"
#include "support/scratch.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zentrimo::test;
using Rows = std::vector<std::vector<std::string>>;

struct PlateRun {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs one plate text with the diagnostic and error lines collected, so that
// the diagnostic lines of every sample stay out of the test log.
PlateRun analyzeText(Zentrimo& z, const std::string& text, int direction) {
    PlateRun run;
    const AnalyzerStreams streams(z);
    run.status = z.plateAnalyze(std::string(text), direction);
    run.err = streams.errors();
    run.out = streams.diagnostics();
    return run;
}

PlateRun analyzeFile(Zentrimo& z, const std::filesystem::path& path, int direction) {
    PlateRun run;
    const AnalyzerStreams streams(z);
    run.status = z.plateAnalyze(path, direction);
    run.err = streams.errors();
    run.out = streams.diagnostics();
    return run;
}

PlateRun analyzeStream(Zentrimo& z, std::istream& in, int direction) {
    PlateRun run;
    const AnalyzerStreams streams(z);
    run.status = z.plateAnalyze(in, direction);
    run.err = streams.errors();
    run.out = streams.diagnostics();
    return run;
}

// Exact equality of result records, where two NaNs count as equal.
bool sameRecords(const std::vector<Zentrimo::Record>& a, const std::vector<Zentrimo::Record>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (std::size_t j = 0; j < a[i].size(); ++j) {
            if (a[i][j] == b[i][j]) continue;
            if (std::isnan(a[i][j]) && std::isnan(b[i][j])) continue;
            return false;
        }
    }
    return true;
}

// Everything a run leaves in the analyzer that the result file shows.
void expectSameResults(const Zentrimo& a, const Zentrimo& b) {
    EXPECT_EQ(a.sampleNames, b.sampleNames);
    EXPECT_TRUE(sameRecords(a.sampleResults, b.sampleResults));
    EXPECT_EQ(a.replicateNames, b.replicateNames);
    EXPECT_TRUE(sameRecords(a.replicateStats, b.replicateStats));
    EXPECT_EQ(a.geneNames, b.geneNames);
    EXPECT_TRUE(sameRecords(a.geneStats, b.geneStats));
    EXPECT_EQ(a.errorMessages, b.errorMessages);
    EXPECT_EQ(a.warningMessages, b.warningMessages);
}

const Zentrimo::Record kFailedRow(19, -100007.0);

// ---------------------------------------------------------------------------
// Input errors

TEST(plateAnalyze, MissingFileIsReportedAndNothingIsAnalysed) {
    // A folder in place of the file cannot be read as a plate either.
    Scratch dir;
    std::filesystem::create_directory(dir / "folder.tsv");
    for (const char* name : {"no-such-plate.tsv", "folder.tsv"}) {
        SCOPED_TRACE(name);
        Zentrimo z;
        const PlateRun run = analyzeFile(z, dir / name, 0);
        EXPECT_EQ(run.status, -10004);
        EXPECT_EQ(z.errorCode, -10004);
        EXPECT_EQ(z.errorMessages, std::vector<std::string>{"Open input file failed!\n"});
        EXPECT_TRUE(z.warningMessages.empty());
        EXPECT_EQ(run.err, "Error found! Open input file failed!\n");
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(z.sampleResults.empty());
        EXPECT_TRUE(z.sampleNames.empty());
    }
}

TEST(plateAnalyze, EmptyFileIsReportedAndNothingIsAnalysed) {
    Scratch dir;
    writeFile(dir / "empty.tsv", "");
    Zentrimo z;
    const PlateRun run = analyzeFile(z, dir / "empty.tsv", 0);
    EXPECT_EQ(run.status, -10005);
    EXPECT_EQ(z.errorCode, -10005);
    EXPECT_EQ(z.errorMessages, std::vector<std::string>{"No data found in input file!\n"});
    EXPECT_EQ(run.err, "Error found! No data found in input file!\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(z.sampleResults.empty());
}

TEST(plateAnalyze, UnusableStreamIsReportedLikeAMissingFile) {
    std::istringstream in("Cycle\tA\n1\t2\n");
    in.setstate(std::ios::failbit);
    Zentrimo z;
    const PlateRun run = analyzeStream(z, in, 0);
    EXPECT_EQ(run.status, -10004);
    EXPECT_EQ(z.errorMessages, std::vector<std::string>{"Open input file failed!\n"});
    EXPECT_EQ(run.err, "Error found! Open input file failed!\n");
}

struct StopCase {
    const char* name;
    std::string text;
    int direction;
    int firstDataIndex;
    int status;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::string err;  // standard error
    std::string out;  // standard output
};

std::ostream& operator<<(std::ostream& out, const StopCase& c) { return out << c.name; }

class plateAnalyzeStop : public testing::TestWithParam<StopCase> {};

TEST_P(plateAnalyzeStop, StopsWithItsCodeAndTexts) {
    const StopCase& c = GetParam();
    Zentrimo z;
    z.firstDataIndex = c.firstDataIndex;
    const PlateRun run = analyzeText(z, c.text, c.direction);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(z.errorCode, c.status);
    EXPECT_EQ(z.errorMessages, c.errors);
    EXPECT_EQ(z.warningMessages, c.warnings);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, c.out);
    EXPECT_TRUE(z.sampleResults.empty());
    EXPECT_TRUE(z.replicateStats.empty());
    EXPECT_TRUE(z.geneStats.empty());
}

const std::string kNoDataErr = "Error found! No data found in input file!\n";

INSTANTIATE_TEST_SUITE_P(
    plateAnalyze, plateAnalyzeStop,
    testing::Values(
        StopCase{"HeaderWithoutTab", "Cycle\n1\n2\n", 0, 1, -8, {"No data found in input file!!\n"}, {}, kNoDataErr, ""},
        StopCase{"TextBeginningWithEmptyLine", "\nCycle\tA\n1\t2\n", 0, 1, -8, {"No data found in input file!!\n"}, {},
                 kNoDataErr, ""},
        StopCase{"ByColumnWithoutDataRows", "Cycle\tA\tB\n", 0, 1, -8, {"Error found! No Data found in input file!\n"},
                 {}, "Error found! No Data found in input file!\n", "Sample 1\n"},
        // A by-row header of one kept cell leaves every sample row without a
        // data cell.
        StopCase{"ByRowWithoutDataCells", "Name\t\nA\t5\n", 1, 1, -8, {"No Data found in input file!\n"},
                 {"Row#1,Col#2, Data might missing!\n", "Row#2, Too much Data found!\n"}, kNoDataErr, "Sample 1\n"},
        // No sample at all: after warnings their code stands; without, the
        // table is reported like a sample without data.
        StopCase{"WarningsAndNoSample", "Cycle\t\n1\t5\n", 0, 1, -10001, {},
                 {"Row#1,Col#2, Data might missing!\n", "Row#2, Too much Data found!\n"}, "", ""},
        StopCase{"NoSampleRowByRow", "Name\t1\t2\n", 1, 1, -8, {"No Data found in input file!\n"}, {}, kNoDataErr,
                 ""},
        StopCase{"FirstDataIndexZero", joinTable(plateCells(threeCurves())), 0, 0, -10007,
                 {"First data index out of range!\n"}, {}, "Error found! First data index out of range!\n", ""},
        StopCase{"FirstDataIndexNegative", joinTable(plateCells(threeCurves())), 0, -1, -10007,
                 {"First data index out of range!\n"}, {}, "Error found! First data index out of range!\n", ""},
        StopCase{"FirstDataIndexZeroByRow", joinTable(transpose(plateCells(threeCurves()))), 1, 0, -10007,
                 {"First data index out of range!\n"}, {}, "Error found! First data index out of range!\n", ""}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Equal cycle numbers

TEST(plateAnalyze, EqualCycleNumbersStopTheRunAtTheSample) {
    // Cycle 40 appears twice. The first two samples have no reading in the
    // repeated line, so only the third sample meets two equal cycle values.
    Rows rows = plateCells(threeCurves());
    rows.push_back({"40", " ", "", reading(threeCurves()[2], 40, 2)});
    Zentrimo z;
    const PlateRun run = analyzeText(z, joinTable(rows), 0);

    EXPECT_EQ(run.status, -10006);
    EXPECT_EQ(z.errorCode, -10006);
    EXPECT_EQ(z.errorMessages, std::vector<std::string>{"Equal Cycle number found!\n"});
    EXPECT_EQ(run.err, "Error found! Equal Cycle number found!\n");
    EXPECT_EQ(z.warningMessages,
              (std::vector<std::string>{"Row#42,Col#2, Data might missing!\n", "Row#42,Col#3, Data might missing!\n"}));
    EXPECT_NE(run.out.find("Sample 3\n"), std::string::npos);

    // The samples before it keep their rows; the stopping sample is named
    // but has no row.
    ASSERT_EQ(z.sampleResults.size(), 2u);
    EXPECT_EQ(z.sampleResults[0][12], 8);  // analysed: a window scan ran
    EXPECT_EQ(z.sampleNames, (std::vector<std::string>{"Cycle", "G_A_1", "G_A_2", "G_B_1"}));
    EXPECT_EQ(z.replicateNames, (std::vector<std::string>{"G_A", "G_B"}));

    // No statistics: the group record is still sums and counts.
    ASSERT_EQ(z.replicateStats.size(), 1u);
    const Zentrimo::Record& group = z.replicateStats[0];
    const double E1 = z.sampleResults[0][16], E2 = z.sampleResults[1][16];
    const double CT1 = z.sampleResults[0][18], CT2 = z.sampleResults[1][18];
    EXPECT_EQ(group, (Zentrimo::Record{E1 + E2, E1 * E1 + E2 * E2, 2, CT1 + CT2, CT1 * CT1 + CT2 * CT2, 2}));
    EXPECT_TRUE(z.geneNames.empty());
    EXPECT_TRUE(z.geneStats.empty());
}

// ---------------------------------------------------------------------------
// First data index

TEST(plateAnalyze, FirstDataIndexBeyondTheTableFailsEverySample) {
    for (int index : {41, 1000}) {
        SCOPED_TRACE(index);
        Zentrimo z;
        z.firstDataIndex = index;
        const PlateRun run = analyzeText(z, joinTable(plateCells(threeCurves())), 0);

        EXPECT_EQ(run.status, -100007);
        const std::string perSample =
            "Error found! Not enough data for Logistic curve fitting!\nError found! Logistic curve fitting failed!\n";
        EXPECT_EQ(run.err, perSample + perSample + perSample);
        EXPECT_EQ(z.errorMessages, (std::vector<std::string>{"Sample#1:G_A_1, Logistic regression failed!\n",
                                                             "Sample#2:G_A_2, Logistic regression failed!\n",
                                                             "Sample#3:G_B_1, Logistic regression failed!\n"}));
        EXPECT_EQ(z.sampleResults, (std::vector<Zentrimo::Record>(3, kFailedRow)));
        // Groups without any value, and a gene without any value.
        EXPECT_EQ(z.replicateStats, (std::vector<Zentrimo::Record>(2, Zentrimo::Record(6, -10004.0))));
        EXPECT_EQ(z.geneNames, std::vector<std::string>{"G"});
        EXPECT_EQ(z.geneStats, std::vector<Zentrimo::Record>{Zentrimo::Record(6, -10005.0)});
    }
}

TEST(plateAnalyze, FirstDataIndexSkipsTheLeadingDataRows) {
    // Two junk lines in front of the curves: read, their reading of 500 would
    // be the maximum and cut every later point away.
    const Rows clean = plateCells(threeCurves());
    Rows junk = clean;
    junk.insert(junk.begin() + 1, {{"-1", "500", "500", "500"}, {"0", "500", "500", "500"}});

    Zentrimo reference;
    analyzeText(reference, joinTable(clean), 0);
    Zentrimo skipped;
    skipped.firstDataIndex = 3;
    const PlateRun run = analyzeText(skipped, joinTable(junk), 0);
    EXPECT_EQ(run.status, 0);
    expectSameResults(skipped, reference);

    // By row the index counts data columns.
    Zentrimo skippedByRow;
    skippedByRow.firstDataIndex = 3;
    analyzeText(skippedByRow, joinTable(transpose(junk)), 1);
    expectSameResults(skippedByRow, reference);

    // The junk really matters when it is read.
    Zentrimo unskipped;
    EXPECT_EQ(analyzeText(unskipped, joinTable(junk), 0).status, -100007);
}

// ---------------------------------------------------------------------------
// Points of a sample

TEST(plateAnalyze, PrintsOneLinePerSampleBeforeItsReport) {
    Zentrimo z;
    const PlateRun run = analyzeText(z, joinTable(plateCells(threeCurves())), 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Sample 1\n", 0), 0u);
    const std::size_t second = run.out.find("Sample 2\n");
    const std::size_t third = run.out.find("Sample 3\n");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_GT(second, std::string("Sample 1\n").size());  // sample 1's report lies between
    EXPECT_GT(third, second + std::string("Sample 2\n").size());
    EXPECT_EQ(run.out.find("Sample 4"), std::string::npos);
    EXPECT_EQ(z.sampleNames, (std::vector<std::string>{"Cycle", "G_A_1", "G_A_2", "G_B_1"}));
    EXPECT_EQ(z.sampleResults.size(), 3u);
    EXPECT_TRUE(z.errorMessages.empty());
    EXPECT_TRUE(z.warningMessages.empty());
}

TEST(plateAnalyze, EmptyReadingGivesNoPoint) {
    // One sample with its first three readings and the one of cycle 17 empty
    // must give the same points, and so the same results, as the plate
    // without those lines. A reading taken as 0 would bend the fit.
    const Rows full = plateCells({{"G_A_1", 20.0, 10.0}});
    Rows holes = full;
    Rows cut{full[0]};
    for (std::size_t line = 1; line < full.size(); ++line) {
        const bool empty = line <= 3 || line == 17;
        if (empty) holes[line][1] = "";
        else cut.push_back(full[line]);
    }
    Zentrimo withHoles;
    const PlateRun run = analyzeText(withHoles, joinTable(holes), 0);
    Zentrimo without;
    analyzeText(without, joinTable(cut), 0);

    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(sameRecords(withHoles.sampleResults, without.sampleResults));
    EXPECT_TRUE(sameRecords(withHoles.replicateStats, without.replicateStats));
    EXPECT_EQ(withHoles.warningMessages,
              (std::vector<std::string>{"Row#2,Col#2, Data might missing!\n", "Row#3,Col#2, Data might missing!\n",
                                        "Row#4,Col#2, Data might missing!\n", "Row#18,Col#2, Data might missing!\n"}));
}

TEST(plateAnalyze, CurveFallingFromTheStartKeepsOnlyItsFirstPoint) {
    // The maximum is the first reading, so the plateau cut leaves one point
    // and the logistic fit has too little data.
    Rows rows{{"Cycle", "Drop_A_1"}};
    for (int cycle = 1; cycle <= 40; ++cycle) rows.push_back({std::to_string(cycle), std::to_string(50 - cycle)});
    Zentrimo z;
    const PlateRun run = analyzeText(z, joinTable(rows), 0);
    EXPECT_EQ(run.status, -100007);
    EXPECT_EQ(run.err,
              "Error found! Not enough data for Logistic curve fitting!\nError found! Logistic curve fitting failed!\n");
    EXPECT_EQ(z.errorMessages, std::vector<std::string>{"Sample#1:Drop_A_1, Logistic regression failed!\n"});
    EXPECT_EQ(z.sampleResults, std::vector<Zentrimo::Record>{kFailedRow});
}

TEST(plateAnalyze, PlateauCutEndsAtTheLastOccurrenceOfTheMaximum) {
    // The curve reaches its top at cycle 24, stays there exactly up to cycle
    // 26 and then falls. The points after cycle 26 go; the tie keeps the last
    // top point. The late-tail cut would keep some 30 points here, so it does
    // not reach cycle 26; the flat-start cut may take a few early points. The
    // second fit, whose data the analyzer holds after the run, thus ends at
    // cycle 26 (at 24 if ties kept the first top, near 30 without the cut).
    const Curve curve{"G_A_1", 20.0, 10.0};
    const std::string top = reading(curve, 24, 0);
    Rows rows{{"Cycle", curve.name}};
    for (int cycle = 1; cycle <= 40; ++cycle) {
        std::string value = cycle < 24 ? reading(curve, cycle, 0) : top;
        if (cycle > 26) value = std::to_string(std::stod(top) - 0.5 * (cycle - 26));
        rows.push_back({std::to_string(cycle), value});
    }
    Zentrimo z;
    const PlateRun run = analyzeText(z, joinTable(rows), 0);
    ASSERT_EQ(run.status, 0);
    ASSERT_GT(z.NPT, 4);
    EXPECT_EQ(z.X[z.NPT - 1], 26.0);
    for (int i = 1; i < z.NPT; ++i) EXPECT_EQ(z.X[i], z.X[i - 1] + 1) << "cycles stay consecutive";
}

TEST(plateAnalyze, SamplesByColumnAndTransposedByRowAgree) {
    const Rows rows = plateCells(threeCurves());
    Zentrimo byColumn;
    const PlateRun columnRun = analyzeText(byColumn, joinTable(rows), 0);
    Zentrimo byRow;
    const PlateRun rowRun = analyzeText(byRow, joinTable(transpose(rows)), 1);
    EXPECT_EQ(columnRun.status, 0);
    EXPECT_EQ(rowRun.status, 0);
    EXPECT_EQ(rowRun.out, columnRun.out);
    expectSameResults(byRow, byColumn);
}

TEST(plateAnalyze, CrLfFileReadsLikeLfFile) {
    // The trailing tab on line 5 makes an empty last cell, which must be seen
    // as empty whichever line end follows it.
    Rows rows = plateCells(threeCurves());
    rows[5].back() = "";
    Scratch dir;
    writeFile(dir / "lf.tsv", joinTable(rows, "\n"));
    writeFile(dir / "crlf.tsv", joinTable(rows, "\r\n"));
    Zentrimo lf;
    const PlateRun lfRun = analyzeFile(lf, dir / "lf.tsv", 0);
    Zentrimo crlf;
    const PlateRun crlfRun = analyzeFile(crlf, dir / "crlf.tsv", 0);
    EXPECT_EQ(lfRun.status, 0);
    EXPECT_EQ(crlfRun.status, lfRun.status);
    EXPECT_EQ(lf.warningMessages, std::vector<std::string>{"Row#6,Col#4, Data might missing!\n"});
    expectSameResults(crlf, lf);
}

TEST(plateAnalyze, FileStreamAndTextGiveTheSameRun) {
    // The stream is read up to its first NUL character.
    const std::string text = joinTable(plateCells(threeCurves()));
    Scratch dir;
    writeFile(dir / "plate.tsv", text);
    Zentrimo fromText;
    analyzeText(fromText, text, 0);
    Zentrimo fromFile;
    analyzeFile(fromFile, dir / "plate.tsv", 0);
    std::istringstream in(text + std::string(1, '\0') + "41\t1\t1\t1\n");
    Zentrimo fromStream;
    const PlateRun run = analyzeStream(fromStream, in, 0);
    EXPECT_EQ(run.status, 0);
    expectSameResults(fromFile, fromText);
    expectSameResults(fromStream, fromText);
}

TEST(plateAnalyze, RealPlateReadsFromTheDataFolder) {
    Zentrimo z;
    const PlateRun run = analyzeFile(z, dataPath("boggy.tsv"), 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(z.sampleResults.size(), 12u);
    EXPECT_EQ(z.sampleNames.front(), "Cycle");
    EXPECT_EQ(z.sampleNames[1], "boggy_F1_1");
    EXPECT_EQ(z.replicateNames.size(), 6u);
    EXPECT_EQ(z.geneNames, std::vector<std::string>{"boggy"});
}

// ---------------------------------------------------------------------------
// Replicate and gene statistics

TEST(plateAnalyze, StatisticsFollowTheSampleRows) {
    Zentrimo z;
    analyzeText(z, joinTable(plateCells(threeCurves())), 0);
    ASSERT_EQ(z.sampleResults.size(), 3u);
    const double E1 = z.sampleResults[0][16], E2 = z.sampleResults[1][16], E3 = z.sampleResults[2][16];
    const double CT1 = z.sampleResults[0][18], CT2 = z.sampleResults[1][18], CT3 = z.sampleResults[2][18];

    // Two values a and b: mean (a+b)/2, SE |a-b|/2, CV sqrt(2)*SE/mean*100.
    ASSERT_EQ(z.replicateNames, (std::vector<std::string>{"G_A", "G_B"}));
    const Zentrimo::Record& pair = z.replicateStats[0];
    EXPECT_NEAR(pair[0], (E1 + E2) / 2, 1e-12);
    EXPECT_NEAR(pair[1], std::fabs(E1 - E2) / 2, 1e-9);
    EXPECT_NEAR(pair[2], std::sqrt(2.0) * std::fabs(E1 - E2) / 2 / ((E1 + E2) / 2) * 100, 1e-6);
    EXPECT_NEAR(pair[3], (CT1 + CT2) / 2, 1e-12);
    EXPECT_NEAR(pair[4], std::fabs(CT1 - CT2) / 2, 1e-9);
    // A group of one keeps its value with SE and CV 0.
    EXPECT_EQ(z.replicateStats[1], (Zentrimo::Record{E3, 0, 0, CT3, 0, 0}));

    // Gene G over its two groups' means.
    ASSERT_EQ(z.geneNames, std::vector<std::string>{"G"});
    const double m1 = pair[0], m2 = E3;
    EXPECT_NEAR(z.geneStats[0][0], (m1 + m2) / 2, 1e-12);
    EXPECT_NEAR(z.geneStats[0][1], std::fabs(m1 - m2) / 2, 1e-9);
    EXPECT_NEAR(z.geneStats[0][2], pair[2] / 2, 1e-12);
    EXPECT_NEAR(z.geneStats[0][3], pair[5] / 2, 1e-12);
}

TEST(plateAnalyze, FailedSamplesLeaveMarkersInTheirGroupAndGene) {
    // G_A_1 is analysed; G_A_2 and H_B_1 hold three readings each, too few
    // for the logistic fit. Group G_A keeps G_A_1 alone; group H_B has no
    // value, nor has its gene H.
    const Curve good{"G_A_1", 20.0, 10.0};
    Rows rows{{"Cycle", "G_A_1", "G_A_2", "H_B_1"}};
    for (int cycle = 1; cycle <= 40; ++cycle) {
        const std::string few = cycle <= 3 ? std::to_string(cycle) : "";
        rows.push_back({std::to_string(cycle), reading(good, cycle, 0), few, few});
    }
    Zentrimo z;
    const PlateRun run = analyzeText(z, joinTable(rows), 0);

    EXPECT_EQ(run.status, -100007);  // the last sample's outcome
    EXPECT_EQ(z.errorMessages, (std::vector<std::string>{"Sample#2:G_A_2, Logistic regression failed!\n",
                                                         "Sample#3:H_B_1, Logistic regression failed!\n"}));
    EXPECT_EQ(z.warningMessages.size(), 2u * 37u);
    ASSERT_EQ(z.sampleResults.size(), 3u);
    EXPECT_EQ(z.sampleResults[1], kFailedRow);
    EXPECT_EQ(z.sampleResults[2], kFailedRow);

    const double E = z.sampleResults[0][16], CT = z.sampleResults[0][18];
    EXPECT_EQ(z.replicateNames, (std::vector<std::string>{"G_A", "H_B"}));
    EXPECT_EQ(z.replicateStats[0], (Zentrimo::Record{E, 0, 0, CT, 0, 0}));
    EXPECT_EQ(z.replicateStats[1], Zentrimo::Record(6, -10004.0));

    // A gene of one group: its mean, SE 0, mean CVs 0.
    EXPECT_EQ(z.geneNames, (std::vector<std::string>{"G", "H"}));
    EXPECT_EQ(z.geneStats[0][0], E);
    EXPECT_EQ(z.geneStats[0][1], 0);
    EXPECT_EQ(z.geneStats[0][2], 0);
    EXPECT_EQ(z.geneStats[0][3], 0);
    EXPECT_EQ(z.geneStats[1], Zentrimo::Record(6, -10005.0));
}

TEST(plateAnalyze, SamplesWithoutWindowKeepTheirCtInTheStatistics) {
    // The synthetic windows have efficiencies near 0.7, so a smallest
    // accepted efficiency of 1.4 accepts none: every sample ends with 10002,
    // keeps its CT, and adds a CT but no efficiency to its group.
    Zentrimo z;
    z.minEfficiency = 1.4;
    const PlateRun run = analyzeText(z, joinTable(plateCells(threeCurves())), 0);
    EXPECT_EQ(run.status, 10002);
    EXPECT_EQ(z.errorMessages, (std::vector<std::string>{"Sample#1:G_A_1, No Exponential window found!\n",
                                                         "Sample#2:G_A_2, No Exponential window found!\n",
                                                         "Sample#3:G_B_1, No Exponential window found!\n"}));
    ASSERT_EQ(z.sampleResults.size(), 3u);
    for (const Zentrimo::Record& row : z.sampleResults) {
        for (int v = 10; v <= 17; ++v) EXPECT_EQ(row[v], 10002) << v;
        EXPECT_GT(row[18], 0);
    }
    const double CT1 = z.sampleResults[0][18], CT2 = z.sampleResults[1][18], CT3 = z.sampleResults[2][18];
    const Zentrimo::Record& pair = z.replicateStats[0];
    EXPECT_EQ(pair[0], -10004);
    EXPECT_EQ(pair[1], -10004);
    EXPECT_EQ(pair[2], -10004);
    EXPECT_NEAR(pair[3], (CT1 + CT2) / 2, 1e-12);
    EXPECT_NEAR(pair[4], std::fabs(CT1 - CT2) / 2, 1e-9);
    EXPECT_EQ(z.replicateStats[1], (Zentrimo::Record{-10004, -10004, -10004, CT3, 0, 0}));
    // Gene G: no efficiency; mean CT CV over its two groups.
    ASSERT_EQ(z.geneStats.size(), 1u);
    EXPECT_EQ(z.geneStats[0][0], -10005);
    EXPECT_EQ(z.geneStats[0][1], -10005);
    EXPECT_EQ(z.geneStats[0][2], -10005);
    EXPECT_NEAR(z.geneStats[0][3], (pair[5] + 0) / 2, 1e-12);
}

TEST(plateAnalyze, StatisticsFromCollectedGroups) {
    // Groups collected in the analyzer before a run of one further sample
    // (group Zz_Q, gene Zz): the run finishes every group. Expected values by
    // hand:
    //  Actin_Skin, efficiencies 1.9, 2.0, 2.1 and CTs 20, 21, 22:
    //    mean 2.0, SE = 0.1/sqrt(3) = 0.0577350, CV = sqrt(3)*SE/2*100 = 5.0 %;
    //    mean CT 21, SE = 1/sqrt(3) = 0.577350, CV = 1/21*100 = 4.76190 %.
    //  Actin_Eye, one sample, efficiency 1.8 and CT 25: kept, SE and CV 0.
    //  Gapdh_Skin, no sample analysed: -10004 everywhere.
    //  Tub_Skin, a CT of 30 but no efficiency.
    //  Myc_Liver, efficiencies 1.9 and 2.1, CTs 20 and 22: mean 2.0, SE 0.1,
    //    CV sqrt(2)*0.1/2*100 = 7.07107 %; mean CT 21, SE 1, CV sqrt(2)/21*100.
    // Genes: Actin over 2.0 and 1.8: mean 1.9, SE |2.0-1.8|/2 = 0.1, mean CV
    // (5+0)/2 = 2.5, mean CT CV 4.76190/2; Gapdh without values; Tub without
    // efficiency, CT CV of one group 0; Myc of one group: SE 0, mean CV 0.
    auto sums = [](std::vector<double> values) {
        double s1 = 0, s2 = 0;
        for (double v : values) {
            s1 += v;
            s2 += v * v;
        }
        return std::vector<double>{s1, s2, static_cast<double>(values.size())};
    };
    auto record = [](std::vector<double> efficiency, std::vector<double> ct) {
        efficiency.insert(efficiency.end(), ct.begin(), ct.end());
        return efficiency;
    };
    const std::vector<double> none{-10004, -10004, -10004};
    Zentrimo z;
    z.replicateNames = {"Actin_Skin", "Gapdh_Skin", "Actin_Eye", "Tub_Skin", "Myc_Liver"};
    z.replicateStats = {record(sums({1.9, 2.0, 2.1}), sums({20, 21, 22})), record(none, none),
                        record(sums({1.8}), sums({25})), record(none, sums({30})),
                        record(sums({1.9, 2.1}), sums({20, 22}))};
    const PlateRun run = analyzeText(z, joinTable(plateCells({{"Zz_Q_1", 20.0, 10.0}})), 0);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(z.replicateNames.size(), 6u);
    EXPECT_EQ(z.replicateNames[5], "Zz_Q");

    const double tol = 1e-9;
    const Zentrimo::Record& skin = z.replicateStats[0];
    EXPECT_NEAR(skin[0], 2.0, tol);
    EXPECT_NEAR(skin[1], 0.1 / std::sqrt(3.0), tol);
    EXPECT_NEAR(skin[2], 5.0, 1e-7);
    EXPECT_NEAR(skin[3], 21.0, tol);
    EXPECT_NEAR(skin[4], 1.0 / std::sqrt(3.0), tol);
    EXPECT_NEAR(skin[5], 100.0 / 21.0, 1e-7);
    EXPECT_EQ(z.replicateStats[1], Zentrimo::Record(6, -10004.0));
    EXPECT_EQ(z.replicateStats[2], (Zentrimo::Record{1.8, 0, 0, 25, 0, 0}));
    EXPECT_EQ(z.replicateStats[3], (Zentrimo::Record{-10004, -10004, -10004, 30, 0, 0}));
    const Zentrimo::Record& liver = z.replicateStats[4];
    EXPECT_NEAR(liver[0], 2.0, tol);
    EXPECT_NEAR(liver[1], 0.1, tol);
    EXPECT_NEAR(liver[2], 100 * std::sqrt(2.0) * 0.1 / 2.0, 1e-7);
    EXPECT_NEAR(liver[3], 21.0, tol);
    EXPECT_NEAR(liver[4], 1.0, tol);
    EXPECT_NEAR(liver[5], 100 * std::sqrt(2.0) / 21.0, 1e-7);

    ASSERT_EQ(z.geneNames, (std::vector<std::string>{"Actin", "Gapdh", "Tub", "Myc", "Zz"}));
    ASSERT_EQ(z.geneStats.size(), 5u);
    const Zentrimo::Record& actin = z.geneStats[0];
    EXPECT_NEAR(actin[0], 1.9, tol);
    EXPECT_NEAR(actin[1], 0.1, 1e-7);
    EXPECT_NEAR(actin[2], 2.5, 1e-7);
    EXPECT_NEAR(actin[3], 100.0 / 21.0 / 2.0, 1e-7);
    EXPECT_EQ(z.geneStats[1][0], -10005);
    EXPECT_EQ(z.geneStats[1][1], -10005);
    EXPECT_EQ(z.geneStats[1][2], -10005);
    EXPECT_EQ(z.geneStats[1][3], -10005);
    EXPECT_EQ(z.geneStats[2][0], -10005);
    EXPECT_EQ(z.geneStats[2][1], -10005);
    EXPECT_EQ(z.geneStats[2][2], -10005);
    EXPECT_EQ(z.geneStats[2][3], 0);
    const Zentrimo::Record& myc = z.geneStats[3];
    EXPECT_NEAR(myc[0], 2.0, tol);
    EXPECT_EQ(myc[1], 0);
    EXPECT_EQ(myc[2], 0);
    EXPECT_EQ(myc[3], 0);
}

// ---------------------------------------------------------------------------
// A second run on the same analyzer

TEST(plateAnalyze, SecondRunAppendsToTheFirst) {
    const Curve good{"G_A_1", 20.0, 10.0};
    Rows rows{{"Cycle", "G_A_1", "H_B_1"}};
    for (int cycle = 1; cycle <= 40; ++cycle) {
        rows.push_back({std::to_string(cycle), reading(good, cycle, 0), cycle <= 3 ? "1" : ""});
    }
    const std::string text = joinTable(rows);
    Zentrimo z;
    const PlateRun first = analyzeText(z, text, 0);
    const std::vector<Zentrimo::Record> firstRows = z.sampleResults;
    const std::vector<std::string> firstWarnings = z.warningMessages;
    const PlateRun second = analyzeText(z, text, 0);

    EXPECT_EQ(second.status, first.status);
    EXPECT_EQ(second.out, first.out);  // the numbering starts again at Sample 1
    EXPECT_EQ(z.sampleNames, (std::vector<std::string>{"Cycle", "G_A_1", "H_B_1", "Cycle", "G_A_1", "H_B_1"}));
    ASSERT_EQ(z.sampleResults.size(), 4u);
    EXPECT_TRUE(sameRecords({z.sampleResults[0], z.sampleResults[1]}, firstRows));
    EXPECT_TRUE(sameRecords({z.sampleResults[2], z.sampleResults[3]}, firstRows));
    EXPECT_EQ(z.errorMessages, (std::vector<std::string>(2, "Sample#2:H_B_1, Logistic regression failed!\n")));
    std::vector<std::string> twice = firstWarnings;
    twice.insert(twice.end(), firstWarnings.begin(), firstWarnings.end());
    EXPECT_EQ(z.warningMessages, twice);
}

}  // namespace
