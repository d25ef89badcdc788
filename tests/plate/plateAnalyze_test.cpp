// The plate driver: reading a plate from a file, a stream or a text, the input
// errors that stop a run and how each sample's points are taken.
#include "analysis/Zentrimo.h"
#include "support/files.h"
#include "support/scratch.h"
#include "support/streams.h"
#include "syntheticPlate.h"

#include "plateAnalyzeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace plateAnalyzeFixture;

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

// clang-format off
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
// clang-format on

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

// Readings that are not numbers, where the curves of threeCurves() rise:
// read as 0 they bend the curve.
Rows withCells(Rows rows, const std::string& sample2, const std::string& lastSample) {
    rows[22][2] = sample2;
    rows[24][2] = sample2;
    rows[23][3] = lastSample;
    return rows;
}

TEST(plateAnalyze, ReadingThatIsNotANumberIsMissingWhenAskedWithOneWarning) {
    const Rows clean = plateCells(threeCurves());
    Zentrimo withText;
    withText.nonNumbersMissing = true;
    const PlateRun run = analyzeText(withText, joinTable(withCells(clean, "Undetermined", "N/A")), 0);
    Zentrimo withEmpty;
    analyzeText(withEmpty, joinTable(withCells(clean, "", "")), 0);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(withText.sampleNames, withEmpty.sampleNames);
    EXPECT_TRUE(sameRecords(withText.sampleResults, withEmpty.sampleResults));
    EXPECT_TRUE(sameRecords(withText.replicateStats, withEmpty.replicateStats));
    EXPECT_TRUE(sameRecords(withText.geneStats, withEmpty.geneStats));
    EXPECT_EQ(withText.warningMessages,
              std::vector<std::string>{"3 cells are not numbers, read as missing: Row#23,Col#3; Row#24,Col#4; "
                                       "Row#25,Col#3\n"});
    // The readings are not those of the clean plate: a cell was left out.
    Zentrimo reference;
    analyzeText(reference, joinTable(clean), 0);
    EXPECT_FALSE(sameRecords(withText.sampleResults, reference.sampleResults));

    // By row the same cells, named by their place in the transposed table.
    Zentrimo byRow;
    byRow.nonNumbersMissing = true;
    analyzeText(byRow, joinTable(transpose(withCells(clean, "-", "abc"))), 1);
    EXPECT_TRUE(sameRecords(byRow.sampleResults, withEmpty.sampleResults));
    EXPECT_EQ(byRow.warningMessages,
              std::vector<std::string>{"3 cells are not numbers, read as missing: Row#3,Col#23; Row#3,Col#25; "
                                       "Row#4,Col#24\n"});
}

TEST(plateAnalyze, ReadingThatIsNotANumberIsZeroInTheClassicReadingWithALine) {
    const Rows clean = plateCells(threeCurves());
    Zentrimo withText;
    const PlateRun run = analyzeText(withText, joinTable(withCells(clean, "Undetermined", "N/A")), 0);
    Zentrimo withZero;
    const PlateRun zeroRun = analyzeText(withZero, joinTable(withCells(clean, "0", "0")), 0);

    // Everything as with readings of 0, the one line on the error stream aside.
    EXPECT_EQ(run.status, zeroRun.status);
    expectSameResults(withText, withZero);
    EXPECT_TRUE(withText.warningMessages.empty());
    EXPECT_EQ(run.out, zeroRun.out);
    EXPECT_EQ(run.err, "Warning found! 3 cells are not numbers, read as 0: Row#23,Col#3; Row#24,Col#4; Row#25,Col#3\n" +
                           zeroRun.err);
}

TEST(plateAnalyze, CurveFallingFromTheStartKeepsOnlyItsFirstPoint) {
    // The maximum is the first reading, so the plateau cut leaves one point
    // and the logistic fit has too little data.
    Rows rows{{"Cycle", "Drop_A_1"}};
    for (int cycle = 1; cycle <= 40; ++cycle) rows.push_back({std::to_string(cycle), std::to_string(50 - cycle)});
    Zentrimo z;
    const PlateRun run = analyzeText(z, joinTable(rows), 0);
    EXPECT_EQ(run.status, -100007);
    EXPECT_EQ(
        run.err,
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

}  // namespace
