// The result writer: both layouts, the closing text and the "Error!" cells.
#include "analysis/Zentrimo.h"
#include "support/files.h"
#include "support/scratch.h"
#include "support/streams.h"
#include "syntheticPlate.h"

#include "saveResultsFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace saveResultsFixture;

// ---------------------------------------------------------------------------
// Layouts

TEST(saveResults, ByRowLayout) {
    // 8 table lines, an empty line, the success line without a line end.
    Zentrimo z = analysedPair();
    std::string text = "kept\n";  // the text overload appends
    EXPECT_EQ(z.saveResults(text, 1), 0);
    // Headings are compared character for character, including those without a trailing colon;
    // each gene row carries only the first four of its six stats, so 2.4 and 1 never appear.
    EXPECT_EQ(
        text,
        "kept\n"
        "SampleNames:\tLogistic_a:\tLogistic_b:\tLogistic_X0:\tLogistic_Y0:\tLogistic_Pvalue:\tNoise(SPE):\t"
        "EndofExpPhase(SDM):\tCP(SPE):\tCP(SDM):\tDynamicThreshold:\tLowerCycleNumber:\tUpperCycleNumber:\t"
        "PointsForRegression:\tNumber_OfRegressionWindows:\tWeightedAverage_OfPvalue:\tStderr_OfWeightedPvalue:\t"
        "WeightedAverage_OfEfficiency:\tStderr_OfWeightedEfficiency:\tCT:\n"
        "A_x_1\t9.5\t-8\t20\t1\t0\t0.001\t2.5\t6.25\t16\t1.75\t8\t15\t8\t139\t0.0004\t0.0012\t0.71\t0.008\t14.5\n"
        "A_x_2\t9.75\t-8.5\t21\t1.25\t0\t0.002\t2.25\t6.5\t17\t1.625\t9\t16\t8\t119\t0.0016\t0.0022\t0.69\t0.0067\t15\n"
        "TotalSampleNumber:\t2\n"
        "ReplicateSampleNames:\tAverageEfficiency_OfReplicateSamples\tStdErr_OfReplicateSamplesEfficiency:\t"
        "CoefficientVariation(CV%)_OfReplicateSamplesEfficiencies:\tAverageCT_OfReplicateSamples:\t"
        "StdErr_OfReplicateSamplesCT:\tCV%_OfReplicateSamplesCTs:\n"
        "A_x\t0.7\t0.01\t2.02\t14.75\t0.25\t2.4\n"
        "GeneNames\tAverageEfficiency_OfGenes:\tStdev_OfGenesEfficiency:\tMeanCV%_OfGenesEfficiencies\t"
        "MeanCV%_OfGenesCTs\n"
        "A\t0.7\t0\t0\t0\n"
        "\n"
        "Analysis completed without warnings or errors.");
    // Pieces: kept, 8 table lines, the empty line and the success line, which has no line end and
    // so leaves no empty piece after it.
    EXPECT_EQ(allPieces(text, '\n').size(), 1u + 8u + 2u);
}

TEST(saveResults, ByColumnLayout) {
    // 33 table lines, an empty line, the success line without a line end.
    Zentrimo z = analysedPair();
    std::string text;
    EXPECT_EQ(z.saveResults(text, 0), 0);
    EXPECT_EQ(text,
              "SampleNames:\tA_x_1\tA_x_2\n"
              "Logistic_a:\t9.5\t9.75\n"
              "Logistic_b:\t-8\t-8.5\n"
              "Logistic_X0:\t20\t21\n"
              "Logistic_Y0:\t1\t1.25\n"
              "Logistic_Pvalue:\t0\t0\n"
              "Noise(SPE):\t0.001\t0.002\n"
              "EndofExpPhase(SDM):\t2.5\t2.25\n"
              "CP(SPE):\t6.25\t6.5\n"
              "CP(SDM):\t16\t17\n"
              "DynamicThreshold:\t1.75\t1.625\n"
              "LowerCycleNumber:\t8\t9\n"
              "UpperCycleNumber:\t15\t16\n"
              "PointsForRegression:\t8\t8\n"
              "Number_OfRegressionWindows:\t139\t119\n"
              "WeightedAverage_OfPvalue:\t0.0004\t0.0016\n"
              "Stderr_OfWeightedPvalue:\t0.0012\t0.0022\n"
              "WeightedAverage_OfEfficiency:\t0.71\t0.69\n"
              "Stderr_OfWeightedEfficiency:\t0.008\t0.0067\n"
              "CT:\t14.5\t15\n"
              "TotalSampleNumber:\t2\n"
              "ReplicateSampleNames:\tA_x\n"
              "AverageEfficiency_OfReplicateSamples\t0.7\n"
              "StdErr_OfReplicateSamplesEfficiency:\t0.01\n"
              "CoefficientVariation(CV%)_OfReplicateSamplesEfficiencies:\t2.02\n"
              "AverageCT_OfReplicateSamples:\t14.75\n"
              "StdErr_OfReplicateSamplesCT:\t0.25\n"
              "CV%_OfReplicateSamplesCTs:\t2.4\n"
              "GeneNames\tA\n"
              "AverageEfficiency_OfGenes:\t0.7\n"
              "Stdev_OfGenesEfficiency:\t0\n"
              "MeanCV%_OfGenesEfficiencies\t0\n"
              "MeanCV%_OfGenesCTs\t0\n"
              "\n"
              "Analysis completed without warnings or errors.");
    // 33 lines: the name line, 19 sample values, the count, the group names, 6 group stats, the
    // gene names and 4 gene stats.
    EXPECT_EQ(allPieces(text, '\n').size(), 33u + 2u);
}

TEST(saveResults, AnyDirectionOtherThanOneIsByColumn) {
    // Only 1 selects the by-row layout; 2, -1 and 10 fall to by column like 0.
    for (int direction : {0, 2, -1, 10}) {
        SCOPED_TRACE(direction);
        Zentrimo z = analysedPair();
        // A separate analyzer writes the reference, so neither text depends on a write already
        // made on the same object.
        Zentrimo reference = analysedPair();
        EXPECT_EQ(textOf(z, direction), textOf(reference, 0));
    }
}

TEST(saveResults, ClosingTextListsWarningsThenErrors) {
    Zentrimo z = analysedPair();
    // Messages keep their own line ends; warnings and errors are numbered separately, each from 1,
    // warnings first.
    z.warningMessages = {"Row#2,Col#3, Data might missing!\n", "Row#4, Too much Data found!\n"};
    z.errorMessages = {"Sample#2:A_x_2, No Exponential window found!\n"};
    const std::string text = textOf(z, 1);
    const std::string closing =
        "\nAnalysis completed with the warnings and errors listed below.\n"
        "Warning#1: Row#2,Col#3, Data might missing!\n"
        "Warning#2: Row#4, Too much Data found!\n"
        "Error#1: Sample#2:A_x_2, No Exponential window found!\n";
    // The assert guards the substr below against a text shorter than the closing part.
    ASSERT_GE(text.size(), closing.size());
    EXPECT_EQ(text.substr(text.size() - closing.size()), closing);
    // Nothing before the closing part contains Analysis, so the success sentence is not written
    // alongside the message list.
    EXPECT_EQ(text.substr(0, text.size() - closing.size()).find("Analysis"), std::string::npos);
}

TEST(saveResults, WithoutSamplesOnlyTheClosingTextIsWritten) {
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        Zentrimo quiet;
        // A default analyzer holds no samples and no messages, so in either layout the whole text
        // is the empty line and the success sentence.
        EXPECT_EQ(textOf(quiet, direction), std::string("\n") + kSuccess);

        Zentrimo failed;
        failed.errorCode = -10004;
        failed.errorMessages = {"Open input file failed!\n"};
        failed.replicateNames = {"left_over"};  // nothing but the closing text, whatever else is held
        std::string text;
        // The stored code comes back unchanged even though nothing but the closing text is
        // written.
        EXPECT_EQ(failed.saveResults(text, direction), -10004);
        EXPECT_EQ(
            text,
            "\nAnalysis completed with the warnings and errors listed below.\nError#1: Open input file failed!\n");
    }
}

TEST(saveResults, ByColumnWithoutReplicateGroupsEndsAfterTheSampleCount) {
    Zentrimo z = oneSample(kAnalysed);
    z.replicateNames.clear();
    z.replicateStats.clear();
    z.geneNames.clear();
    z.geneStats.clear();
    const Lines lines = allPieces(textOf(z, 0), '\n');
    // 21 table lines (name line, 19 values, count), the empty line and the success line; the group
    // and gene parts vanish entirely.
    ASSERT_EQ(lines.size(), 21u + 2u);
    EXPECT_EQ(lines[20], "TotalSampleNumber:\t1");
    EXPECT_EQ(lines[21], "");
    EXPECT_EQ(lines[22], kSuccess);

    // By row the headings of the empty parts stay.
    const Lines rows = allPieces(textOf(z, 1), '\n');
    // Header, sample, count, group heading and gene heading.
    ASSERT_EQ(rows.size(), 5u + 2u);
    EXPECT_EQ(rows[2], "TotalSampleNumber:\t1");
    EXPECT_EQ(rows[3].rfind("ReplicateSampleNames:\t", 0), 0u);
    EXPECT_EQ(rows[4].rfind("GeneNames\t", 0), 0u);
}

TEST(saveResults, RunStoppedEarlyWritesGroupsWithoutGenes) {
    // After a stop at the third sample: two rows, one group record still in
    // collecting form, the stopping sample's group named without a record,
    // and no genes. Only the first R group names are written.
    Zentrimo z = analysedPair();
    z.errorCode = -10006;
    z.sampleNames.push_back("B_y_1");
    z.replicateNames = {"A_x", "B_y"};
    // Running totals of the two samples: 0.71 + 0.69 = 1.4, 0.71 squared plus 0.69 squared =
    // 0.9802, 14.5 + 15 = 29.5, 14.5 squared plus 15 squared = 435.25, counts 2 and 2; the writer
    // prints them as they stand.
    z.replicateStats = {{1.4, 0.9802, 2, 29.5, 435.25, 2}};
    z.geneNames.clear();
    z.geneStats.clear();
    z.errorMessages = {"Equal Cycle number found!\n"};

    std::string byColumn;
    EXPECT_EQ(z.saveResults(byColumn, 0), -10006);
    const Lines lines = allPieces(byColumn, '\n');
    // 33 table lines, the empty line, the heading of the message list, the error line and a last
    // empty piece after the message's own line end.
    ASSERT_EQ(lines.size(), 33u + 4u);
    EXPECT_EQ(lines[0], "SampleNames:\tA_x_1\tA_x_2");
    EXPECT_EQ(lines[21], "ReplicateSampleNames:\tA_x");
    EXPECT_EQ(lines[22], "AverageEfficiency_OfReplicateSamples\t1.4");
    EXPECT_EQ(lines[24], "CoefficientVariation(CV%)_OfReplicateSamplesEfficiencies:\t2");
    EXPECT_EQ(lines[27], "CV%_OfReplicateSamplesCTs:\t2");
    // The gene headings are written even with no genes, each with no value cell and no tab.
    EXPECT_EQ(lines[28], "GeneNames");
    EXPECT_EQ(lines[29], "AverageEfficiency_OfGenes:");
    EXPECT_EQ(lines[30], "Stdev_OfGenesEfficiency:");
    EXPECT_EQ(lines[31], "MeanCV%_OfGenesEfficiencies");
    EXPECT_EQ(lines[32], "MeanCV%_OfGenesCTs");
    EXPECT_EQ(lines[33], "");
    EXPECT_EQ(lines[34], "Analysis completed with the warnings and errors listed below.");
    EXPECT_EQ(lines[35], "Error#1: Equal Cycle number found!");
    EXPECT_EQ(lines[36], "");

    const Lines rows = allPieces(textOf(z, 1), '\n');
    // By row: header, two samples, count, group heading, A_x, gene heading, then the same four
    // closing pieces.
    ASSERT_EQ(rows.size(), 7u + 4u);
    EXPECT_EQ(rows[5], "A_x\t1.4\t0.9802\t2\t29.5\t435.25\t2");
    EXPECT_EQ(rows[6],
              "GeneNames\tAverageEfficiency_OfGenes:\tStdev_OfGenesEfficiency:\tMeanCV%_OfGenesEfficiencies\t"
              "MeanCV%_OfGenesCTs");
    EXPECT_EQ(rows[7], "");
}

// ---------------------------------------------------------------------------
// "Error!" cells

struct MarkerCase {
    // Used as the test name and as the printed form of the case.
    const char* name;
    // The 19 values of the only sample.
    Record row;
    // The 19 expected cells in layout order.
    Lines cells;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const MarkerCase& c) { return out << c.name; }

class saveResultsMarkers : public testing::TestWithParam<MarkerCase> {};

TEST_P(saveResultsMarkers, SampleCellsInBothLayouts) {
    const MarkerCase& c = GetParam();
    // Each case is checked by row and by column, on a fresh analyzer each time.
    for (int direction : {1, 0}) {
        SCOPED_TRACE(direction == 1 ? "by row" : "by column");
        Zentrimo z = oneSample(c.row);
        EXPECT_EQ(sampleCells(z, direction), c.cells);
    }
}

// Both bounds are included: withCells(c, 10, 17, x) sets eight cells.
Lines withCells(Lines cells, int from, int to, const std::string& text) {
    for (int v = from; v <= to; ++v) cells[v] = text;
    return cells;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A cell becomes Error! where the value equals 10003, 10002 or -100007, so the no-phase and
// no-window rows follow from their values alone; values 10 to 17 all do as well when value 17 is
// below zero, while -0.0 and NaN are not below zero and print as numbers. Only exact equality
// counts: 10002.001 prints as 10002 at six digits yet stays a number, and -10004 and -10005 are
// numbers here. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    saveResults, saveResultsMarkers,
    testing::Values(
        MarkerCase{"Analysed", kAnalysed, kAnalysedCells},
        // No exponential phase: values 6 and 8 to 18 missing; CP(SPE) may be negative.
        MarkerCase{"NoPhase10003",
                   {9.5, -8, 20, 1, 0, 0.001, 10003, -1.5, 10003, 10003, 10003, 10003, 10003, 10003, 10003, 10003,
                    10003, 10003, 10003},
                   withCells(withCells({"9.5", "-8", "20", "1", "0", "0.001", "", "-1.5", "", "", "", "", "", "", "",
                                        "", "", "", ""},
                                       6, 6, "Error!"),
                             8, 18, "Error!")},
        // No window accepted: values 10 to 17 missing, the CT stays.
        MarkerCase{"NoWindow10002",
                   {9.5, -8, 20, 1, 0, 0.001, 2.5, 6.25, 16, 1.75, 10002, 10002, 10002, 10002, 10002, 10002, 10002,
                    10002, 14.5},
                   withCells(kAnalysedCells, 10, 17, "Error!")},
        MarkerCase{"LogisticFailed", Record(19, -100007), Lines(19, "Error!")},
        // A negative standard error of the efficiency voids the window values.
        MarkerCase{"NegativeEfficiencyStderr", with(kAnalysed, {{17, -0.5}}),
                   withCells(kAnalysedCells, 10, 17, "Error!")},
        MarkerCase{"NegativeZeroEfficiencyStderrIsNotNegative", with(kAnalysed, {{17, -0.0}}),
                   withCells(kAnalysedCells, 17, 17, "-0")},
        MarkerCase{"NaNEfficiencyStderrIsNotNegative", with(kAnalysed, {{17, kNaN}}),
                   withCells(kAnalysedCells, 17, 17, "nan")},
        // Any sample value equal to a sample marker is missing ...
        MarkerCase{
            "MarkerValuesAnywhere", with(kAnalysed, {{0, 10003}, {3, 10002}, {7, -100007}, {18, 10002}}),
            withCells(withCells(withCells(withCells(kAnalysedCells, 0, 0, "Error!"), 3, 3, "Error!"), 7, 7, "Error!"),
                      18, 18, "Error!")},
        // ... and the statistics markers, or values close to a marker, are numbers.
        MarkerCase{
            "NearMarkersAreNumbers", with(kAnalysed, {{0, 10003.5}, {1, -10004}, {2, -10005}, {3, 10002.001}}),
            withCells(withCells(withCells(withCells(kAnalysedCells, 0, 0, "10003.5"), 1, 1, "-10004"), 2, 2, "-10005"),
                      3, 3, "10002")}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

TEST(saveResults, ReplicateAndGeneMarkers) {
    // -10004 marks a replicate value, -10005 a gene value; each part prints
    // the other's marker as a number.
    Zentrimo z = oneSample(kAnalysed);
    z.replicateNames = {"X_a", "Y_b"};
    z.replicateStats = {{-10004, -10004, -10004, 21, 0.5, 2.5}, {1.5, -10005, 0, -10004, 0, 0}};
    z.geneNames = {"X", "Y"};
    z.geneStats = {{-10005, -10005, -10005, 0, -10005, -10005}, {1.5, -10004, 0, -10005, 0, 0}};

    // By row: header 0, sample 1, count 2, group heading 3, groups 4 and 5, gene heading 6, genes
    // 7 and 8; a gene row shows only its first four stats, so X's -10005 at positions 4 and 5
    // never appear.
    const Lines rows = allPieces(textOf(z, 1), '\n');
    EXPECT_EQ(rows.at(4), "X_a\tError!\tError!\tError!\t21\t0.5\t2.5");
    EXPECT_EQ(rows.at(5), "Y_b\t1.5\t-10005\t0\tError!\t0\t0");
    EXPECT_EQ(rows.at(7), "X\tError!\tError!\tError!\t0");
    EXPECT_EQ(rows.at(8), "Y\t1.5\t-10004\t0\tError!");

    const Lines columns = allPieces(textOf(z, 0), '\n');
    EXPECT_EQ(columns.at(21), "ReplicateSampleNames:\tX_a\tY_b");
    EXPECT_EQ(columns.at(22), "AverageEfficiency_OfReplicateSamples\tError!\t1.5");
    EXPECT_EQ(columns.at(23), "StdErr_OfReplicateSamplesEfficiency:\tError!\t-10005");
    EXPECT_EQ(columns.at(24), "CoefficientVariation(CV%)_OfReplicateSamplesEfficiencies:\tError!\t0");
    EXPECT_EQ(columns.at(25), "AverageCT_OfReplicateSamples:\t21\tError!");
    EXPECT_EQ(columns.at(28), "GeneNames\tX\tY");
    EXPECT_EQ(columns.at(29), "AverageEfficiency_OfGenes:\tError!\t1.5");
    EXPECT_EQ(columns.at(30), "Stdev_OfGenesEfficiency:\tError!\t-10004");
    EXPECT_EQ(columns.at(31), "MeanCV%_OfGenesEfficiencies\tError!\t0");
    EXPECT_EQ(columns.at(32), "MeanCV%_OfGenesCTs\t0\tError!");
}

}  // namespace
