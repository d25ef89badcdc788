// The plate driver's replicate and gene statistics, and a second run on the
// same analyzer.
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
