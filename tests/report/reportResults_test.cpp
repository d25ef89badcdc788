// What the report reads of a finished analyzer: samples joined to the
// replicate group of their name, values the table writes as "Error!" read as
// missing, and the messages of failed samples only.
#include "report/reportResults.h"

#include "../output/finishedAnalyzer.h"
#include "support/finishedRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using zentrimo::report::gatherResults;
using zentrimo::report::ReportResults;

TEST(reportResults, samplesJoinTheGroupOfTheirName) {
    Zentrimo a;
    zentrimo::test::fill(a);
    // A sample whose group the table does not hold, and a group record the
    // analyzer has no name for.
    a.sampleNames.push_back("g3_d_1");
    a.sampleResults.push_back(zentrimo::test::analysedRow());
    a.replicateStats.push_back(a.replicateStats[0]);
    const zentrimo::FinishedRun run = zentrimo::test::finished(a);
    const ReportResults r = gatherResults(run.view);

    ASSERT_EQ(r.samples.size(), 6u);
    EXPECT_EQ(r.samples[5].group, "g3_d");
    EXPECT_EQ(r.samples[5].gene, "g3");
    ASSERT_EQ(r.groups.size(), 4u);
    const std::vector<std::vector<std::size_t>> members = {{0, 1}, {2}, {3, 4}, {}};
    for (std::size_t g = 0; g < members.size(); ++g) EXPECT_EQ(r.groups[g].members, members[g]) << g;
    EXPECT_EQ(r.groups[3].name, "");
    EXPECT_EQ(r.genes.size(), 2u);
}

TEST(reportResults, missingValuesAndMessagesFollowTheTable) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const zentrimo::FinishedRun run = zentrimo::test::finished(a);
    const ReportResults r = gatherResults(run.view);
    ASSERT_EQ(r.samples.size(), 5u);
    using zentrimo::kCt;
    EXPECT_EQ(r.samples[0].value(kCt), 18.0);
    // No exponential phase: the table writes "Error!" where the row holds its marker.
    EXPECT_TRUE(std::isnan(r.samples[2].value(kCt)));
    EXPECT_EQ(r.samples[2].status, zentrimo::kNoExponentialPhase);
    EXPECT_EQ(r.samples[1].message, "Sample#2:g1_a_2, No Exponential window found!");
    EXPECT_EQ(r.samples[0].message, "");
    EXPECT_TRUE(r.samples[3].missing[kCt]);
    EXPECT_FALSE(r.samples[3].hasLogistic());
    EXPECT_TRUE(r.samples[0].hasLogistic());
    EXPECT_TRUE(r.groups[1].missing[zentrimo::kGroupCtMean]);
    EXPECT_FALSE(r.groups[0].missing[zentrimo::kGroupCtMean]);
}

}  // namespace
