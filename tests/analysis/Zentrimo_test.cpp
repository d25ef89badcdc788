// Construction and copy of the analyzer: the start state that the front end
// relies on before it sets the command-line values, and an assignment that
// replaces (never appends to) the target's lists.
#include "analysis/Zentrimo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The result table's titles, position by position, as the writer prints them.
const char* const kTitles[33] = {
    "SampleNames:",
    "Logistic_a:",
    "Logistic_b:",
    "Logistic_X0:",
    "Logistic_Y0:",
    "Logistic_Pvalue:",
    "Noise(SPE):",
    "EndofExpPhase(SDM):",
    "CP(SPE):",
    "CP(SDM):",
    "DynamicThreshold:",
    "LowerCycleNumber:",
    "UpperCycleNumber:",
    "PointsForRegression:",
    "Number_OfRegressionWindows:",
    "WeightedAverage_OfPvalue:",
    "Stderr_OfWeightedPvalue:",
    "WeightedAverage_OfEfficiency:",
    "Stderr_OfWeightedEfficiency:",
    "CT:",
    "TotalSampleNumber:",
    "ReplicateSampleNames:",
    "AverageEfficiency_OfReplicateSamples",
    "StdErr_OfReplicateSamplesEfficiency:",
    "CoefficientVariation(CV%)_OfReplicateSamplesEfficiencies:",
    "AverageCT_OfReplicateSamples:",
    "StdErr_OfReplicateSamplesCT:",
    "CV%_OfReplicateSamplesCTs:",
    "GeneNames",
    "AverageEfficiency_OfGenes:",
    "Stdev_OfGenesEfficiency:",
    "MeanCV%_OfGenesEfficiencies",
    "MeanCV%_OfGenesCTs",
};

// Each list starts empty, so a new analyzer carries no samples, messages, readings or statistics
// into a run. The description is a fixed text and is checked exactly as written.
TEST(Zentrimo, NewAnalyzerHasNoDataAndEmptyLists) {
    Zentrimo z;
    // The start code is negative. In the curve tests, a negative code after sampleFit means no
    // analysis follows and no error message is recorded.
    EXPECT_EQ(z.errorCode, -8);
    EXPECT_STREQ(z.description, "Zentrimo by Dr. Orvane");
    EXPECT_TRUE(z.errorMessages.empty());
    EXPECT_TRUE(z.warningMessages.empty());
    EXPECT_TRUE(z.sampleNames.empty());
    EXPECT_TRUE(z.replicateNames.empty());
    EXPECT_TRUE(z.geneNames.empty());
    EXPECT_TRUE(z.sampleX.empty());
    EXPECT_TRUE(z.sampleY.empty());
    EXPECT_TRUE(z.recordBuffer.empty());
    EXPECT_TRUE(z.replicateStats.empty());
    EXPECT_TRUE(z.geneStats.empty());
    EXPECT_TRUE(z.sampleResults.empty());
}

// The starting limits are p below 0.05 and an efficiency from 0.5 to 1.5, the same values as the
// Limits defaults in the shared test helpers. Exact equality holds because both sides are the same
// literals.
TEST(Zentrimo, NewAnalyzerHasDefaultAcceptanceLimits) {
    Zentrimo z;
    EXPECT_EQ(z.maxPValue, 0.05);
    EXPECT_EQ(z.maxEfficiency, 1.5);
    EXPECT_EQ(z.minEfficiency, 0.5);
}

// Titles are compared one at a time against kTitles, so a wrong entry is reported with its
// position through SCOPED_TRACE rather than as one large vector mismatch.
TEST(Zentrimo, NewAnalyzerHasTheThirtyThreeTitles) {
    Zentrimo z;
    // This is an ASSERT because the loop below reads all 33 positions and must stop before running
    // past a shorter vector.
    ASSERT_EQ(z.resultTitles.size(), 33u);
    for (int i = 0; i < 33; ++i) {
        SCOPED_TRACE("title " + std::to_string(i));
        EXPECT_EQ(z.resultTitles[i], kTitles[i]);
    }
}

// The four titles without a trailing colon are pinned by position, so any change that adds or
// drops a colon fails here.
TEST(Zentrimo, ExactlyFourTitlesLackTheClosingColon) {
    Zentrimo z;
    std::vector<int> withoutColon;
    for (int i = 0; i < static_cast<int>(z.resultTitles.size()); ++i) {
        // empty() is tested first because back() on an empty string is undefined; an empty title
        // is listed as lacking the colon.
        if (z.resultTitles[i].empty() || z.resultTitles[i].back() != ':') withoutColon.push_back(i);
    }
    EXPECT_EQ(withoutColon, (std::vector<int>{22, 28, 31, 32}));
}

// The target's lists are longer than the source's, for example four sample names against two and
// two replicate rows against one. An appending or element-wise copy would leave extra entries
// behind and fail the equality checks.
TEST(Zentrimo, CopyAssignmentReplacesEveryList) {
    Zentrimo source;
    source.sampleNames = {"Cycle", "Actin_Skin_1"};
    source.replicateNames = {"Actin_Skin"};
    source.geneNames = {"Actin"};
    // Changing the last title shows that the source's titles are copied rather than rebuilt from
    // the defaults, while the count stays at 33.
    source.resultTitles.back() = "changed";
    source.errorMessages = {"Sample#1:Actin_Skin_1, No Exponential window found!\n"};
    source.warningMessages = {"Row#3,Col#2, Data might missing!\n", "Row#4, Too much Data found!\n"};
    source.sampleX = {1, 2, 3};
    source.sampleY = {0.1, 0.2, 0.4};
    source.recordBuffer = {7};
    source.replicateStats = {{0.9, 0.81, 1, 20, 400, 1}};
    source.geneStats = {{0.9, 0, 1, 20, 0, 1}};
    source.sampleResults = {std::vector<double>(19, 10002.0)};
    source.maxPValue = 0.01;
    source.maxExpPhaseSize = 6.0;
    source.CT = 21.5;
    source.errorCode = 10002;
    // Plain values and the nested expModel coefficients are also set, so a copy that handled only
    // the lists would fail below.
    source.A = {1, 2, 3, 4};
    source.expModel.A = {5, 6, 7};

    // The target already holds a plate of its own; none of it may survive.
    Zentrimo target;
    target.sampleNames = {"Well", "a", "b", "c"};
    target.replicateNames = {"x", "y"};
    target.geneNames = {"g1", "g2"};
    target.errorMessages = {"old\n", "older\n"};
    target.warningMessages = {"old warning\n"};
    target.sampleX = {9};
    target.sampleY = {9};
    target.recordBuffer = {1, 2};
    target.replicateStats = {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}};
    target.geneStats = {{1, 1, 1, 1, 1, 1}};
    target.sampleResults = {std::vector<double>(19, 1.0), std::vector<double>(19, 2.0)};

    target = source;

    EXPECT_EQ(target.sampleNames, source.sampleNames);
    EXPECT_EQ(target.replicateNames, source.replicateNames);
    EXPECT_EQ(target.geneNames, source.geneNames);
    EXPECT_EQ(target.resultTitles, source.resultTitles);
    EXPECT_EQ(target.resultTitles.size(), 33u);
    EXPECT_EQ(target.errorMessages, source.errorMessages);
    EXPECT_EQ(target.warningMessages, source.warningMessages);
    EXPECT_EQ(target.sampleX, source.sampleX);
    EXPECT_EQ(target.sampleY, source.sampleY);
    EXPECT_EQ(target.recordBuffer, source.recordBuffer);
    EXPECT_EQ(target.replicateStats, source.replicateStats);
    EXPECT_EQ(target.geneStats, source.geneStats);
    EXPECT_EQ(target.sampleResults, source.sampleResults);
    EXPECT_EQ(target.maxPValue, 0.01);
    EXPECT_EQ(target.maxExpPhaseSize, 6.0);
    EXPECT_EQ(target.CT, 21.5);
    EXPECT_EQ(target.errorCode, 10002);
    EXPECT_EQ(target.A, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(target.expModel.A, (std::vector<double>{5, 6, 7}));
    EXPECT_STREQ(target.description, "Zentrimo by Dr. Orvane");
}

}  // namespace
